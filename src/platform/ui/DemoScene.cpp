/*
 * Fills an engine with the whole demo scene in one call: surroundings first, then camera and sun,
 * the lit meshes, the ribbon and sparks, and last the canvas with its two children. Objects are
 * created, placed and given components in turn, and the function keeps no reference to them
 * afterwards. It does not look for an earlier demo scene, so it is meant to run once per engine.
 */
#include "platform/ui/DemoScene.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderScene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir::Platform {

void BuildDemoScene(Engine& engine) {
    using namespace DemoScene;
    Engine::ConstructionScope scope(engine);

    Environment& env = RenderScene::of(engine).environment;
    env.ambientColor = {0.45f, 0.47f, 0.55f, 1.0f};
    env.fog.mode = FogMode::Linear;
    // The fog takes the sky's horizon colour, so distant ground melts into the sky instead of
    // ending at a visible edge. Linear fog from 25 to 140 is half strength at 82.5.
    env.fog.color = kSkyHorizon;
    env.fog.start = 25.0f;
    env.fog.end = 140.0f;

    SceneObject& cameraObject = engine.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setPosition({0.0f, 0.0f, -6.0f});
    Camera& camera = cameraObject.addComponent<Camera>();
    camera.fieldOfView = 60.0f;
    camera.farClip = 400.0f;
    camera.setSkyGradient(kSkyTop, kSkyHorizon, kSkyBottom);

    SceneObject& sun = engine.createObject("Sun");
    sun.transform().setEulerAngles({50.0f, -30.0f, 0.0f});
    Light& light = sun.addComponent<Light>();
    light.color = {1.0f, 0.95f, 0.85f, 1.0f};
    light.intensity = 1.1f;

    // Calls Material::create each time instead of sharing one pointer, because callers go on to
    // change the result: the ground sets _Flat and the ring an emission colour.
    auto lit = [](const glm::vec4& color) {
        auto m = Material::create("Velomir/Lit");
        m->setColor(color);
        return m;
    };

    SceneObject& ground = engine.createObject("Ground");
    ground.transform().setPosition({0.0f, -2.0f, 30.0f});
    // A wave of at most 0.8 either way on a gentle slope. At x = 0 the sine vanishes and the slope
    // alone remains, so z = 50 gives a height of 1.
    auto hills = [](float x, float z) {
        return 0.8f * std::sin(x * 0.15f) * std::cos(z * 0.11f) + 0.02f * z;
    };
    auto grass = [](const glm::vec3& p, const glm::vec3& n) {
        // Heights from -1 to 1 become 0 to 1, and anything outside is clamped. The upward part of
        // the normal then scales the blend, so steep faces stay nearer the darker green: height
        // 0.5 with n.y 0.8 gives 0.75 * 0.8 = 0.6.
        float t = std::clamp(p.y * 0.5f + 0.5f, 0.0f, 1.0f);
        return glm::mix(glm::vec4(0.25f, 0.55f, 0.22f, 1), glm::vec4(0.55f, 0.72f, 0.30f, 1), t * n.y);
    };
    auto groundMaterial = lit(glm::vec4(1.0f));
    groundMaterial->setFloat("_Flat", 1.0f);
    ground.addComponent<MeshRenderer>(Meshes::terrain(160.0f, 120.0f, 48, 36, hills, grass), groundMaterial);

    SceneObject& box = engine.createObject("RedBox");
    box.transform().setEulerAngles({15.0f, 30.0f, 0.0f});
    box.addComponent<MeshRenderer>(Meshes::box(glm::vec3(1.6f)), lit(kBoxColor));

    SceneObject& sphere = engine.createObject("Sphere");
    sphere.transform().setPosition({-3.2f, 0.3f, 1.5f});
    sphere.addComponent<MeshRenderer>(Meshes::sphere(1.0f, 32, 20), lit({0.25f, 0.45f, 0.95f, 1.0f}));

    SceneObject& ring = engine.createObject("Ring");
    ring.transform().setPosition({3.2f, 0.3f, 1.5f});
    ring.transform().setEulerAngles({0.0f, 35.0f, 0.0f});
    auto gold = lit({1.0f, 0.78f, 0.25f, 1.0f});
    gold->setColor("_EmissionColor", {0.25f, 0.15f, 0.0f, 1.0f});
    ring.addComponent<MeshRenderer>(Meshes::torus(1.0f, 0.3f, 40, 14), gold);

    SceneObject& ribbon = engine.createObject("Ribbon");
    LineRenderer& line = ribbon.addComponent<LineRenderer>();
    std::vector<glm::vec3> points;
    // The loop includes 48, so 49 points span x from -7 to 7 with both ends present. At i = 24, x
    // is 0 and the ribbon sits at its mean height of -1.2.
    for (int i = 0; i <= 48; ++i) {
        float x = -7.0f + 14.0f * static_cast<float>(i) / 48.0f;
        points.push_back({x, -1.2f + 0.35f * std::sin(x * 1.3f), 4.0f});
    }
    line.setPositions(points);
    line.startWidth = 0.25f;
    line.endWidth = 0.1f;
    line.setColors({0.1f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.3f, 0.9f, 0.4f});

    SceneObject& sparks = engine.createObject("Sparks");
    sparks.transform().setPosition({0.0f, 1.6f, 0.5f});
    sparks.transform().setEulerAngles({-90.0f, 0.0f, 0.0f});
    ParticleSystem& ps = sparks.addComponent<ParticleSystem>();
    ps.startLifetime = FloatRange(0.6f, 1.2f);
    ps.startSpeed = FloatRange(1.0f, 2.5f);
    ps.startSize = FloatRange(0.08f, 0.2f);
    ps.startColor = {1.0f, 0.85f, 0.4f, 1.0f};
    ps.startColorAlt = {1.0f, 0.5f, 0.2f, 1.0f};
    ps.gravityModifier = 0.2f;
    // With lifetimes of 0.6 to 1.2 seconds, this rate alone keeps roughly 18 to 36 sparks alive;
    // bursts come on top.
    ps.rateOverTime = 30.0f;
    ps.bursts.push_back({0.0f, 20, 30, 1, 0.01f});
    ps.shapeRadius = 0.3f;
    ps.coneAngle = 30.0f;
    // Alpha reaches zero at the end of a spark's life, so it fades out rather than vanishing
    // abruptly.
    ps.colorOverLifetimeEnd = {1.0f, 1.0f, 1.0f, 0.0f};
    // Blended rather than added, so the sparks keep their colour against the bright sky.
    auto sparkMaterial = Material::create("Velomir/Unlit/Transparent");
    sparkMaterial->setMainTexture(Texture::softCircle(64, 0.3f));
    ps.setMaterial(sparkMaterial);

    SceneObject& canvasObject = engine.createObject("DemoCanvas");
    canvasObject.addComponent<RectTransform>();
    Canvas& canvas = canvasObject.addComponent<Canvas>();
    // Children are laid out in reference units. A 1280x720 frame has scale 1; at 1920x1080 it is
    // 1.5, which makes the title's 80-unit height 120 pixels.
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1280.0f, 720.0f};

    SceneObject& title = engine.createObject("Title", &canvasObject.transform());
    auto& titleRect = title.addComponent<RectTransform>();
    // The offsets lead inwards from the corner: 40 right and 30 down here, 40 left and 40 up for
    // the gauge.
    titleRect.place({0.0f, 1.0f}, {40.0f, -30.0f}, {560.0f, 80.0f});
    Text& text = title.addComponent<Text>("Velomir 飞行");
    text.setFontSize(56);
    text.setColor({1.0f, 1.0f, 1.0f, 0.95f});
    text.alignment = TextAnchor::MiddleLeft;

    SceneObject& gauge = engine.createObject("Gauge", &canvasObject.transform());
    auto& gaugeRect = gauge.addComponent<RectTransform>();
    gaugeRect.place({1.0f, 0.0f}, {-40.0f, 40.0f}, {120.0f, 120.0f});
    Image& image = gauge.addComponent<Image>();
    image.sprite = Texture::softCircle(128, 0.92f);
    image.type = ImageType::Filled;
    image.fillMethod = FillMethod::Radial360;
    // The origin and direction keep Image's defaults, bottom and clockwise, so half a turn runs
    // from the bottom through the left to the top and shows the left half.
    image.setFillAmount(0.5f);
    image.setColor({1.0f, 0.55f, 0.1f, 0.9f});
}

} // namespace Corvane::Velomir::Platform
