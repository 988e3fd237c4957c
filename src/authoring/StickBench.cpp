/*
 * Builds a bench on which an author flies an aeroplane with an on-screen stick and changes the
 * stick's speed and size by buttons. The camera carries a ring that marks the edge of the view,
 * and the aeroplane hangs from the same carrier, so both share one local space. The Joystick
 * component sits on the canvas, and RelativeController on the aeroplane is given the stick, its
 * two rects, the camera and the readouts. The buttons call the controller directly.
 */
#include <cmath>

#include "authoring/AuthoringKit.h"
#include "authoring/AuthoringScenes.h"
#include "content/Aircraft.h"
#include "content/LevelKit.h"
#include "control/Joystick.h"
#include "control/RelativeController.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir::Authoring {

using namespace Platform;

namespace {

void BuildStickBench(Engine& engine) {
    Engine::ConstructionScope scope(engine);
    Camera& camera = WorkCamera(engine, glm::vec3(0.0f));

    // The circle 75 m in front of the camera, drawn as a thin ring so the author sees its edge.
    SceneObject& carrier = engine.createObject("Carrier", &camera.object().transform());
    carrier.transform().setLocalPosition({0.0f, 0.0f, 75.0f});
    // Half the height of the view at the carrier's distance: with 60 degrees, 75 x tan 30° is
    // about 43.3, so the ring, drawn from 43.05 to 43.55, touches the top and bottom of the
    // picture. The 75 must stay the same as the carrier's local z.
    const float radius = 75.0f * std::tan(glm::radians(camera.fieldOfView * 0.5f));
    SceneObject& rim = engine.createObject("Rim", &carrier.transform());
    rim.addComponent<MeshRenderer>(Meshes::ring(radius - 0.25f, radius + 0.25f, 96),
                                   Content::Kit::Unlit({1.0f, 1.0f, 1.0f, 0.5f}, true));
    SceneObject& centre = engine.createObject("Centre", &carrier.transform());
    centre.addComponent<MeshRenderer>(Meshes::sphere(0.4f, 12, 8),
                                      Content::Kit::Unlit({1.0f, 1.0f, 1.0f, 0.7f}));

    SceneObject& canvas = WorkCanvas(engine);
    SceneObject& stickObject = engine.createObject("Joystick", &canvas.transform());
    RectTransform& stickRect = stickObject.addComponent<RectTransform>();
    stickRect.place({0.0f, 0.0f}, {220.0f, 220.0f}, {220.0f, 220.0f});
    Image& stickBack = stickObject.addComponent<Image>();
    stickBack.sprite = Texture::softCircle(128, 0.75f);
    stickBack.setColor({0.1f, 0.16f, 0.3f, 0.45f});
    SceneObject& knob = engine.createObject("Knob", &stickObject.transform());
    RectTransform& knobRect = knob.addComponent<RectTransform>();
    knobRect.place({0.5f, 0.5f}, {0.0f, 0.0f}, {110.0f, 110.0f});
    Image& knobImage = knob.addComponent<Image>();
    knobImage.sprite = Texture::softCircle(128, 0.9f);
    knobImage.setColor({1.0f, 1.0f, 1.0f, 0.85f});
    // The knob lies over the stick's background; without raycasts it lets a press through to the
    // object that holds the Joystick component.
    knobImage.raycastTarget = false;
    auto& stick = stickObject.addComponent<InputController::Joystick>();
    stick.mJoystickGraphic = &knobRect;
    // The stick stays in the left half; the right half is the buttons'.
    stick.SetStickControlMode(InputController::StickMode::Double);
    stick.SetDoubleModeStickPos(InputController::DoubleModePos::Left);

    // The aeroplane after the stick, so that the bench sizes the stick once the stick has found
    // its home.
    SceneObject& plane = engine.createObject("FlyerPlayership", &carrier.transform());
    // Seen a little from above, as the player's aeroplane is.
    SceneObject& model = engine.createObject("Model", &plane.transform());
    // Scale and tilt go on this child, so the transform of the object with the controller stays
    // free of both.
    model.transform().setLocalScale(glm::vec3(1.8f));
    model.transform().setLocalEulerAngles({18.0f, 0.0f, 0.0f});
    model.addComponent<MeshRenderer>(
        Content::SmallPlaneMesh({0.85f, 0.2f, 0.18f, 1.0f}, {0.95f, 0.95f, 0.92f, 1.0f}),
        Content::Kit::FlatLit());
    auto& bench = plane.addComponent<InputController::RelativeController>();
    bench.m_realCamera = &camera;

    // The controller gets the same background and knob rects that the Joystick was built on, so
    // both components work on one set of objects.
    bench.Joystick = &stick;
    bench.m_stickBg = &stickRect;
    bench.m_sitckGraphic = &knobRect;
    Label(canvas, "Title", "摇杆调试", {1.0f, 1.0f}, {-200.0f, -40.0f}, {340.0f, 50.0f}, 34);
    // The first text comes from the controller's own formatter and its starting speed, so the
    // readout is right before any button is pressed.
    bench.m_speedText =
        &Label(canvas, "SpeedText", InputController::RelativeController::SpeedText(bench.m_speed),
               {1.0f, 1.0f}, {-200.0f, -110.0f}, {340.0f, 44.0f});
    bench.m_stickSizeText =
        &Label(canvas, "SizeText", InputController::RelativeController::SizeText({480.0f, 480.0f}),
               {1.0f, 1.0f}, {-200.0f, -250.0f}, {340.0f, 44.0f});
    // The click actions copy this pointer and run long after the function has returned, so the
    // controller must exist for as long as the buttons can be pressed.
    InputController::RelativeController* target = &bench;
    // Each pair is centred under its readout: -285 and -115 lie 170 apart around -200, and the
    // default width of 150 leaves a gap of 20 between the buttons.
    WorkButton(canvas, "MinusSpeed", "速度 -10", {1.0f, 1.0f}, {-285.0f, -170.0f},
               [target] { target->MinusSpeed(); });
    WorkButton(canvas, "PlusSpeed", "速度 +10", {1.0f, 1.0f}, {-115.0f, -170.0f},
               [target] { target->PlusSpeed(); });
    WorkButton(canvas, "MinusSize", "大小 -10", {1.0f, 1.0f}, {-285.0f, -310.0f},
               [target] { target->MinusSize(); });
    WorkButton(canvas, "PlusSize", "大小 +10", {1.0f, 1.0f}, {-115.0f, -310.0f},
               [target] { target->PlusSize(); });
}

} // namespace

void RegisterStickBench(Engine& engine) {
    // The lambda captures nothing, so each load of the scene builds a bench with the same starting
    // values.
    engine.registerScene(kStickBenchScene, [](Engine& e) { BuildStickBench(e); });
}

} // namespace Corvane::Velomir::Authoring
