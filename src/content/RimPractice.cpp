/*
 * Builds the rim practice as a scene made wholly in code and runs its ring-collecting loop.
 * RegisterRimPractice ties the scene's name to its builder, and the button made by
 * AddRimPracticeButton loads the scene by that name, so the registration has to come before a tap.
 * The builder hangs the rim, the target ring and the aeroplane under one carrier in front of the
 * camera, which lets RimPracticeTargets compare their local positions directly. Each update either
 * leaves the scene or checks the distance, counts a hit and places the next ring. The back key and
 * the on-screen button share LeaveRimPractice.
 */
#include "content/RimPractice.h"

#include <cmath>
#include <string>

#include "content/Aircraft.h"
#include "content/LevelKit.h"
#include "content/ScreenKit.h"
#include "control/ClickController.h"
#include "flow/GameManager.h"
#include "flow/LoadingController.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

void RimPracticeTargets::start() {
    NextTarget();
}

// Also writes the counter, so a caller raises `collected` first; start() calls it with 0 to place
// the first ring. The angle wraps into one turn: from 300 degrees a step of 100 gives 400, stored
// as 40.
void RimPracticeTargets::NextTarget() {
    // A quarter to three quarters of a turn on: some reached by sliding, some by a jump.
    angle = std::fmod(angle + engine().random().range(90.0f, 270.0f), 360.0f);
    if (SceneObject* target = ring.get()) {
        const float a = glm::radians(angle);
        // The position is local to the ring's parent. `radius` must match the drawn rim and the
        // ring must share the aeroplane's parent, or the distance test in update() compares points
        // of two different frames.
        target->transform().setLocalPosition({std::cos(a) * radius, std::sin(a) * radius, 0.0f});
    }
    if (Text* text = counter.get())
        text->setText(std::to_string(collected));
}

void RimPracticeTargets::update() {
    // The back key comes before the check of the refs, so the player can leave even when the
    // aeroplane or the ring is gone.
    if (auto* input = engine().subsystem<InputSystem>(); input && input->backPressed()) {
        LeaveRimPractice(engine());
        return;
    }
    SceneObject* aeroplane = plane.get();
    SceneObject* target = ring.get();
    if (!aeroplane || !target)
        return;
    // One ring cannot count twice: a quarter turn on a 43.3 m rim is a chord of about 61 m, far
    // more than the 7 m reach, so the next ring always starts out of range.
    if (glm::distance(aeroplane->transform().localPosition(), target->transform().localPosition()) < reach) {
        ++collected;
        NextTarget();
    }
}

void LeaveRimPractice(Engine& engine) {
    GameManager* gm = GameManager::instance;
    if (gm && gm->loadingController) {
        // The loading runs on the game manager, which outlives this scene.
        gm->startTask(gm->loadingController->LoadHomeScene(false, nullptr));
        return;
    }
    // Reached only without a game manager or its loading controller; Home then loads directly. The
    // return above keeps the two ways from both loading it.
    engine.loadSceneAsync("Home");
}

namespace {
// Declared ahead of its definition because AddRimPracticeButton uses it before the builder's
// helpers.
SceneObject& Child(SceneObject& parent, const char* name);
}

SceneObject& AddRimPracticeButton(SceneObject& canvas) {
    Engine& engine = canvas.engine();
    SceneObject& button = Child(canvas, "RimPracticeBtn");
    button.addComponent<RectTransform>().place({0.0f, 0.0f}, {110.0f, 50.0f}, {180.0f, 56.0f});
    button.addComponent<Image>().setColor({0.1f, 0.16f, 0.3f, 0.7f});
    // Straight in: the practice is a light scene with no level to set up.
    button.addComponent<Button>().onClick.addListener(
        [&engine] { engine.loadSceneAsync(kRimPracticeScene); });
    SceneObject& label = Child(button, "Label");
    label.addComponent<RectTransform>().stretch();
    Text& text = label.addComponent<Text>(Localization::translate("rimPractice"));
    text.setFontSize(26);
    text.alignment = TextAnchor::MiddleCenter;
    // The label covers the whole button, so it must not take the taps meant for the button beneath
    // it.
    text.raycastTarget = false;
    return button;
}

namespace {

SceneObject& Child(SceneObject& parent, const char* name) {
    return parent.engine().createObject(name, &parent.transform());
}

void BuildRimPractice(Engine& engine) {
    Engine::ConstructionScope scope(engine);
    SceneObject& cameraObject = engine.createObject("RealCamera");
    cameraObject.setTag("MainCamera");
    Camera& camera = cameraObject.addComponent<Camera>();
    camera.fieldOfView = 60.0f;
    camera.farClip = 3000.0f;
    camera.setSkyGradient({0.30f, 0.50f, 0.84f, 1.0f}, {0.86f, 0.80f, 0.70f, 1.0f},
                          {0.45f, 0.55f, 0.40f, 1.0f});
    SceneObject& sun = engine.createObject("Sun");
    sun.transform().setEulerAngles({40.0f, -35.0f, 0.0f});
    sun.addComponent<Light>().intensity = 1.1f;
    // Far below, the meadow the circle hangs over.
    SceneObject& ground = engine.createObject("Ground");
    ground.transform().setPosition({0.0f, -120.0f, 600.0f});
    ground.addComponent<MeshRenderer>(Meshes::plane(4000.0f, 4000.0f, 1, 1, {0.42f, 0.64f, 0.30f, 1.0f}),
                                      Kit::FlatLit());

    // A child of the camera, so the circle keeps its place in the view wherever the camera stands.
    // Rim, ring and aeroplane are all laid out in the carrier's plane.
    SceneObject& carrier = Child(cameraObject, "Carrier");
    carrier.transform().setLocalPosition({0.0f, 0.0f, 75.0f});
    // Half the view's height at the carrier's distance: 75 * tan(30 degrees) = 43.3 m, so the rim
    // touches the top and bottom of the view. The 75 repeats the carrier's z offset above; change
    // both together.
    const float radius = 75.0f * std::tan(glm::radians(camera.fieldOfView * 0.5f));
    SceneObject& rim = Child(carrier, "Rim");
    rim.addComponent<MeshRenderer>(Meshes::ring(radius - 0.3f, radius + 0.3f, 120),
                                   Kit::Unlit({1.0f, 1.0f, 1.0f, 0.45f}, true));

    SceneObject& ring = Child(carrier, "TargetRing");
    auto gold = Material::create("Velomir/Lit");
    gold->setColor({1.0f, 0.78f, 0.25f, 1.0f});
    gold->setColor("_EmissionColor", {0.35f, 0.22f, 0.02f, 1.0f});
    SceneObject& torus = Child(ring, "Torus");
    torus.addComponent<MeshRenderer>(Meshes::torus(4.5f, 0.8f, 28, 10), gold);

    SceneObject& plane = Child(carrier, "FlyerPlayership");
    // Seen a little from above, as in flight.
    SceneObject& model = Child(plane, "Model");
    // Scale and tilt sit on this child and not on the aeroplane object, whose own local position
    // is what the targets measure.
    model.transform().setLocalScale(glm::vec3(1.6f));
    model.transform().setLocalEulerAngles({18.0f, 0.0f, 0.0f});
    model.addComponent<MeshRenderer>(SmallPlaneMesh({0.92f, 0.36f, 0.22f, 1.0f}, {0.97f, 0.94f, 0.86f, 1.0f}),
                                     Kit::FlatLit());
    auto& click = plane.addComponent<InputController::ClickController>();
    click.m_realCamera = &camera;

    SceneObject& canvasObject = engine.createObject("Canvas");
    canvasObject.addComponent<RectTransform>().setSize({1280.0f, 720.0f});
    Canvas& canvas = canvasObject.addComponent<Canvas>();
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1280.0f, 720.0f};
    SceneObject& counterObject = Child(canvasObject, "Collected");
    counterObject.addComponent<RectTransform>().place({0.5f, 1.0f}, {0.0f, -50.0f}, {200.0f, 70.0f});
    Text& counter = counterObject.addComponent<Text>("0");
    counter.setFontSize(54);
    counter.setColor({1.0f, 1.0f, 1.0f, 0.95f});
    counter.raycastTarget = false;
    counter.alignment = TextAnchor::MiddleCenter;
    // Back, top left: the top-right corner stays free as on the other screens.
    SceneObject& back = Child(canvasObject, "Back");
    back.addComponent<RectTransform>().place({0.0f, 1.0f}, {90.0f, -50.0f}, {140.0f, 60.0f});
    back.addComponent<Image>().setColor({0.1f, 0.16f, 0.3f, 0.7f});
    back.addComponent<Button>().onClick.addListener([&engine] { LeaveRimPractice(engine); });
    SceneObject& backLabel = Child(back, "Label");
    backLabel.addComponent<RectTransform>().stretch();
    Text& backText = backLabel.addComponent<Text>("←");
    backText.setFontSize(34);
    backText.raycastTarget = false;
    backText.alignment = TextAnchor::MiddleCenter;

    // What to do, left of the circle (which fills the view's height): on a dark panel, so that it
    // reads over the sky and the meadow alike.
    SceneObject& hint = Child(canvasObject, "Hint");
    // At 16:9 the circle leaves (1280 - 720) / 2 = 280 units free on each side; the panel's width
    // of 244 and its offset of 18 have to fit in that strip.
    hint.addComponent<RectTransform>().place({0.0f, 0.5f}, {18.0f, -20.0f}, {244.0f, 330.0f});
    Screens::MakeRounded(hint.addComponent<Image>(), {0.06f, 0.1f, 0.2f, 0.78f});
    SceneObject& hintLabel = Child(hint, "Label");
    hintLabel.addComponent<RectTransform>().stretch(18.0f);
    Text& hintText = hintLabel.addComponent<Text>(Localization::translate("rimPracticeHint"));
    hintText.setFontSize(22);
    hintText.setColor({1.0f, 1.0f, 1.0f, 1.0f});
    hintText.lineSpacing = 1.15f;
    hintText.raycastTarget = false;
    hintText.alignment = TextAnchor::MiddleLeft;

    // The refs and the radius must be set before the component's start() runs, because start()
    // places the first ring with them.
    auto& targets = carrier.addComponent<RimPracticeTargets>();
    targets.plane = &plane;
    targets.ring = &ring;
    targets.counter = &counter;
    targets.radius = radius;
}

} // namespace

void RegisterRimPractice(Engine& engine) {
    // The builder uses the engine it is handed and captures nothing, so the scene can be built
    // afresh each time it is loaded.
    engine.registerScene(kRimPracticeScene, [](Engine& e) { BuildRimPractice(e); });
}

} // namespace Corvane::Velomir::Content
