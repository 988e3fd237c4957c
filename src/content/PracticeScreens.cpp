/*
 * Builds two practice screens as object trees: the settings panel on a canvas of its own, and the
 * result screen under a given UI object. This code makes only the layout and the words; it stores
 * pointers to the texts, toggles, buttons and plot in H_BookPractice and PracticeResult, which
 * work the screens through them. Both screens are left inactive, so something else must switch
 * them on. Positions count from an anchor on the parent with y upwards, so rows hung from a top
 * anchor have negative y.
 */
#include "content/PracticeScreens.h"

#include <string>

#include "content/ScreenKit.h"
#include "flow/PracticeResult.h"
#include "platform/core/Engine.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scoring/AccuracyPlot.h"
#include "shop/H_Book.h"
#include "shop/H_BookPractice.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {

const glm::vec4 kPlate{0.08f, 0.12f, 0.22f, 0.95f};
const glm::vec4 kGold{1.0f, 0.84f, 0.35f, 1.0f};
const glm::vec4 kCream{1.0f, 0.97f, 0.9f, 1.0f};
const glm::vec4 kDim{0.70f, 0.75f, 0.85f, 1.0f};
const glm::vec4 kStep{0.26f, 0.36f, 0.58f, 1.0f};
const glm::vec4 kGo{0.20f, 0.56f, 0.30f, 1.0f};
const glm::vec4 kQuiet{0.30f, 0.32f, 0.40f, 1.0f};

using Screens::Caption;
using Screens::Child;
using Screens::Place;

// A text on a panel, placed from its parent's `anchor`; localised when `term` is given.
Text& Words(SceneObject& parent, const char* name, const char* term, glm::vec2 anchor, glm::vec2 position,
            glm::vec2 size, int fontSize, const glm::vec4& color,
            TextAnchor alignment = TextAnchor::MiddleCenter) {
    SceneObject& object = Child(parent, name);
    Place(object, anchor, position, size);
    Text& text = Caption(object, fontSize, color, alignment);
    // Without a term the text stays plain, for figures or for callers, such as the titles, that
    // attach a term with arguments themselves.
    if (term)
        LocalizedText::attach(text, term);
    return text;
}

Button& WordsButton(SceneObject& parent, const char* name, const char* term, glm::vec2 position,
                    glm::vec2 size, const glm::vec4& color, int fontSize) {
    // The label starts empty because the localised text attached below fills it. The lookups rely
    // on LabelledButton giving the button an Image and a child named Label with a Text.
    Button& button = Screens::LabelledButton(parent, name, "", {0.5f, 0.5f}, position, size, color, fontSize);
    Screens::MakeRounded(*button.object().getComponent<Image>(), color);
    LocalizedText::attach(*button.object().find("Label")->getComponent<Text>(), term);
    return button;
}

Button& StepButton(SceneObject& parent, const char* name, glm::vec2 position, const char* sign) {
    SceneObject& object = Child(parent, name);
    Place(object, {0.5f, 1.0f}, position, {56.0f, 56.0f});
    Image& back = object.addComponent<Image>();
    back.sprite = Texture::softCircle(96, 0.92f);
    back.setColor(kStep);
    Button& button = object.addComponent<Button>();
    SceneObject& caption = Child(object, "Label");
    caption.addComponent<RectTransform>().stretch();
    Caption(caption, 34, kCream, TextAnchor::MiddleCenter).setText(sign);
    return button;
}

} // namespace

SceneObject& BuildPracticePanel(Engine& engine, H_Book& book) {
    SceneObject& canvasObject = Screens::OverlayCanvas(engine, "PracticeCanvas", 15);
    // Always 720 units tall: a wide phone screen only adds room at the sides.
    canvasObject.getComponent<Canvas>()->matchWidthOrHeight = 1.0f;

    SceneObject& root = Child(canvasObject, "PracticePanel");
    root.addComponent<RectTransform>().stretch();
    auto& practice = root.addComponent<H_BookPractice>();
    practice.book = &book;

    // The backdrop dims the room and closes the panel when tapped beside it.
    SceneObject& backdrop = Child(root, "Backdrop");
    // The negative margin takes the dimming beyond the canvas edges. The backdrop is made before
    // MainPanel, so the panel lies over it.
    backdrop.addComponent<RectTransform>().stretch(-600.0f);
    backdrop.addComponent<Image>().setColor({0.0f, 0.0f, 0.0f, 0.5f});
    Button& close = backdrop.addComponent<Button>();
    // Without this the whole dimmed area would change shade as the button changes state.
    close.tintByState = false;
    practice.m_backdrop = &close;

    // The panel takes its own taps, so a tap between its controls does not close it.
    SceneObject& panel = Child(root, "MainPanel");
    Place(panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {780.0f, 500.0f});
    Screens::MakeRounded(panel.addComponent<Image>(), kPlate);

    practice.m_title = &LocalizedText::attach(
        Words(panel, "Title", nullptr, {0.5f, 1.0f}, {0.0f, -52.0f}, {700.0f, 60.0f}, 40, kGold),
        "practiceTitle", {"1"});

    constexpr float kHeadX = -250.0f;
    constexpr float kHeadWidth = 220.0f;
    auto heading = [&](const char* name, const char* term, float y) {
        Words(panel, name, term, {0.5f, 1.0f}, {kHeadX, y}, {kHeadWidth, 56.0f}, 30, kGold,
              TextAnchor::MiddleLeft);
    };

    // The pace: one of three.
    heading("SpeedHead", "practiceSpeed", -140.0f);
    SceneObject& speeds = Child(panel, "Speeds");
    // Only the group lives on this object; the toggles are children of the panel and join through
    // the pointer passed below, which makes the three exclude one another.
    auto& group = speeds.addComponent<ToggleGroup>();
    const float speedX[] = {-30.0f, 130.0f, 290.0f};
    // The count of three has to fit k_speeds, m_speedToggles and speedX. The options are 150 wide
    // and 160 apart, which leaves 10 between them.
    for (int i = 0; i < 3; ++i) {
        std::string name = "Speed" + PracticeSettings::SpeedText(PracticeSettings::k_speeds[i]);
        // Drops the last character for the object name only: a text like 75% would give Speed75,
        // while the label keeps the full text.
        name.pop_back();
        practice.m_speedToggles[i] =
            &Screens::CheckOption(panel, name.c_str(), {speedX[i], -140.0f}, 150.0f, nullptr,
                                  PracticeSettings::SpeedText(PracticeSettings::k_speeds[i]), &group);
    }

    // Where in the song: earlier, the point, later.
    heading("FromHead", "practiceFrom", -230.0f);
    // The buttons sit at -70 and 330 with the value centred between them at 130. They are 56 wide
    // and the text 320, so the text reaches from -30 to 290 and leaves 12 free on each side.
    practice.m_earlierBtn = &StepButton(panel, "Earlier", {-70.0f, -230.0f}, "-");
    practice.m_laterBtn = &StepButton(panel, "Later", {330.0f, -230.0f}, "+");
    Text& from =
        Words(panel, "FromValue", nullptr, {0.5f, 1.0f}, {130.0f, -230.0f}, {320.0f, 56.0f}, 30, kCream);
    LocalizedText::attach(from, "practiceFromStart", {"0:00"});
    practice.m_fromText = &from;

    // Health: whether a miss costs it (and a flight can fail).
    heading("HealthHead", "practiceHealth", -320.0f);
    // Centred at 130 and 470 wide, it spans -105 to 365, the same as the three speed options
    // together. It gets no group, so it switches independently.
    practice.m_healthLossToggle = &Screens::CheckOption(panel, "HealthLoss", {130.0f, -320.0f}, 470.0f,
                                                        "practiceHealthLoss", "", nullptr);

    practice.m_closeBtn =
        &WordsButton(panel, "Close", "practiceClose", {-150.0f, -190.0f}, {240.0f, 64.0f}, kQuiet, 30);
    practice.m_startBtn =
        &WordsButton(panel, "Start", "practiceStart", {150.0f, -190.0f}, {240.0f, 64.0f}, kGo, 30);

    // Switched off only after the controls are wired. H_BookPractice sits on this same root, so it
    // is inactive along with the panel.
    root.setActive(false);
    return root;
}

void BuildPracticeResult(SceneObject& ui) {
    SceneObject& result = Child(ui, "PracticeResultUI");
    Place(result, {0.5f, 0.5f}, {0.0f, 0.0f}, {1280.0f, 720.0f});
    auto& screen = result.addComponent<PracticeResult>();

    // The world behind is hidden: the figures must read over any sky and any ring.
    SceneObject& backdrop = Child(result, "Background");
    // The screen is a fixed 1280 by 720, so the backdrop reaches 600 past it on each side to cover
    // wider displays.
    backdrop.addComponent<RectTransform>().stretch(-600.0f);
    Image& back = backdrop.addComponent<Image>();
    back.sprite = Texture::verticalGradient({0.08f, 0.18f, 0.24f, 1.0f}, {0.16f, 0.26f, 0.36f, 1.0f});

    SceneObject& ribbon = Child(result, "Title");
    Place(ribbon, {0.5f, 0.5f}, {0.0f, 288.0f}, {620.0f, 86.0f});
    ribbon.addComponent<Image>().setColor({0.16f, 0.52f, 0.56f, 0.95f});
    SceneObject& titleText = Child(ribbon, "Text");
    titleText.addComponent<RectTransform>().stretch();
    screen.m_title = &LocalizedText::attach(Caption(titleText, 44, kCream, TextAnchor::MiddleCenter),
                                            "practiceTitle", {"1"});

    screen.m_settingText = &LocalizedText::attach(
        Words(result, "Setting", nullptr, {0.5f, 0.5f}, {0.0f, 212.0f}, {840.0f, 40.0f}, 28, kGold),
        "practiceResultFromStart", {"100%"});
    screen.m_failedText = &LocalizedText::attach(
        Words(result, "Health", nullptr, {0.5f, 0.5f}, {0.0f, 172.0f}, {840.0f, 34.0f}, 24, kDim),
        "practiceNoHealthLoss");

    // The counts on the left, the accuracy plot over the song on the right.
    SceneObject& panel = Child(result, "Details");
    Place(panel, {0.5f, 0.5f}, {-420.0f, -14.0f}, {360.0f, 320.0f});
    Screens::MakeRounded(panel.addComponent<Image>(), {0.09f, 0.13f, 0.24f, 0.97f});
    struct Row {
        const char* name;
        const char* term;
        // A pointer to member says which PracticeResult field a row fills, so one loop builds and
        // wires all five. A further figure needs a field, a line in the table and room in the
        // panel.
        Ref<Text> PracticeResult::*value;
    };
    const Row rows[] = {{"Hits", "resultHits", &PracticeResult::m_hitsText},
                        {"Misses", "practiceMisses", &PracticeResult::m_missesText},
                        {"LongNotes", "practiceLongNotes", &PracticeResult::m_longText},
                        {"Combo", "resultCombo", &PracticeResult::m_comboText},
                        {"Accuracy", "practiceAccuracy", &PracticeResult::m_accuracyText}};
    // Rows start at -26 and step down by 54, so the fifth is at -242 and, being 48 high, ends at
    // -266, inside the panel's 320.
    float y = -26.0f;
    for (const Row& row : rows) {
        Words(panel, (std::string(row.name) + "Head").c_str(), row.term, {0.5f, 1.0f}, {-62.0f, y},
              {200.0f, 48.0f}, 28, kCream, TextAnchor::MiddleLeft);
        screen.*row.value = &Words(panel, (std::string(row.name) + "Value").c_str(), nullptr, {0.5f, 1.0f},
                                   {95.0f, y}, {130.0f, 48.0f}, 32, kGold, TextAnchor::MiddleRight);
        y -= 54.0f;
    }

    SceneObject& plotFrame = Child(result, "Plot");
    // Details spans -600 to -240 and this frame -180 to 600, so the pair is centred on the screen
    // with 60 between them.
    Place(plotFrame, {0.5f, 0.5f}, {210.0f, -14.0f}, {780.0f, 320.0f});
    Screens::MakeRounded(plotFrame.addComponent<Image>(), {0.09f, 0.13f, 0.24f, 0.97f});
    SceneObject& plot = Child(plotFrame, "Accuracy");
    Place(plot, {0.5f, 0.5f}, {0.0f, 0.0f}, {750.0f, 296.0f});
    screen.m_plot = &ScoreSystem::AccuracyPlot::Create(plot);

    SceneObject& buttons = Child(result, "Btns");
    Place(buttons, {0.5f, 0.5f}, {0.0f, -262.0f}, {840.0f, 64.0f});
    screen.m_againBtn =
        &WordsButton(buttons, "Again", "practiceAgain", {-170.0f, 0.0f}, {300.0f, 64.0f}, kGo, 30);
    screen.m_backBtn =
        &WordsButton(buttons, "BackToBook", "practiceBackToBook", {170.0f, 0.0f}, {300.0f, 64.0f}, kStep, 30);

    // The screen is not returned, so callers have to reach it through ui, where it waits as an
    // inactive child.
    result.setActive(false);
}

} // namespace Corvane::Velomir::Content
