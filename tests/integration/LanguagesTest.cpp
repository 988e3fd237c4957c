// Both languages, everywhere: every term the game asks for is in both tables, every text fits its box
// in Chinese and in English on a 1280x720 screen and on a phone's 2340x1080 one, and a change of
// language on the settings panel re-renders every text on screen at once.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/GameSession.h"
#include "content/SettingsPanel.h"
#include "flow/GameManager.h"
#include "flow/LoadingController.h"
#include "flow/PracticeResult.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "scoring/ScoreSystem.h"
#include "settings/AudioCalibration.h"
#include "settings/Setting.h"
#include "shop/H_BookPractice.h"
#include "support/EngineTest.h"
#include "support/Taps.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;

const char* const kLanguages[] = {"en-US", "zh"};

// Every prompt the game opens, with the arguments it fills in.
struct PromptCase {
    // The terms are each formatted with the same arguments and joined without a separator into one
    // message, so a prompt of two terms is measured at its full length.
    std::vector<const char*> terms;
    std::vector<std::string> arguments;
};
const PromptCase kPrompts[] = {
    {{"exitGame"}, {}},
    {{"firstEnterPrompt"}, {}},
    {{"coinAdPrompt"}, {}},
    {{"getRewardPrompt"}, {"100"}},
    {{"ResultDoubleAdPrompt"}, {}},
    {{"NormalAdPrompt"}, {}},
    {{"MountAdPrompt", "NormalAdPrompt"}, {}},
    {{"songUnavailablePrompt"}, {}},
    {{"levelLockedPrompt"}, {}},
    {{"progressRestored"}, {"2026-12-25 11:43"}},
    {{"progressReset"}, {}},
};

// Names are put in front while climbing to the root, so a label in a button reads
// "Root/Button/Label". It serves to tell texts apart in failure messages.
std::string PathOf(const SceneObject& object) {
    std::string path = object.name();
    for (const SceneObject* o = object.parent(); o; o = o->parent())
        path = o->name() + "/" + path;
    return path;
}

// Not scaled away: a text under a hidden (scale 0) button is not on the screen.
bool OnScreen(const SceneObject& object) {
    // The scale of every ancestor counts, since a label at scale 1 under a button at scale 0 is
    // invisible as well. The limit of 0.01 instead of 0 also catches a button that has all but
    // finished shrinking.
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o->transform().localScale().x < 0.01f)
            return false;
    return true;
}

// Runs one game at a time over a data folder that lasts for the whole test, so what one start
// saves the next one reads. A test that needs a game calls start first: the helpers work on its
// engine and name their failures by the language and screen size it noted.
class Languages : public ::testing::Test {
protected:
    // The language is static state that outlives the game, so it is set back for whichever test
    // runs next in this process.
    void TearDown() override {
        game.reset();
        Localization::setLanguage("en-US");
    }

    // The running game is destroyed before its successor is built, so that two never work on the
    // same data folder. An empty language passes no choice on, which leaves it to the game and its
    // saved preference.
    void start(const char* language, int width, int height) {
        game.reset();
        App::SessionOptions options;
        options.presentation = App::Presentation::Offscreen;
        options.dataDir = data.path().string();
        options.language = language;
        options.frameWidth = width;
        options.frameHeight = height;
        game = std::make_unique<App::GameSession>(options);
        game->Boot();
        where = std::string(language) + " " + std::to_string(width) + "x" + std::to_string(height);
    }

    // Valid only after start, and a reference kept from before another start dangles, because the
    // engine belongs to the game that was replaced.
    Engine& engine() { return game->engine(); }

    void enterShop() {
        GameManager& gm = *GameManager::instance;
        gm.loadingController->LoadShopScene([] {});
        // The scene loads over several frames, so frames are run until the state changes. The cap
        // of 240 turns a load that never ends into a failure instead of a hang.
        for (int i = 0; i < 240 && gm.state != GameManager::GameState::InShop; ++i)
            game->Frame();
        ASSERT_EQ(gm.state, GameManager::GameState::InShop);
        // Lets the shop settle before a test measures or taps it.
        engine().runFor(1.0);
    }

    // Draws the frame, then checks every text on it against its rectangle: nothing wider or taller
    // than its box, no character missing from the fonts.
    void expectTextsFit(const std::string& screen) {
        // Sizes and missing characters are read after a draw, so that they belong to the texts as
        // they are now and not to an earlier frame.
        engine().subsystem<RenderSystem>()->renderNow();
        int checked = 0;
        for (Text* text : engine().findObjectsOfType<Text>()) {
            // Texts that are empty, disabled or without a rectangle have nothing to measure, and
            // they do not count as checked.
            auto* rect = text->object().getComponent<RectTransform>();
            if (!rect || text->text().empty() || !text->isActiveAndEnabled())
                continue;
            ++checked;
            glm::vec2 box = rect->size();
            glm::vec2 size = text->textSize();
            const std::string label =
                where + " " + screen + ": " + PathOf(text->object()) + " \"" + text->text() + "\"";
            // One unit of slack absorbs rounding: in a box 200 wide a text of 201 passes and one
            // of 201.5 fails.
            EXPECT_LE(size.x, box.x + 1.0f) << label << " is wider than its box";
            EXPECT_LE(size.y, box.y + 1.0f) << label << " is taller than its box";
            EXPECT_EQ(text->missingGlyphs(), 0) << label;
            // A text on the screen itself keeps its whole box inside the frame.
            Canvas* canvas = rect->canvas();
            // A world-space text moves with the scene and has no fixed place in the frame, so it
            // is held to its box alone. The same goes for a text that is scaled away.
            if (canvas && canvas->renderMode != CanvasMode::WorldSpace && OnScreen(text->object())) {
                auto corners = rect->worldCorners();
                glm::vec2 frame(engine().subsystem<UiSystem>()->frameSize());
                // Corners 0 and 2 lie diagonally opposite, so between them they give the smallest
                // and largest x and y of an upright box.
                for (const glm::vec3& corner : {corners[0], corners[2]}) {
                    EXPECT_GE(corner.x, -1.0f) << label << " leaves the screen";
                    EXPECT_GE(corner.y, -1.0f) << label << " leaves the screen";
                    EXPECT_LE(corner.x, frame.x + 1.0f) << label << " leaves the screen";
                    EXPECT_LE(corner.y, frame.y + 1.0f) << label << " leaves the screen";
                }
            }
        }
        // A screen that failed to open would have no texts and so no failures; this makes it fail.
        EXPECT_GT(checked, 0) << where << " " << screen;
    }

    void keepPicture(const std::string& name) {
        // Pictures are for looking at, not for comparing: without the environment variable nothing
        // is written and the test runs the same.
        if (const char* folder = std::getenv("VELOMIR_TEST_PICTURES"))
            game->SaveScreenshot(std::string(folder) + "/" + name + ".png");
    }

    // The audio calibration over the panel, while the player taps and with an offset proposed
    // (space pressed on each beat of its loop).
    void expectCalibrationFits(const char* language, int width) {
        setting().m_calibrateBtn->click();
        Settings::AudioCalibration& calibration = *setting().m_calibration;
        ASSERT_TRUE(calibration.object().activeInHierarchy()) << where;
        engine().runFor(0.5);
        expectTextsFit("calibration");
        keepPicture("calibration-" + std::string(language) + "-" + std::to_string(width));
        auto& input = *engine().subsystem<InputSystem>();
        const double beat = calibration.beatSeconds();
        // The place within the current beat, taken from the loop's own playing time, so the taps
        // follow the sound and not the frame count.
        double previous = std::fmod(calibration.m_source->time(), beat);
        // Ends as soon as enough taps have been taken in for a proposal. The cap of 3000 frames
        // leads to the assertion below if that never happens.
        for (int frames = 0;
             calibration.phase() == Settings::AudioCalibration::Phase::Tapping && frames < 3000; ++frames) {
            engine().frame();
            const double phase = std::fmod(calibration.m_source->time(), beat);
            // The phase grows within a beat and drops when a new one begins. With a beat of 0.5 s,
            // times of 0.49 and 0.51 give phases of 0.49 and 0.01, so the second frame taps.
            if (phase < previous) {
                input.injectKey(Key::Space, true);
                // A frame runs between press and release so that the game sees the key go down;
                // both in the same frame could cancel out.
                engine().frame();
                input.injectKey(Key::Space, false);
            }
            previous = phase;
        }
        ASSERT_EQ(calibration.phase(), Settings::AudioCalibration::Phase::Proposed) << where;
        engine().runFor(0.2);
        expectTextsFit("calibration result");
        keepPicture("calibration-result-" + std::string(language) + "-" + std::to_string(width));
        // The proposal is dropped, not accepted, and the calibration is closed before the caller
        // goes on with the panel under it.
        calibration.Cancel();
        engine().runFor(0.2);
    }

    // Reaches the panel while it is hidden too, which the tests need when they check that it has
    // closed. It is looked up on each call, so it stays right after another start.
    SceneObject& panel() { return *Content::SettingsPanelObject(engine()); }
    Settings::Setting& setting() { return *panel().getComponent<Settings::Setting>(); }

    // Declared before the game and therefore destroyed after it, so the folder outlasts whatever
    // the game still has open in it.
    Testing::TempDir data;
    std::unique_ptr<App::GameSession> game;
    std::string where;
};

TEST_F(Languages, BothTablesHoldTheSameTermsAndEveryTermTheCodeNames) {
    // No game is started here, so the resource folder is set by hand to the source tree's assets.
    Resources::setRoots({VELOMIR_SOURCE_ASSETS});
    std::vector<std::string> english = Localization::terms("en-US");
    std::vector<std::string> chinese = Localization::terms("zh");
    ASSERT_FALSE(english.empty());
    // The lists are compared element by element, so the order in which the terms are returned has
    // to agree as well.
    EXPECT_EQ(english, chinese);
    for (const std::string& term : english) {
        Localization::setLanguage("en-US");
        std::string en = Localization::translate(term);
        Localization::setLanguage("zh");
        std::string zh = Localization::translate(term);
        EXPECT_FALSE(en.empty()) << term;
        EXPECT_FALSE(zh.empty()) << term;
        // The placeholders of a term are the same in both languages.
        std::regex placeholder(R"(\{\d+\})");
        // A multiset ignores the order but keeps the count: "{0} of {1}" matches a translation
        // that puts {1} first, while a text with {0} twice does not match one that has it once.
        auto placeholders = [&](const std::string& text) {
            std::multiset<std::string> found;
            for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
                 it != std::sregex_iterator(); ++it)
                found.insert(it->str());
            return found;
        };
        EXPECT_EQ(placeholders(en), placeholders(zh)) << term;
    }

    // The terms the source asks for by name.
    std::regex call(R"rx((?:translate|format|attach)\((?:[^;()]*,\s*)?"([A-Za-z][A-Za-z0-9_]*)")rx");
    // The pattern takes a literal first argument or one after simpler arguments, so attach(label,
    // "loading") yields loading. A term held in a variable is not found this way; the test of the
    // screens covers those it meets through requestedTerms.
    std::set<std::string> named;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(VELOMIR_SOURCE_ASSETS).parent_path() / "src")) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")
            continue;
        // The platform layer is left out, so the names gathered are those of the game's own code.
        // The whole path is searched, so a checkout below a folder called "platform" would skip
        // every file, and the count below would then fail.
        if (entry.path().string().find("/platform/") != std::string::npos)
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string source = text.str();
        for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator();
             ++it)
            named.insert((*it)[1].str());
    }
    // Shows that the pattern and the folder still match the source; with no names found the loop
    // after it would check nothing.
    EXPECT_GT(named.size(), 15u);
    for (const std::string& term : named)
        for (const char* code : kLanguages)
            EXPECT_TRUE(Localization::hasTerm(code, term)) << term << " is missing from " << code;
}

TEST_F(Languages, EveryTextFitsItsBoxInBothLanguagesOnBothScreens) {
    const glm::ivec2 screens[] = {{1280, 720}, {2340, 1080}};
    for (glm::ivec2 screen : screens)
        for (const char* language : kLanguages) {
            // Each pairing of screen and language gets a new game, and the steps below then lead
            // that one game from the shop to the result. Each step closes what it opened, because
            // expectTextsFit measures every active text and a leftover panel would be counted with
            // the next screen.
            start(language, screen.x, screen.y);
            ASSERT_EQ(Localization::language(), language);
            GameManager& gm = *GameManager::instance;

            enterShop();
            expectTextsFit("shop");
            Testing::Tap(engine(), *engine().find("ShopRoom/WorldButtons/Settings"));
            engine().runFor(1.0);
            ASSERT_TRUE(panel().activeSelf()) << where;
            expectTextsFit("settings");
            // The stick greys the tilt options; nothing moves or grows.
            setting().m_joystick->setIsOn(true);
            expectTextsFit("settings, stick");
            keepPicture("settings-" + std::string(language) + "-" + std::to_string(screen.x));
            // Tilt is chosen again so that the steering mode saved for the rest of the walk is not
            // the stick.
            setting().m_gyro->setIsOn(true);
            expectCalibrationFits(language, screen.x);
            setting().HidePanel();
            engine().runFor(1.0);

            // The book's practice panel, with its longest point.
            Testing::Tap(engine(), *engine().find("ShopRoom/WorldButtons/Practice"));
            engine().runFor(0.6);
            auto* practice = engine().findObjectOfType<H_BookPractice>();
            ASSERT_NE(practice, nullptr) << where;
            expectTextsFit("practice panel");
            // By the label below, 22 steps lead to 1:50, which is 110 s or 5 s a step from the
            // start of the song. The same number of steps back restores the panel before it
            // closes.
            practice->StepFrom(+22);
            expectTextsFit("practice panel, from 1:50");
            keepPicture("practice-" + std::string(language) + "-" + std::to_string(screen.x));
            practice->StepFrom(-22);
            practice->Close();
            engine().runFor(0.5);

            for (const PromptCase& prompt : kPrompts) {
                std::string message;
                for (const char* term : prompt.terms)
                    message += Localization::format(term, prompt.arguments);
                // No callbacks are needed, as the window is only measured and then dismissed with
                // the back key.
                gm.OpenWindow(message, nullptr, nullptr, true, true);
                engine().runFor(0.6);
                expectTextsFit(std::string("prompt ") + prompt.terms.front());
                Testing::PressBack(engine());
                // The window gets time to close, so that the next prompt is not measured together
                // with this one.
                engine().runFor(0.5);
            }

            ASSERT_TRUE(game->StartLevel(0));
            // The level begins over several frames, like the shop, and the checks of the flight
            // need the playing state.
            for (int i = 0; i < 600 && gm.state != GameManager::GameState::Playing; ++i)
                game->Frame();
            ASSERT_EQ(gm.state, GameManager::GameState::Playing) << where;
            engine().runFor(2.0);
            expectTextsFit("flight");
            // A click during the flight pauses it. The same call is made again once the panels
            // over the pause menu are closed.
            gm.HandleClick();
            engine().runFor(0.5);
            ASSERT_TRUE(gm.isPaused);
            expectTextsFit("pause menu");
            keepPicture("pause-" + std::string(language) + "-" + std::to_string(screen.x));
            // The panel opens over the frozen game too, and its animations run on real time.
            Testing::Tap(engine(), *gm.m_ReturnUI->find("Settings"));
            engine().runFor(0.6);
            ASSERT_TRUE(panel().activeSelf()) << where;
            // Full scale after 0.6 s means the opening animation finished although the game's own
            // time stands still.
            EXPECT_FLOAT_EQ(setting().mainPanel->transform().localScale().x, 1.0f);
            expectTextsFit("settings over the pause menu");
            // The calibration's loop runs while the game is frozen.
            setting().m_calibrateBtn->click();
            engine().runFor(1.0);
            // Out of 1.0 s run, 0.8 s must have been played, which leaves 0.2 s for the loop to
            // start. A source frozen with the game would stay near 0.
            EXPECT_GT(setting().m_calibration->m_source->time(), 0.8) << where;
            setting().m_calibration->Cancel();
            setting().HidePanel();
            engine().runFor(0.5);
            EXPECT_FALSE(panel().activeSelf());
            // Closing the settings has to lead back to the pause menu, not into the flight.
            EXPECT_TRUE(gm.isPaused);
            gm.HandleClick();

            // A practice's result with large figures, failed and without health loss.
            for (bool success : {false, true}) {
                // The record is filled in by hand, with wide digits in every place, so that long
                // figures are measured without flying a practice.
                PracticeRecord record;
                record.singleNotes = 888;
                record.longNotes = 88;
                gm.m_practiceResult->Show(PracticeSettings{0.75f, 105.0f, false}, record, success, 888, 9);
                expectTextsFit(success ? "practice result" : "failed practice result");
            }
            // Hidden before the level's result is shown, so that its texts are not measured along
            // with that screen.
            gm.m_practiceResult->object().setActive(false);

            // The result, as the game manager shows it at a level's end, and the revive offer.
            engine().time().timeScale = 0.0f;
            // The state of a finished level is put together by hand, since no flight is flown to
            // its end here. The flight's display goes first, or its texts would be counted with
            // the result.
            gm.HideFlyerUI();
            gm.isPaused = true;
            gm.state = GameManager::GameState::InTransition;
            ScoreSystem::ScoreSystem& score = *gm.m_scoreSystem;
            // The totals are replaced before the result is displayed, so that it does not mix
            // these figures with those of the flight just broken off.
            score.MaxHits = 120;
            score.LongNodeMaxAddition = 0;
            score.object().setActive(true);
            score.DisplayResult(100, 80, 0, true);
            // Long enough for the result to finish building up, so that the final texts are
            // measured and not those of a half-shown screen.
            engine().runFor(6.0);
            expectTextsFit("result");
            keepPicture("result-" + std::string(language) + "-" + std::to_string(screen.x));
            // The offer is switched on directly, without a crash to cause it, and is measured
            // together with the result that is still showing.
            score.m_rebornPanel->setActive(true);
            expectTextsFit("revive offer");
        }
    // Nothing the screens asked for was missing from either table.
    for (const std::string& term : Localization::requestedTerms())
        for (const char* code : kLanguages)
            EXPECT_TRUE(Localization::hasTerm(code, term)) << term << " is missing from " << code;
}

TEST_F(Languages, ChoosingChineseOnThePanelRerendersTheWholeScreenAndTheNextStartKeepsIt) {
    start("", 1280, 720);
    // With no option given, the language after the start is the game's choice; English is forced
    // so that the switch to Chinese is a real change.
    Localization::setLanguage("en-US");
    enterShop();
    Testing::Tap(engine(), *engine().find("ShopRoom/WorldButtons/Settings"));
    engine().runFor(1.0);
    ASSERT_TRUE(panel().activeSelf());
    keepPicture("language-before");

    UiSystem& ui = *engine().subsystem<UiSystem>();
    // The corners are brought up to date before they are used. The middle of two opposite ones is
    // the centre: (100, 200) and (300, 240) give a tap at (200, 220).
    ui.layout();
    auto corners = setting().m_chinese->object().getComponent<RectTransform>()->worldCorners();
    // A tap at a point on the screen, not a call to setIsOn, so the way from the input through the
    // toggle to the language is tested too.
    Testing::TapAt(engine(), glm::vec2((corners[0] + corners[2]) * 0.5f));
    EXPECT_EQ(Localization::language(), "zh");
    // The saved choice is what the second start below depends on.
    EXPECT_EQ(engine().preferences().getString("language"), "zh");
    // At once: in the same frame every localised text on screen reads Chinese.
    std::vector<LocalizedText*> texts = engine().findObjectsOfType<LocalizedText>();
    ASSERT_GT(texts.size(), 15u);
    for (LocalizedText* localized : texts) {
        // A text without a term is not taken from the tables and has nothing to compare.
        if (localized->term().empty())
            continue;
        // The expected text is built anew from the stored term and arguments in the current
        // language, so a text that missed the change still shows English and fails.
        EXPECT_EQ(localized->object().getComponent<Text>()->text(),
                  Localization::format(localized->term(), localized->arguments()))
            << PathOf(localized->object());
    }
    // A fixed string, because the comparison above takes both sides from the same table and could
    // not tell if that table held the wrong language.
    EXPECT_EQ(engine().find("ShopRoom/WorldButtons/Settings/Label")->getComponent<Text>()->text(), "设置");
    // So does the loading caption, kept for the whole game, the next time it shows.
    SceneObject& loading = *GameManager::instance->loadingController->simpleLoadingObject;
    // The caption was hidden during the switch, so this shows that it catches up on being
    // activated, without a frame in between.
    loading.setActive(true);
    EXPECT_EQ(loading.find("Caption")->getComponent<Text>()->text(), Localization::translate("loading"));
    loading.setActive(false);
    keepPicture("language-after");

    // The next start is in Chinese with no option given.
    Localization::setLanguage("en-US");
    // The language was set back to English just before, so Chinese can come only from the
    // preference saved in the data folder that both games share.
    start("", 1280, 720);
    EXPECT_EQ(Localization::language(), "zh");
    enterShop();
    EXPECT_EQ(engine().find("ShopRoom/WorldButtons/Confirm/Label")->getComponent<Text>()->text(), "起飞！");
    keepPicture("language-next-start");
}

TEST_F(Languages, TheHomeScreenSwitchesItsTextsAndItsLogoWhenChineseIsChosenOnThePanel) {
    start("en-US", 1280, 720);
    GameManager& gm = *GameManager::instance;
    // Loading the home screen is a task that advances with the frames, so it has to be started and
    // then given time to finish.
    gm.startTask(gm.loadingController->LoadHomeScene(false, [] {}));
    engine().runFor(4.0);
    ASSERT_EQ(engine().activeSceneName(), "Home");
    SceneObject& plate = *engine().find("Main Camera/Settings");
    // The object is looked up on every call, so the same path can be read before and after the
    // switch.
    auto label = [&](const char* path) { return engine().find(path)->getComponent<Text>()->text(); };
    EXPECT_EQ(label("Main Camera/Settings/Label"), "Settings");
    EXPECT_TRUE(engine().find("UICanvas/Logo_en") != nullptr);
    keepPicture("home-en-US");

    Testing::Tap(engine(), plate);
    engine().runFor(0.6);
    ASSERT_TRUE(panel().activeSelf());
    UiSystem& ui = *engine().subsystem<UiSystem>();
    ui.layout();
    auto corners = setting().m_chinese->object().getComponent<RectTransform>()->worldCorners();
    Testing::TapAt(engine(), glm::vec2((corners[0] + corners[2]) * 0.5f));
    EXPECT_EQ(engine().preferences().getString("language"), "zh");
    // The panel is closed before the checks, so that expectTextsFit measures the home screen
    // without it.
    setting().HidePanel();
    engine().runFor(0.5);
    // Texts and artwork alike: the Chinese logo shows, the English one hides.
    EXPECT_EQ(label("Main Camera/Settings/Label"), "设置");
    EXPECT_EQ(label("UICanvas/Exit/Label"), "退出");
    // Whether find returns an object stands here for whether the logo is shown: the hidden one is
    // expected to give null.
    EXPECT_TRUE(engine().find("UICanvas/Logo_zh") != nullptr);
    EXPECT_TRUE(engine().find("UICanvas/Logo_en") == nullptr);
    expectTextsFit("home");
    keepPicture("home-zh");
}

} // namespace
} // namespace Corvane::Velomir
