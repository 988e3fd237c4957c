// The home screen: a runway in the morning hills, the logo and the start button in the player's
// language, and the transition aeroplane under the camera, ready to fly past when the player starts.
#include <glm/gtc/matrix_transform.hpp>

#include "content/Aircraft.h"
#include "content/RimPractice.h"
#include "content/ScreenKit.h"
#include "content/SettingsPanel.h"
#include "flow/ExitButton.h"
#include "flow/Feiji_guochang.h"
#include "flow/MainMenuController.h"
#include "flow/StartGame.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilders.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shop/H_UIClick.h"
#include "shop/RayClick.h"

namespace Corvane::Velomir::Content::Screens {

using namespace Platform;

namespace {

const glm::mat4 kIdentity(1.0f);
const glm::vec4 kCream{1.0f, 0.97f, 0.9f, 1.0f};

// An object that already has a RectTransform is moved rather than given a second one, so this can
// run on a fresh object or on one that is already laid out.
void Place(SceneObject& object, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    auto* rect = object.getComponent<RectTransform>();
    if (!rect)
        rect = &object.addComponent<RectTransform>();
    rect->place(anchor, position, size);
}

// Low hills around an airfield, a few copses and a windsock.
void Scenery(Engine& engine) {
    Solid(engine, "Meadow", Meshes::plane(6000.0f, 6000.0f, 1, 1, {0.44f, 0.66f, 0.30f, 1.0f}));
    // Everything except the meadow is merged into this one mesh and becomes a single object at the
    // end. The builders centre their shapes, so each piece is lifted by half its height: the
    // runway is 0.1 thick, sits at 0.05 and rests on zero.
    auto field = std::make_shared<Mesh>();
    Meshes::append(*field, *Meshes::box({18.0f, 0.1f, 600.0f}, {0.33f, 0.33f, 0.35f, 1.0f}),
                   glm::translate(kIdentity, {0.0f, 0.05f, 200.0f}));
    // The stripes run from z = -60 to z = 460 in steps of 40, inside the runway's -100 to 500.
    // Their tops reach 0.145 against the runway's 0.1, which keeps the two surfaces from
    // flickering through each other.
    for (int i = 0; i < 14; ++i)
        Meshes::append(*field, *Meshes::box({0.7f, 0.05f, 9.0f}, {0.95f, 0.95f, 0.92f, 1.0f}),
                       glm::translate(kIdentity, {0.0f, 0.12f, -60.0f + 40.0f * static_cast<float>(i)}));
    // The windsock: a pole and an orange cone leaning with the breeze.
    Meshes::append(*field, *Meshes::cylinder(0.25f, 8.0f, 6, {0.85f, 0.85f, 0.85f, 1.0f}),
                   glm::translate(kIdentity, {-22.0f, 4.0f, 40.0f}));
    // The turn applies to the cone first and the move second. With the order swapped, the cone
    // would swing around the world origin instead of its own centre. 100 degrees takes its upright
    // axis 10 degrees past level.
    Meshes::append(
        *field, *Meshes::cone(1.0f, 4.0f, 8, {1.0f, 0.52f, 0.18f, 1.0f}),
        glm::rotate(glm::translate(kIdentity, {-20.2f, 7.6f, 40.0f}), glm::radians(100.0f), {0, 0, 1}));
    // The fixed seed gives the same hills and trees on each visit. Both loops draw from this one
    // sequence, so adding or removing a draw shifts everything placed after it.
    Random random(23);
    for (int i = 0; i < 18; ++i) {
        float x = (i % 2 ? 1.0f : -1.0f) * random.range(160.0f, 900.0f);
        float z = random.range(200.0f, 2200.0f);
        float r = random.range(120.0f, 380.0f);
        glm::vec4 green{0.36f + random.range(-0.05f, 0.08f), 0.58f + random.range(-0.06f, 0.08f), 0.28f,
                        1.0f};
        // The lift of 0.12 r is less than half of even the flattest hill's height, 0.14 r, so the
        // rim is always buried. With r = 200 and a height of 56, the centre is at 24 and the base
        // at -4.
        Meshes::append(*field, *Meshes::cone(r, r * random.range(0.28f, 0.45f), 9, green),
                       glm::translate(kIdentity, {x, r * 0.12f, z}));
    }
    for (int i = 0; i < 90; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        // Braces evaluate their values from left to right, so x is drawn before z with any
        // compiler; function arguments give no such promise. The minimum of 30 keeps even the
        // widest crown, about 7.2 in radius, off the runway, whose edge is at 9.
        glm::vec3 at{side * random.range(30.0f, 420.0f), 0.0f, random.range(20.0f, 900.0f)};
        float s = random.range(0.7f, 1.3f);
        // The scale sits inside the matrix, so the offsets of trunk and crown below grow with the
        // tree. At s = 1.3 the trunk is 6.5 tall and its centre rises to 3.25, which leaves its
        // foot on the ground.
        glm::mat4 m = glm::scale(glm::translate(kIdentity, at), glm::vec3(s));
        Meshes::append(*field, *Meshes::cylinder(1.0f, 5.0f, 5, {0.42f, 0.28f, 0.16f, 1.0f}),
                       glm::translate(m, {0, 2.5f, 0}));
        Meshes::append(*field, *Meshes::cone(5.5f, 14.0f, 7, {0.18f, 0.45f, 0.20f, 1.0f}),
                       glm::translate(m, {0, 10.0f, 0}));
    }
    Solid(engine, "Airfield", field);
}

// The fly-past under the home camera: from behind over the camera's shoulder, down the runway
// and up and away, about 6 seconds.
std::shared_ptr<AnimationClip> HomeFlyPast() {
    // The keys are in the camera's space because the aeroplane is the camera's child: negative z
    // is behind the viewer, positive z ahead. A negative x angle lifts the nose, so the climb
    // steepens from 6 to 16 degrees while the bank rolls from one side to the other.
    auto clip = AnimationClip::create("feiji_guochang_home");
    clip->setWrapMode(WrapMode::Once);
    clip->track()
        .interpolation(PositionInterpolation::CatmullRom)
        .position(0.0f, {-14.0f, -2.0f, -30.0f})
        .position(1.5f, {-5.0f, 1.5f, 18.0f})
        .position(3.0f, {2.0f, 6.0f, 70.0f})
        .position(4.5f, {8.0f, 16.0f, 140.0f})
        .position(6.0f, {16.0f, 34.0f, 230.0f})
        .euler(0.0f, {-6.0f, 14.0f, -22.0f})
        .euler(3.0f, {-10.0f, 6.0f, -6.0f})
        .euler(6.0f, {-16.0f, 4.0f, 12.0f});
    return clip;
}

// Scale keys of the start button: hidden, popping in, then breathing.
std::shared_ptr<AnimatorController> StartButtonStates() {
    // Two equal keys hold the scale at zero for as long as the state lasts.
    auto hidden = AnimationClip::create("StartHidden");
    hidden->track().scale(0.0f, glm::vec3(0.0f)).scale(0.1f, glm::vec3(0.0f));
    hidden->setWrapMode(WrapMode::Loop);
    auto show = AnimationClip::create("StartShow");
    // The button overshoots to 1.12 and ends at exactly 1, where the idle clip begins, so the
    // change of state shows no jump. The idle clip also starts and ends at 1 to loop without a
    // seam.
    show->track().scale(0.0f, glm::vec3(0.0f)).scale(0.35f, glm::vec3(1.12f)).scale(0.5f, glm::vec3(1.0f));
    auto idle = AnimationClip::create("StartIdle");
    idle->track().scale(0.0f, glm::vec3(1.0f)).scale(0.9f, glm::vec3(1.05f)).scale(1.8f, glm::vec3(1.0f));
    idle->setWrapMode(WrapMode::Loop);
    auto controller = AnimatorController::create();
    controller->addState("Hidden", hidden).addState("Show", show).addState("Idle", idle);
    // Only Hidden has a transition on this trigger; firing it during Show or Idle does not replay
    // the pop.
    controller->addTrigger("play");
    controller->addTransition("Hidden", "play", "Show");
    controller->addTransitionAtEnd("Show", "Idle");
    return controller;
}

// A start plate hanging in front of the camera: an orange board with its caption, a collider for the
// camera's ray click, and the control that leaves home for the shop.
SceneObject& StartPlate(SceneObject& parent, const char* name, const std::string& caption) {
    // The caption is laid out in units a hundred times finer than the scene and scaled back by the
    // same factor. The board of 2.6 by 0.78 becomes a rectangle of 260 by 78, and a font size of
    // 40 is 0.4 in the scene. Both uses must keep the same factor.
    constexpr float kUnitsPerMetre = 100.0f;
    const glm::vec2 size{2.6f, 0.78f};
    SceneObject& plate = Child(parent, name);
    Solid(plate, "Board", Meshes::box({size, 0.12f}, {0.93f, 0.45f, 0.22f, 1.0f}), false);
    // A darker rim behind the board gives it an edge against the bright runway.
    SceneObject& rim = Solid(
        plate, "Rim", Meshes::box({size + glm::vec2(0.14f), 0.08f}, {0.55f, 0.22f, 0.10f, 1.0f}), false);
    // The rim spans z from 0.01 to 0.09, behind the board's front face at -0.06, so only its extra
    // 0.07 on each side shows.
    rim.transform().setLocalPosition({0.0f, 0.0f, 0.05f});
    SceneObject& label = Child(plate, "Label");
    // The viewer is on the negative z side. The board's face is at -0.06, so the caption floats
    // 0.01 in front of it; a thicker board needs a larger offset.
    label.transform().setLocalPosition({0.0f, 0.0f, -0.07f});
    label.transform().setLocalScale(glm::vec3(1.0f / kUnitsPerMetre));
    label.addComponent<RectTransform>().place({0.5f, 0.5f}, {0.0f, 0.0f}, size * kUnitsPerMetre);
    Canvas& canvas = label.addComponent<Canvas>();
    canvas.renderMode = CanvasMode::WorldSpace;
    canvas.dynamicPixelsPerUnit = 2.0f;
    Text& text = label.addComponent<Text>(caption);
    text.setFontSize(40);
    text.setColor(kCream);
    text.alignment = TextAnchor::MiddleCenter;
    text.wrap = false;
    text.raycastTarget = false;
    // The collider has the board's size, without the rim. It is what the click ray meets, so it
    // must change together with the board.
    plate.addComponent<BoxCollider>().setSize({size, 0.12f});
    plate.addComponent<H_UIClick>().m_buttonType = ButtonType::GoShop;
    return plate;
}

// The settings plate: a smaller plum board in the top left corner of the view that opens the
// settings panel.
SceneObject& SettingsPlate(SceneObject& parent) {
    constexpr float kUnitsPerMetre = 100.0f;
    const glm::vec2 size{1.7f, 0.56f};
    SceneObject& plate = Child(parent, "Settings");
    Solid(plate, "Board", Meshes::box({size, 0.1f}, {0.46f, 0.28f, 0.52f, 1.0f}), false);
    SceneObject& label = Child(plate, "Label");
    // Here the board's face is at -0.05, again 0.01 behind the caption.
    label.transform().setLocalPosition({0.0f, 0.0f, -0.06f});
    label.transform().setLocalScale(glm::vec3(1.0f / kUnitsPerMetre));
    label.addComponent<RectTransform>().place({0.5f, 0.5f}, {0.0f, 0.0f}, size * kUnitsPerMetre);
    Canvas& canvas = label.addComponent<Canvas>();
    canvas.renderMode = CanvasMode::WorldSpace;
    canvas.dynamicPixelsPerUnit = 2.0f;
    Text& text = label.addComponent<Text>();
    text.setFontSize(30);
    text.setColor(kCream);
    text.alignment = TextAnchor::MiddleCenter;
    text.wrap = false;
    text.raycastTarget = false;
    // The caption is bound to a text key, so one plate serves both languages, while the start
    // button has a plate for each.
    LocalizedText::attach(text, "shopSettings");
    plate.addComponent<BoxCollider>().setSize({size, 0.1f});
    auto& control = plate.addComponent<H_UIClick>();
    control.m_buttonType = ButtonType::OpenSetting;
    control.m_settingUI = SettingsPanelObject(parent.engine());
    return plate;
}

// Builds one language's logo, hung from the top centre of the canvas. Each shadow is created
// before its text so that the text lies over it, shifted 4 right and 4 down for the title and 2
// and 2 for the subtitle. Moving a text means moving its shadow too.
SceneObject& Logo(SceneObject& canvas, const char* name, const char* title, const std::string& subtitle,
                  int titleSize) {
    SceneObject& logo = Child(canvas, name);
    Place(logo, {0.5f, 1.0f}, {0.0f, -170.0f}, {1000.0f, 220.0f});
    // A soft shadow lifts the letters off the bright sky.
    Label(logo, "Shadow", title, titleSize, {0.08f, 0.12f, 0.25f, 0.45f}, {0.5f, 0.5f}, {4.0f, 26.0f},
          {1000.0f, 150.0f});
    Label(logo, "Title", title, titleSize, kCream, {0.5f, 0.5f}, {0.0f, 30.0f}, {1000.0f, 150.0f});
    Label(logo, "SubtitleShadow", subtitle, 32, {0.08f, 0.12f, 0.25f, 0.55f}, {0.5f, 0.5f}, {2.0f, -64.0f},
          {1000.0f, 44.0f});
    Label(logo, "Subtitle", subtitle, 32, {1.0f, 0.86f, 0.52f, 1.0f}, {0.5f, 0.5f}, {0.0f, -62.0f},
          {1000.0f, 44.0f});
    return logo;
}

} // namespace

// Builds the scene first, then the camera with its settling move, then what hangs from the camera,
// and the flat canvas. The menu and StartGame components are created early and receive their
// objects as these are built, so those assignments must be finished before the function returns.
void BuildHome(Engine& engine) {
    Sky sky{{0.24f, 0.50f, 0.90f, 1.0f}, {0.90f, 0.90f, 0.86f, 1.0f}, {0.52f, 0.66f, 0.50f, 1.0f}};
    Air(engine, {35.0f, -30.0f, 0.0f}, {1.0f, 0.93f, 0.8f, 1.0f}, 1.1f, {0.46f, 0.50f, 0.56f, 1.0f}, sky,
        600.0f, 3800.0f);
    Scenery(engine);

    SceneObject& cameraObject = engine.createObject("Main Camera");
    Camera& camera = MainCamera(cameraObject, sky, 0.0f);
    camera.fieldOfView = 50.0f;
    // The camera settles on the runway; as it comes to rest the start button appears.
    auto settle = AnimationClip::create("home_settle");
    settle->setWrapMode(WrapMode::Once);
    settle->track()
        .interpolation(PositionInterpolation::CatmullRom)
        .position(0.0f, {6.0f, 9.0f, -40.0f})
        .position(2.5f, {0.0f, 5.5f, -28.0f})
        .euler(0.0f, {-2.0f, -6.0f, 0.0f})
        .euler(2.5f, {-4.0f, 0.0f, 0.0f});
    // The event fires 0.9 seconds before the camera stops at 2.5. The handler is named by a
    // string, so the compiler will not notice if the two names drift apart.
    settle->addEvent(1.6f, "ShowStartButton", true);
    Animation& settleAnimation = cameraObject.addComponent<Animation>();
    settleAnimation.addClip(settle, settle->name());
    settleAnimation.setClip(settle);
    settleAnimation.playAutomatically = true;
    auto& menu = cameraObject.addComponent<MainMenuController>();

    SceneObject& flyPast = Child(cameraObject, "TransitionPlane");
    Animation& flyPastAnimation = flyPast.addComponent<Animation>();
    // Unlike the camera's clip, this one is only registered and selected; nothing in this function
    // starts it.
    auto clip = HomeFlyPast();
    flyPastAnimation.addClip(clip, clip->name());
    flyPastAnimation.setClip(clip);
    Solid(flyPast, "Mesh",
          SmallPlane({0.20f, 0.42f, 0.82f, 1.0f}, {0.97f, 0.97f, 0.97f, 1.0f}, {0.95f, 0.75f, 0.25f, 1.0f}),
          false);
    flyPast.addComponent<Feiji_guochang>();

    SceneObject& canvas = OverlayCanvas(engine, "UICanvas", 0);
    canvas.setTag("UICanvas");
    StartGame& startGame = canvas.addComponent<StartGame>();
    // Both languages are built up front, logos here and start plates below, and StartGame holds
    // all four. Nothing here picks between them.
    startGame.logoEn = &Logo(canvas, "Logo_en", "VELOMIR", "fly the melody", 120);
    startGame.logoZh = &Logo(canvas, "Logo_zh", "音翼", "乘着旋律飞翔", 128);
    // The start control hangs in the view, under the camera; it pops in when the camera settles.
    SceneObject& startButton = Child(cameraObject, "StartButton");
    startButton.transform().setLocalPosition({0.0f, -1.55f, 9.0f});
    startButton.transform().setLocalEulerAngles({-4.0f, 0.0f, 0.0f});
    // Zero matches the Hidden state, so the button cannot flash at full size before the animator
    // first runs.
    startButton.transform().setLocalScale(glm::vec3(0.0f));
    startButton.addComponent<Animator>().setController(StartButtonStates());
    menu.startButton = &startButton;
    // The plates are children of the animated object, so one set of scale keys pops in whichever
    // of them is showing.
    startGame.startEn = &StartPlate(startButton, "Start_en", "Start");
    startGame.startZh = &StartPlate(startButton, "Start_zh", "开始");
    // The start and settings plates have colliders instead of interface buttons, so they depend on
    // this component for their clicks.
    cameraObject.addComponent<RayClick>();
    // The plate hangs from the camera and not from the start button, so it is visible during the
    // settling move. At distance 9 a vertical angle of 50 degrees shows about 4.2 upwards, and the
    // plate's top edge is at 3.73.
    SettingsPlate(cameraObject).transform().setLocalPosition({-5.9f, 3.45f, 9.0f});

    Button& exit = LabelledButton(canvas, "Exit", Localization::translate("quit"), {1.0f, 1.0f},
                                  {-90.0f, -50.0f}, {140.0f, 52.0f}, {0.08f, 0.12f, 0.25f, 0.55f}, 24);
    MakeRounded(*exit.object().getComponent<Image>(), {0.08f, 0.12f, 0.25f, 0.55f});
    // The lookup is used without a check, so the button must have a child named "Label" that
    // carries a Text.
    LocalizedText::attach(*exit.object().find("Label")->getComponent<Text>(), "quit");
    ExitButton& exitButton = exit.object().addComponent<ExitButton>();
    // The listener keeps a reference to the component, which sits on the same object as the
    // button. Removing the component alone would leave the listener with a dangling reference.
    exit.onClick.addListener([&exitButton] { exitButton.Activate(); });
    SkipButton(canvas);
    // A toy for an idle finger, and the way into the tap practice.
    AddFingerPlane(engine, camera);
    AddRimPracticeButton(canvas);
}

} // namespace Corvane::Velomir::Content::Screens
