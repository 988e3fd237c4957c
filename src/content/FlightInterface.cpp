#include "content/FlightInterface.h"

#include "content/ScreenKit.h"

#include "control/Joystick.h"
#include "control/StickController.h"
#include "flow/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scoring/HealthSystem.h"
#include "scoring/ScoreSystem.h"
#include "shop/H_UIClick.h"
#include "shop/PromptWindow.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kGold{1.0f, 0.84f, 0.35f, 1.0f};
const glm::vec4 kPanel{0.08f, 0.12f, 0.22f, 0.78f};
// World units per canvas unit of the pause menu, 12 m in front of the camera.
constexpr float kPauseMenuScale = 0.011f;

RectTransform& rect(SceneObject& object, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    auto* r = object.getComponent<RectTransform>();
    if (!r)
        r = &object.addComponent<RectTransform>();
    r->place(anchor, position, size);
    return *r;
}

SceneObject& child(SceneObject& parent, const char* name) {
    return parent.engine().createObject(name, &parent.transform());
}

Text& text(SceneObject& object, const std::string& value, int size, const glm::vec4& color,
           TextAnchor alignment = TextAnchor::MiddleCenter) {
    Text& t = object.addComponent<Text>(value);
    t.setFontSize(size);
    t.setColor(color);
    t.alignment = alignment;
    t.wrap = false;
    return t;
}

// A caption and its figure, one row of the result panel.
Text& resultRow(SceneObject& panel, const char* name, const char* term, float y) {
    SceneObject& row = child(panel, name);
    rect(row, {0.5f, 1.0f}, {0.0f, y}, {520.0f, 44.0f});
    SceneObject& caption = child(row, "Caption");
    rect(caption, {0.0f, 0.5f}, {130.0f, 0.0f}, {260.0f, 44.0f});
    text(caption, Localization::translate(term), 28, kWhite, TextAnchor::MiddleLeft);
    SceneObject& figure = child(row, "Value");
    rect(figure, {1.0f, 0.5f}, {-130.0f, 0.0f}, {260.0f, 44.0f});
    return text(figure, "0", 30, kGold, TextAnchor::MiddleRight);
}
// A labelled button; `action` runs on click.
Button& labelledButton(SceneObject& parent, const char* name, const std::string& label, glm::vec2 anchor,
                       glm::vec2 position, const glm::vec4& color, std::function<void()> action) {
    SceneObject& object = parent.find(name) ? *parent.find(name) : child(parent, name);
    rect(object, anchor, position, {220.0f, 64.0f});
    Image& back = object.addComponent<Image>();
    back.setColor(color);
    Button& button = object.addComponent<Button>();
    button.onClick.addListener(std::move(action));
    SceneObject& caption = child(object, "Label");
    RectTransform& captionRect = caption.addComponent<RectTransform>();
    captionRect.stretch();
    Text& t = text(caption, label, 28, kWhite);
    t.raycastTarget = false;
    return button;
}

// A control of a 3D menu drawn on a world-space canvas: a coloured plate with its label, a collider
// the size of the plate for the camera's RayClick, and the H_UIClick that acts on a tap.
H_UIClick& worldControl(SceneObject& parent, const char* name, const std::string& label, glm::vec2 position,
                        const glm::vec4& color, ButtonType type) {
    SceneObject& object = parent.find(name) ? *parent.find(name) : child(parent, name);
    const glm::vec2 size{220.0f, 64.0f};
    rect(object, {0.5f, 0.5f}, position, size);
    // Where the layout will put it, so that the collider is in place before the first layout.
    object.transform().setLocalPosition({position, 0.0f});
    object.addComponent<Image>().setColor(color);
    SceneObject& caption = child(object, "Label");
    caption.addComponent<RectTransform>().stretch();
    text(caption, label, 28, kWhite).raycastTarget = false;
    object.addComponent<BoxCollider>().setSize({size, 8.0f});
    auto& control = object.addComponent<H_UIClick>();
    control.m_buttonType = type;
    // The pause menu shows while the game is frozen: nothing here bounces on game time.
    control.inShop = false;
    return control;
}
} // namespace

void BuildPauseMenu(SceneObject& returnUi) {
    // The menu hangs in front of the camera at the pause anchor; taps reach it as rays.
    rect(returnUi, {0.5f, 0.5f}, {0.0f, 0.0f}, {1280.0f, 720.0f});
    Canvas& canvas = returnUi.addComponent<Canvas>();
    canvas.renderMode = CanvasMode::WorldSpace;
    canvas.dynamicPixelsPerUnit = 2.0f;
    returnUi.transform().setLocalScale(glm::vec3(kPauseMenuScale));
    SceneObject& shade = child(returnUi, "Shade");
    rect(shade, {0.5f, 0.5f}, {0.0f, 0.0f}, {6000.0f, 4000.0f});
    Image& dim = shade.addComponent<Image>();
    dim.setColor({0.0f, 0.0f, 0.0f, 0.35f});
    dim.raycastTarget = false;
    SceneObject& panel = child(returnUi, "Panel");
    rect(panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {560.0f, 300.0f});
    Image& plate = panel.addComponent<Image>();
    plate.setColor(kPanel);
    plate.raycastTarget = false;
    SceneObject& title = child(panel, "Title");
    rect(title, {0.5f, 1.0f}, {0.0f, -60.0f}, {500.0f, 60.0f});
    text(title, Localization::translate("paused"), 40, kGold);
    bool hasHome = returnUi.engine().hasScene("Home");
    worldControl(returnUi, "Continue", Localization::translate("continue"),
                 {hasHome ? -130.0f : 0.0f, -60.0f}, {0.18f, 0.55f, 0.32f, 1.0f}, ButtonType::ProceedGame);
    // The home control stays the menu's child "Image", where the game manager looks for it. It
    // shows only in a game that has a home screen to go back to.
    worldControl(returnUi, "Image", Localization::translate("home"), {130.0f, -60.0f},
                 {0.25f, 0.32f, 0.55f, 1.0f}, ButtonType::ReturnHome);
    returnUi.find("Image")->setActive(hasHome);
}

void BuildPromptWindow(SceneObject& canvasObject) {
    rect(canvasObject, {0.5f, 0.5f}, {0.0f, 0.0f}, {1280.0f, 720.0f});
    Canvas& canvas = canvasObject.addComponent<Canvas>();
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1280.0f, 720.0f};
    canvas.sortingOrder = 20;
    // The window's object is the canvas's first child (the game manager finds it there); closing it
    // hides everything of the prompt.
    SceneObject& windowObject = *canvasObject.children().front();
    auto* window = windowObject.getComponent<PromptWindow>();
    windowObject.addComponent<RectTransform>().stretch();
    // A tap beside the box dismisses it without an answer.
    SceneObject& backdrop = child(windowObject, "Backdrop");
    backdrop.addComponent<RectTransform>().stretch();
    backdrop.addComponent<Image>().setColor({0.0f, 0.0f, 0.0f, 0.55f});
    backdrop.addComponent<Button>().onClick.addListener([window] { window->HideWindow(); });
    // An opaque card: whatever the scene behind, the question reads at a glance.
    SceneObject& panel = child(windowObject, "Panel");
    rect(panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {660.0f, 330.0f});
    Screens::MakeRounded(panel.addComponent<Image>(), {0.11f, 0.15f, 0.27f, 1.0f});
    window->m_window = &panel;
    SceneObject& accent = child(panel, "Accent");
    rect(accent, {0.5f, 1.0f}, {0.0f, -24.0f}, {72.0f, 5.0f});
    Screens::MakeRounded(accent.addComponent<Image>(), kGold);
    accent.getComponent<Image>()->raycastTarget = false;
    SceneObject& message = child(panel, "Message");
    rect(message, {0.5f, 1.0f}, {0.0f, -46.0f}, {580.0f, 160.0f});
    Text& prompt = text(message, "", 30, kWhite);
    prompt.wrap = true;
    prompt.raycastTarget = false;
    window->m_prompt = &prompt;
    auto button = [&](const char* name, const char* term, float x, const glm::vec4& color, auto action) {
        Button& b = labelledButton(panel, name, Localization::translate(term), {0.5f, 0.0f}, {x, 34.0f},
                                   color, std::move(action));
        Screens::MakeRounded(*b.object().getComponent<Image>(), color);
        return &b.object();
    };
    window->m_confirmBtn =
        button("Confirm", "confirm", 140.0f, {0.20f, 0.62f, 0.36f, 1.0f}, [window] { window->Confirm(); });
    window->m_cancelBtn =
        button("Cancel", "cancel", -140.0f, {0.34f, 0.38f, 0.50f, 1.0f}, [window] { window->Cancel(); });
}

void BuildFlightInterface(SceneObject& ui, Camera& camera, SceneObject& vehicles) {
    rect(ui, {0.5f, 0.5f}, {0.0f, 0.0f}, {1280.0f, 720.0f});
    Canvas& canvas = ui.addComponent<Canvas>();
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1280.0f, 720.0f};
    (void)camera;

    // Pause: two bars on a round button, top right.
    SceneObject& pause = *ui.find("PauseBtn");
    rect(pause, {1.0f, 1.0f}, {-60.0f, -60.0f}, {76.0f, 76.0f});
    Image& pauseBack = pause.addComponent<Image>();
    pauseBack.sprite = Texture::softCircle(128, 0.9f);
    pauseBack.setColor({0.1f, 0.16f, 0.3f, 0.6f});
    pause.addComponent<Button>();
    for (float x : {-10.0f, 10.0f}) {
        SceneObject& bar = child(pause, "Bar");
        rect(bar, {0.5f, 0.5f}, {x, 0.0f}, {10.0f, 34.0f});
        Image& image = bar.addComponent<Image>();
        image.setColor(kWhite);
        image.raycastTarget = false;
    }

    // The combo: caption with the count below it (its first child), right of centre so that the
    // next ring stays clear.
    SceneObject& combo = *ui.find("ComboTitle");
    rect(combo, {1.0f, 0.5f}, {-150.0f, 130.0f}, {240.0f, 40.0f});
    text(combo, "COMBO", 26, kGold);
    SceneObject& count = ui.engine().createObject("Count", &combo.transform());
    rect(count, {0.5f, 0.5f}, {0.0f, -52.0f}, {240.0f, 70.0f});
    text(count, "x0", 54, kWhite);

    // Invincibility: a thin bar at the bottom that runs down with the protected time.
    auto& health = *vehicles.getComponent<ScoreSystem::HealthSystem>();
    SceneObject& bar = child(ui, "Invincible");
    rect(bar, {0.5f, 0.0f}, {0.0f, 40.0f}, {420.0f, 14.0f});
    Image& track = bar.addComponent<Image>();
    track.setColor({0.1f, 0.16f, 0.3f, 0.55f});
    track.raycastTarget = false;
    Slider& slider = bar.addComponent<Slider>();
    slider.setInteractable(false);
    SceneObject& fill = child(bar, "Fill");
    RectTransform& fillRect = fill.addComponent<RectTransform>();
    fillRect.stretch();
    Image& fillImage = fill.addComponent<Image>();
    fillImage.setColor({0.55f, 0.9f, 1.0f, 0.9f});
    fillImage.raycastTarget = false;
    slider.setFillRect(&fillRect);
    SceneObject& label = child(bar, "Label");
    rect(label, {0.5f, 1.0f}, {0.0f, 18.0f}, {420.0f, 26.0f});
    text(label, Localization::translate("invincible"), 20, kWhite);
    health.rapidUI = &bar;
    health.invincibleProgress = &slider;

    // The soft edge glow of invincibility, drawn over the view.
    SceneObject& glow = child(camera.object(), "EdgeGlow");
    auto glowMaterial = Material::create("Velomir/Vignette");
    // A thin, soft rim: the glow tells the player they are shielded without framing the view.
    glowMaterial->setColor("_Color", {0.45f, 0.8f, 1.0f, 0.45f});
    glowMaterial->setFloat("_Softness", 0.2f);
    health.edgeEffect = &glow.addComponent<MeshRenderer>(Meshes::screenQuad(), glowMaterial);

    // The on-screen stick (stick control): a ring with a knob, bottom left until a finger moves it.
    SceneObject& stickObject = child(ui, "Joystick");
    rect(stickObject, {0.0f, 0.0f}, {170.0f, 170.0f}, {220.0f, 220.0f});
    Image& stickBack = stickObject.addComponent<Image>();
    stickBack.sprite = Texture::softCircle(128, 0.75f);
    stickBack.setColor({0.1f, 0.16f, 0.3f, 0.45f});
    SceneObject& knob = child(stickObject, "Knob");
    RectTransform& knobRect = rect(knob, {0.5f, 0.5f}, {0.0f, 0.0f}, {84.0f, 84.0f});
    Image& knobImage = knob.addComponent<Image>();
    knobImage.sprite = Texture::softCircle(128, 0.9f);
    knobImage.setColor({1.0f, 1.0f, 1.0f, 0.85f});
    knobImage.raycastTarget = false;
    auto& joystick = stickObject.addComponent<InputController::Joystick>();
    joystick.mJoystickGraphic = &knobRect;
    if (auto* stick = vehicles.getComponent<InputController::StickController>())
        stick->m_joystick = &joystick;

    // The result: a panel of figures in the middle of the view.
    SceneObject& result = *ui.find("ResultUI");
    rect(result, {0.5f, 0.5f}, {0.0f, 0.0f}, {1280.0f, 720.0f});
    auto& score = *result.getComponent<ScoreSystem::ScoreSystem>();
    SceneObject& panel = child(result, "Details");
    rect(panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 420.0f});
    Image& panelImage = panel.addComponent<Image>();
    panelImage.setColor(kPanel);
    SceneObject& grade = child(panel, "Grade");
    rect(grade, {0.5f, 1.0f}, {0.0f, -60.0f}, {300.0f, 90.0f});
    score.m_levelText = &text(grade, "", 80, kGold);
    score.m_totalScoreText = &resultRow(panel, "TotalScore", "resultScore", -140.0f);
    score.m_hitsText = &resultRow(panel, "Hits", "resultHits", -190.0f);
    score.m_comboText = &resultRow(panel, "Combo", "resultCombo", -240.0f);
    score.m_completionText = &resultRow(panel, "Completion", "resultCompletion", -290.0f);
    score.m_crystalText = &resultRow(panel, "Crystals", "resultCrystals", -340.0f);
    score.m_detailsPanel = &panel;
}

} // namespace Corvane::Velomir::Content
