#include "content/FlightInterface.h"

#include "content/PracticeScreens.h"
#include "content/ReplayButtons.h"
#include "content/ResultPictures.h"
#include "content/ScreenKit.h"
#include "content/SettingsPanel.h"
#include "control/Joystick.h"
#include "control/StickController.h"
#include "flow/GameManager.h"
#include "platform/anim/CameraFader.h"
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
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scoring/AccuracyPlot.h"
#include "scoring/Combo.h"
#include "scoring/HealthSystem.h"
#include "scoring/ScoreSystem.h"
#include "shop/H_UIClick.h"
#include "shop/PromptWindow.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kGold{1.0f, 0.84f, 0.35f, 1.0f};
// The opaque card of a menu over the flight (pause, prompt): whatever the scene, it reads at a glance.
const glm::vec4 kCard{0.11f, 0.15f, 0.27f, 1.0f};
const glm::vec4 kMissRed{1.0f, 0.32f, 0.26f, 1.0f};
// The ring around the flight's texts: near black with a touch of the panels' blue.
const glm::vec4 kOutline{0.02f, 0.03f, 0.07f, 1.0f};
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

// A text over the 3D scene: a dark ring keeps it legible on any sky.
Text& outlined(Text& t, float width) {
    t.outlineWidth = width;
    t.outlineColor = kOutline;
    return t;
}

// The text follows the language from now on.
Text& localize(Text& t, const char* term) {
    LocalizedText::attach(t, term);
    return t;
}

// A control's or a button's caption (its child "Label") follows the language.
void localizeLabel(Component& control, const char* term) {
    if (SceneObject* label = control.object().find("Label"))
        if (auto* t = label->getComponent<Text>())
            LocalizedText::attach(*t, term);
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

const glm::vec4 kPanelSolid{0.09f, 0.13f, 0.24f, 0.97f};
const glm::vec4 kDimText{0.62f, 0.66f, 0.74f, 1.0f};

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

// One heading of the result, its figure beside it; the heading goes under `heads`, the figure under
// `panel`, so that the headings' container holds exactly the headings.
Text& resultEntry(SceneObject& heads, SceneObject& panel, const char* name, const char* term, float y,
                  ScoreSystem::ScoreSystem& score, Ref<SceneObject>& head) {
    SceneObject& caption = child(heads, name);
    rect(caption, {0.5f, 0.5f}, {-290.0f, y}, {240.0f, 48.0f});
    localize(text(caption, Localization::translate(term), 30, kWhite, TextAnchor::MiddleLeft), term);
    head = &caption;
    SceneObject& figure = child(panel, (std::string(name) + "Value").c_str());
    rect(figure, {0.5f, 0.5f}, {-30.0f, y}, {240.0f, 48.0f});
    (void)score;
    return text(figure, "0", 34, kGold, TextAnchor::MiddleRight);
}

namespace {
// The details view over the result: a cover hiding the figures and the buttons, its title, the
// accuracy plot and the way back.
void BuildAccuracyView(SceneObject& result, ScoreSystem::ScoreSystem& score) {
    SceneObject& view = child(result, "Accuracy");
    rect(view, {0.5f, 0.5f}, {0.0f, -30.0f}, {1080.0f, 560.0f});
    view.addComponent<Image>().setColor({kPanelSolid.r, kPanelSolid.g, kPanelSolid.b, 1.0f});
    SceneObject& title = child(view, "Title");
    rect(title, {0.5f, 1.0f}, {0.0f, -34.0f}, {600.0f, 48.0f});
    localize(text(title, Localization::translate("accuracyTitle"), 34, kGold), "accuracyTitle");
    SceneObject& frame = child(view, "Plot");
    rect(frame, {0.5f, 0.5f}, {0.0f, 10.0f}, {1000.0f, 400.0f});
    score.m_accuracyPlot = &ScoreSystem::AccuracyPlot::Create(frame);
    Button& back = labelledButton(view, "Back", Localization::translate("accuracyBack"), {0.5f, 0.0f},
                                  {0.0f, 16.0f}, {0.25f, 0.32f, 0.55f, 1.0f}, [] {});
    localizeLabel(back, "accuracyBack");
    score.m_accuracyBackBtn = &back;
    score.m_accuracyPanel = &view;
    view.setActive(false);
}
} // namespace

// The result screen under "ResultUI": backdrop, titles, the figures with the grade stamp and the
// reward offer, the button row with the next level's reasons, and the revive offer.
void BuildResultScreen(SceneObject& result) {
    rect(result, {0.5f, 0.5f}, {0.0f, 0.0f}, {1280.0f, 720.0f});
    auto& score = *result.getComponent<ScoreSystem::ScoreSystem>();
    // The screen hides the world behind it: the figures must read over any sky and any ring.
    SceneObject& backdrop = child(result, "Background");
    // Beyond the 1280 x 720 layout, so that a wide phone screen shows no world at the sides.
    backdrop.addComponent<RectTransform>().stretch(-600.0f);
    Image& back = backdrop.addComponent<Image>();
    back.setColor({1.0f, 1.0f, 1.0f, 0.88f});
    score.m_background = &back;
    score.m_successBg = Texture::verticalGradient({0.10f, 0.16f, 0.30f, 1.0f}, {0.30f, 0.22f, 0.40f, 1.0f});
    score.m_failureBg = Texture::verticalGradient({0.08f, 0.08f, 0.12f, 1.0f}, {0.30f, 0.12f, 0.16f, 1.0f});
    back.sprite = score.m_successBg;

    auto title = [&](const char* name, const char* term, const glm::vec4& ribbon) -> SceneObject& {
        SceneObject& object = child(result, name);
        rect(object, {0.5f, 0.5f}, {0.0f, 288.0f}, {620.0f, 86.0f});
        object.addComponent<Image>().setColor(ribbon);
        SceneObject& caption = child(object, "Text");
        caption.addComponent<RectTransform>().stretch();
        localize(text(caption, Localization::translate(term), 48, kWhite), term).raycastTarget = false;
        return object;
    };
    score.m_successTitle = &title("SuccessTitle", "resultSuccess", {0.85f, 0.55f, 0.12f, 0.95f});
    score.m_failureTitle = &title("FailureTitle", "resultFailure", {0.55f, 0.16f, 0.20f, 0.95f});
    // The details view, how close to the centre every note was flown, opens from beside the title;
    // it shows with the figures.
    Button& accuracy = labelledButton(result, "AccuracyBtn", Localization::translate("resultAccuracy"),
                                      {0.5f, 0.5f}, {500.0f, 288.0f}, {0.30f, 0.36f, 0.58f, 1.0f}, [] {});
    rect(accuracy.object(), {0.5f, 0.5f}, {500.0f, 288.0f}, {200.0f, 64.0f});
    localizeLabel(accuracy, "resultAccuracy");
    accuracy.object().setActive(false);
    score.m_accuracyBtn = &accuracy;

    SceneObject& panel = child(result, "Details");
    rect(panel, {0.5f, 0.5f}, {0.0f, 40.0f}, {840.0f, 380.0f});
    panel.addComponent<Image>().setColor(kPanelSolid);
    score.m_detailsPanel = &panel;
    SceneObject& heads = child(panel, "Heads");
    heads.addComponent<RectTransform>().stretch();
    score.m_entriesHead = &heads;
    score.m_hitsText = &resultEntry(heads, panel, "Hits", "resultHits", 130.0f, score, score.m_hitsHeadText);
    score.m_comboText =
        &resultEntry(heads, panel, "Combo", "resultCombo", 66.0f, score, score.m_comboHeadText);
    score.m_completionText =
        &resultEntry(heads, panel, "Completion", "resultCompletion", 2.0f, score, score.m_completionHeadText);
    score.m_totalScoreText =
        &resultEntry(heads, panel, "TotalScore", "resultScore", -62.0f, score, score.m_totalScoreHeadText);
    // The crystals' heading is their icon.
    SceneObject& crystalHead = child(heads, "Crystal");
    rect(crystalHead, {0.5f, 0.5f}, {-386.0f, -130.0f}, {48.0f, 48.0f});
    Image& icon = crystalHead.addComponent<Image>();
    icon.sprite = CrystalIcon();
    icon.preserveAspect = true;
    score.m_crystalHead = &crystalHead;
    SceneObject& crystals = child(panel, "CrystalValue");
    rect(crystals, {0.5f, 0.5f}, {-30.0f, -130.0f}, {240.0f, 48.0f});
    score.m_crystalText = &text(crystals, "x0", 36, {0.70f, 0.95f, 1.0f, 1.0f}, TextAnchor::MiddleRight);

    SceneObject& stamp = child(panel, "Grade");
    rect(stamp, {0.5f, 0.5f}, {260.0f, 40.0f}, {210.0f, 210.0f});
    Image& stampImage = stamp.addComponent<Image>();
    stampImage.preserveAspect = true;
    score.m_levelImg = &stampImage;
    score.m_levelSprites = GradePictures();
    // Above the stamp, landing with it when the flight beat the level's best.
    SceneObject& badge = child(panel, "NewBest");
    rect(badge, {0.5f, 0.5f}, {260.0f, 160.0f}, {230.0f, 40.0f});
    badge.addComponent<Image>().setColor({0.95f, 0.72f, 0.16f, 0.95f});
    SceneObject& badgeCaption = child(badge, "Text");
    badgeCaption.addComponent<RectTransform>().stretch();
    localize(text(badgeCaption, Localization::translate("resultNewBest"), 28, kWhite), "resultNewBest")
        .raycastTarget = false;
    badge.setActive(false);
    score.m_newBestBadge = &badge;

    Button& offer = labelledButton(panel, "AdBtn", Localization::translate("resultAdOffer"), {0.5f, 0.5f},
                                   {260.0f, -135.0f}, {0.16f, 0.55f, 0.75f, 1.0f}, [] {});
    localizeLabel(offer, "resultAdOffer");
    score.m_adBtn = &offer;

    SceneObject& row = child(result, "Btns");
    rect(row, {0.5f, 0.5f}, {0.0f, -262.0f}, {840.0f, 64.0f});
    score.m_btns = &row;
    score.m_retryBtn = &labelledButton(row, "Retry", Localization::translate("retry"), {0.5f, 0.5f},
                                       {-280.0f, 0.0f}, {0.45f, 0.30f, 0.18f, 1.0f}, [] {});
    Button& next = labelledButton(row, "NextLevel", Localization::translate("nextLevel"), {0.5f, 0.5f},
                                  {0.0f, 0.0f}, {0.18f, 0.55f, 0.32f, 1.0f}, [] {});
    score.m_nextLevelBtn = &next;
    localizeLabel(*score.m_retryBtn, "retry");
    localizeLabel(next, "nextLevel");
    score.m_nextLevelBtnText = next.object().find("Label")->getComponent<Text>();
    score.m_shopBtn = &labelledButton(row, "Shop", Localization::translate("backToShop"), {0.5f, 0.5f},
                                      {280.0f, 0.0f}, {0.25f, 0.32f, 0.55f, 1.0f}, [] {});
    localizeLabel(*score.m_shopBtn, "backToShop");
    // Beside the title on the left, facing the accuracy button: the flight just flown, watched again.
    Button& watch = labelledButton(
        row, "WatchReplay", Localization::translate("watchReplay"), {0.5f, 0.5f}, {-500.0f, 550.0f},
        {0.42f, 0.26f, 0.55f, 1.0f}, [] {
            GameManager* gm = GameManager::instance;
            if (gm && !Replay::WatchRequested())
                Replay::RequestWatch({Replay::WatchRequest::Kind::LastFlight, gm->m_currentLevel.sceneIndex});
        });
    rect(watch.object(), {0.5f, 0.5f}, {-500.0f, 550.0f}, {200.0f, 64.0f});
    localizeLabel(watch, "watchReplay");
    row.addComponent<WatchReplayOffer>().button = &watch.object();
    auto reason = [&](const char* name, const std::string& value) -> Text& {
        SceneObject& object = child(result, name);
        rect(object, {0.5f, 0.5f}, {0.0f, -198.0f}, {840.0f, 34.0f});
        Text& t = text(object, value, 24, kDimText);
        object.setActive(false);
        return t;
    };
    score.m_nextLevelReasonLevel = &reason("ReasonLevel", "");
    score.m_nextLevelReasonAd =
        &localize(reason("ReasonAd", Localization::translate("resultAdReason")), "resultAdReason");
    score.m_normalTextColor = kWhite;
    score.m_disableTextColor = kDimText;

    BuildAccuracyView(result, score);

    // The revive offer stands where the figures will be.
    SceneObject& reborn = child(result, "Reborn");
    rect(reborn, {0.5f, 0.5f}, {0.0f, 30.0f}, {640.0f, 330.0f});
    reborn.addComponent<Image>().setColor(kPanelSolid);
    score.m_rebornPanel = &reborn;
    SceneObject& question = child(reborn, "Title");
    rect(question, {0.5f, 1.0f}, {0.0f, -56.0f}, {600.0f, 60.0f});
    localize(text(question, Localization::translate("rebornTitle"), 40, kGold), "rebornTitle");
    Button& revive = labelledButton(reborn, "RebornBtn", Localization::translate("reborn"), {0.5f, 0.5f},
                                    {0.0f, 10.0f}, {0.85f, 0.45f, 0.12f, 1.0f}, [] {});
    rect(revive.object(), {0.5f, 0.5f}, {0.0f, 10.0f}, {260.0f, 72.0f});
    localizeLabel(revive, "reborn");
    score.m_rebornBtn = &revive;
    score.m_rebornBtnTexts.push_back(revive.object().find("Label")->getComponent<Text>());
    SceneObject& hint = child(reborn, "VideoHint");
    // What a revive gives and what it costs, on up to two lines.
    rect(hint, {0.5f, 0.5f}, {0.0f, -60.0f}, {600.0f, 52.0f});
    localize(text(hint, Localization::translate("rebornVideoHint"), 20, kDimText), "rebornVideoHint").wrap =
        true;
    hint.addComponent<Button>();
    score.m_rebornBtnTexts.push_back(hint.getComponent<Text>());
    score.m_skipBtn = &labelledButton(reborn, "SkipBtn", Localization::translate("rebornSkip"), {0.5f, 0.5f},
                                      {0.0f, -122.0f}, {0.30f, 0.32f, 0.38f, 1.0f}, [] {});
    localizeLabel(*score.m_skipBtn, "rebornSkip");
    reborn.setActive(false);
}

namespace {

// The camera's fade covers everything it shows, this menu too: opened in a flight's first seconds,
// the menu would read dim under the fade-in. It opens on the clear view instead, as it does later.
class PauseMenuView final : public Component {
protected:
    void onEnable() override {
        Camera* camera = Camera::main(engine());
        if (CameraFader* fader = camera ? camera->object().getComponent<CameraFader>() : nullptr)
            if (fader->fading() && fader->overlayColor().a > 0.0f)
                fader->fadeIn(0.0f);
    }
};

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
    dim.setColor({0.0f, 0.0f, 0.0f, 0.5f});
    dim.raycastTarget = false;
    // An opaque card, as the prompt's: the rings and the plane behind must not show through it.
    SceneObject& panel = child(returnUi, "Panel");
    rect(panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {560.0f, 340.0f});
    Image& plate = panel.addComponent<Image>();
    Screens::MakeRounded(plate, kCard);
    plate.raycastTarget = false;
    SceneObject& title = child(panel, "Title");
    rect(title, {0.5f, 1.0f}, {0.0f, -55.0f}, {500.0f, 60.0f});
    localize(text(title, Localization::translate("paused"), 40, kGold), "paused");
    bool hasHome = returnUi.engine().hasScene("Home");
    localizeLabel(worldControl(returnUi, "Continue", Localization::translate("continue"),
                               {hasHome ? -130.0f : 0.0f, -90.0f}, {0.13f, 0.46f, 0.26f, 1.0f},
                               ButtonType::ProceedGame),
                  "continue");
    // The home control stays the menu's child "Image", where the game manager looks for it. It
    // shows only in a game that has a home screen to go back to.
    localizeLabel(worldControl(returnUi, "Image", Localization::translate("home"), {130.0f, -90.0f},
                               {0.25f, 0.32f, 0.55f, 1.0f}, ButtonType::ReturnHome),
                  "home");
    // The template made it first of the menu's children, so it would be drawn under the shade and
    // the card; put it after them, with the other controls.
    SceneObject& home = *returnUi.find("Image");
    home.transform().setParent(nullptr, false);
    home.transform().setParent(&returnUi.transform(), false);
    home.setActive(hasHome);
    // The settings, between the title and the way on.
    H_UIClick& settings = worldControl(returnUi, "Settings", Localization::translate("shopSettings"),
                                       {0.0f, 0.0f}, {0.46f, 0.28f, 0.52f, 1.0f}, ButtonType::OpenSetting);
    localizeLabel(settings, "shopSettings");
    settings.m_settingUI = SettingsPanelObject(returnUi.engine());
    returnUi.addComponent<PauseMenuView>();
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
    Screens::MakeRounded(panel.addComponent<Image>(), kCard);
    window->m_window = &panel;
    SceneObject& accent = child(panel, "Accent");
    rect(accent, {0.5f, 1.0f}, {0.0f, -24.0f}, {72.0f, 5.0f});
    Screens::MakeRounded(accent.addComponent<Image>(), kGold);
    accent.getComponent<Image>()->raycastTarget = false;
    SceneObject& message = child(panel, "Message");
    // Room for four lines above the buttons: the longest messages (a damaged save) wrap that far in
    // either language.
    rect(message, {0.5f, 1.0f}, {0.0f, -46.0f}, {560.0f, 160.0f});
    Text& prompt = text(message, "", 28, kWhite);
    prompt.wrap = true;
    prompt.raycastTarget = false;
    window->m_prompt = &prompt;
    auto button = [&](const char* name, const char* term, float x, const glm::vec4& color, auto action) {
        Button& b = labelledButton(panel, name, Localization::translate(term), {0.5f, 0.0f}, {x, 34.0f},
                                   color, std::move(action));
        localizeLabel(b, term);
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
    // Always 720 units tall: a wide phone screen adds room at the sides and never cuts the result's
    // title off at the top.
    canvas.matchWidthOrHeight = 1.0f;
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
    // The keys that press it on desktop, so that nobody reaches for the back key to pause: to the
    // button's left, its right edge a gap short of the button, growing leftwards with the words.
    SceneObject& keys = child(pause, "Keys");
    rect(keys, {0.0f, 0.5f}, {-12.0f, 0.0f}, {220.0f, 30.0f}).pivot = {1.0f, 0.5f};
    outlined(localize(text(keys, Localization::translate("pauseKeys"), 20, {1.0f, 1.0f, 1.0f, 0.9f},
                           TextAnchor::MiddleRight),
                      "pauseKeys"),
             2.0f)
        .raycastTarget = false;

    // The combo: caption with the count below it (its first child), right of centre so that the
    // next ring stays clear. Outlined, as every text over the flight: the scenes run from night to
    // snow, and a bright text on a bright sky reads no better than a dark one at night.
    SceneObject& combo = *ui.find("ComboTitle");
    rect(combo, {1.0f, 0.5f}, {-150.0f, 130.0f}, {240.0f, 40.0f});
    outlined(localize(text(combo, Localization::translate("comboTitle"), 26, kGold), "comboTitle"), 2.5f);
    SceneObject& count = ui.engine().createObject("Count", &combo.transform());
    rect(count, {0.5f, 0.5f}, {0.0f, -52.0f}, {240.0f, 70.0f});
    outlined(text(count, "x0", 54, kWhite), 3.5f);
    // A miss flashes its word where the combo stood, the combo itself gone until the next hit:
    // health is not shown, so this is how a player learns what cost the flight.
    SceneObject& miss = ui.engine().createObject("Miss", &combo.transform());
    rect(miss, {0.5f, 0.5f}, {0.0f, -40.0f}, {240.0f, 70.0f});
    Text& missText = outlined(
        localize(text(miss, Localization::translate("flightMiss"), 46, kMissRed), "flightMiss"), 3.5f);
    if (auto* counter = combo.getComponent<ScoreSystem::Combo>())
        counter->m_missText = &missText;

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
    outlined(localize(text(label, Localization::translate("invincible"), 20, kWhite), "invincible"), 2.0f);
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

    BuildResultScreen(*ui.find("ResultUI"));
    BuildPracticeResult(ui);
}

} // namespace Corvane::Velomir::Content
