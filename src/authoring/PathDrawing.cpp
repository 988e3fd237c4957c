#include <algorithm>
#include <cmath>

#include "authoring/AuthoringKit.h"
#include "authoring/AuthoringScenes.h"
#include "content/LevelBuilders.h"
#include "content/LevelContent.h"
#include "content/LevelKit.h"
#include "notes/tools/DrawFlyerPath.h"
#include "notes/tools/PathFadeOutIn.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderScene.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir::Authoring {

using namespace Platform;

namespace {

void BuildPathDrawing(Engine& engine, int levelIndex, bool trail) {
    Engine::ConstructionScope scope(engine);
    const Content::LevelContent& level = Content::Level(levelIndex);
    Content::LevelBuilderFor(levelIndex).build(engine, level, true).finish();
    Content::ApplyLook(engine, level.look);

    // The whole route from straight above: the camera over the middle of its bounds, high enough
    // for the longer side to fit the view, and no fog between it and the ground.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& p : level.path.points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    if (level.path.points.empty())
        lo = hi = glm::vec3(0.0f);
    const glm::vec3 middle = (lo + hi) * 0.5f;
    const float halfTan = std::tan(glm::radians(30.0f));
    const float halfSpan =
        std::max((hi.z - lo.z) * 0.5f, (hi.x - lo.x) * 0.5f / (16.0f / 9.0f)) * 1.12f + 60.0f;
    const float height = hi.y + halfSpan / halfTan;
    Camera& camera =
        WorkCamera(engine, {middle.x, height, middle.z}, {90.0f, 0.0f, 0.0f}, height * 2.0f + 1000.0f);
    (void)camera;
    Environment& environment = RenderScene::of(engine).environment;
    environment.fog.start = height * 4.0f;
    environment.fog.end = height * 8.0f;

    SceneObject& lines = engine.createObject("PathLines");
    auto& holder = lines.addComponent<Notes::PathLineControllerHolder>();

    SceneObject& flyer = engine.createObject("Flyer");
    // The first line starts where the flyer stands: at the route's start.
    if (!level.path.points.empty())
        flyer.transform().setPosition(level.path.points.front());
    auto& animation = flyer.addComponent<Animation>();
    animation.addClip(level.path.clip, level.animationName);
    animation.setClip(level.path.clip);
    animation.play();
    // With a trail each line is shown for the ten seconds around the flyer; without, the route stays.
    if (trail)
        holder.animation = &animation;

    // The flyer's marker, pulsing so it stands out from the line it draws.
    SceneObject& marker = engine.createObject("Marker", &flyer.transform());
    marker.transform().setLocalScale(glm::vec3(std::max(8.0f, halfSpan * 0.012f)));
    marker.addComponent<MeshRenderer>(Meshes::sphere(1.0f, 16, 12),
                                      Content::Kit::Unlit({1.0f, 1.0f, 1.0f, 1.0f}, true));
    marker.addComponent<Notes::PathFadeOutIn>();

    auto& draw = flyer.addComponent<Notes::DrawFlyerPath>();
    draw.pivot = &flyer;
    draw.Container = &lines;
    draw.m_material = Content::Kit::Unlit({1.0f, 0.45f, 0.15f, 1.0f});
    draw.lineWidth = std::max(3.0f, halfSpan * 0.006f);

    SceneObject& canvas = WorkCanvas(engine);
    Label(canvas, "Title", "航线 " + level.sceneName, {0.0f, 1.0f}, {240.0f, -34.0f}, {440.0f, 44.0f}, 28);
}

} // namespace

float RouteSeconds(int level) {
    const auto& clip = Content::Level(level).path.clip;
    return clip ? clip->length() : 0.0f;
}

void RegisterPathDrawing(Engine& engine, int level, bool trail) {
    engine.registerScene(kPathDrawingScene, [level, trail](Engine& e) { BuildPathDrawing(e, level, trail); });
}

} // namespace Corvane::Velomir::Authoring
