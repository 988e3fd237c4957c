// Boot, the intro, the home screen and the loads between the screens, on the real scenes headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/StartScreens.h"
#include "flow/Feiji_guochang.h"
#include "flow/GameFixture.h"
#include "flow/IntroManager.h"
#include "flow/LoadingController.h"
#include "flow/SkipScene.h"
#include "flow/StartGame.h"
#include "notes/H_NoteManager.h"
#include "platform/input/InputSystem.h"
#include "platform/services/Localization.h"
#include "scoring/ScoreSystem.h"
#include "shop/PromptWindow.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;

// Reaches the concrete window behind the manager's pointer, so that tests can read its text and
// buttons. A PromptWindow must be installed when this is called.
PromptWindow& Prompt(GameManager& gm) {
    auto* window = dynamic_cast<PromptWindow*>(gm.m_promptWindow.get());
    EXPECT_NE(window, nullptr);
    return *window;
}

// Works on the real scenes with an input subsystem added. Most tests either boot through the logo
// card with bootFromLogo(), where the stored preferences and start options decide whether the
// intro plays, or use the base fixture's boot() when the start itself is not under test.
class StartScreensTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine.addSubsystem<InputSystem>();
        // Start options are set by a free function and not held by the engine, so a forced intro
        // from one test would carry into the next unless they are reset here and in TearDown.
        Content::SetStartOptions({});
        // The shop rooms come with the shop; where they are not built yet an empty room stands in,
        // so the way there can be followed.
        for (const char* shop : {"Shop", "Shop_rian"})
            if (!engine.hasScene(shop))
                engine.registerScene(shop, [](Engine&) {});
    }
    void TearDown() override {
        GameTest::TearDown();
        Content::SetStartOptions({});
    }

    // Runs frames, noting each scene as it becomes the active one.
    void runNoting(double seconds, std::vector<std::string>& scenes) {
        // Measured in unscaled time, so a change of the game's time scale does not alter how long
        // this runs.
        double end = engine.time().unscaledTime + seconds;
        while (engine.time().unscaledTime < end) {
            engine.frame();
            // Looks once after each frame and adds a name just when it differs from the last one,
            // so a scene that stays for many frames appears once. With an empty list the first
            // frame's scene is always noted.
            if (scenes.empty() || scenes.back() != engine.activeSceneName())
                scenes.push_back(engine.activeSceneName());
        }
    }
    // A room that takes ten steps to build.
    static SceneBuild SlowRoom(Engine& engine) {
        // Each yield hands control back after one part, which lets the scene become active while
        // parts of it are still to come.
        for (int i = 0; i < 10; ++i) {
            engine.createObject("RoomPart");
            co_yield SceneStep{};
        }
    }
    // Compares names only, so for a scene built in steps this can be true before the room is
    // complete.
    bool runUntilScene(const std::string& scene, double seconds) {
        return runUntil([&] { return engine.activeSceneName() == scene; }, seconds);
    }
    // Boots from the first scene and waits for the game manager (the logo card's 4 seconds).
    GameManager& bootFromLogo() {
        engine.loadSceneNow(Content::kBootScene);
        // Five seconds leave one to spare after the four-second logo card.
        EXPECT_TRUE(runUntil([] { return GameManager::instance != nullptr; }, 5.0));
        // Its components start in the next frame.
        engine.frame();
        return *GameManager::instance;
    }
    // A skip, and the frames until the next scene is up and running its time.
    void skipToNextScene() {
        IntroManager& intro = *GameManager::instance->m_introManager;
        // A skip runs the pending intro step, so there has to be one. Just after a scene change
        // the name can still be empty.
        ASSERT_TRUE(runUntil([&] { return !intro.m_currentInvokeMethod.empty(); }, 1.0));
        std::string from = engine.activeSceneName();
        intro.SkipCurrentIntro();
        // A new scene name alone is not enough: the next skip needs that scene's own step to be
        // pending. Home is accepted by name, as it is the end of the intro. A failed ASSERT leaves
        // just this helper, so callers check the active scene themselves afterwards.
        ASSERT_TRUE(runUntil(
            [&] {
                return engine.activeSceneName() != from &&
                       (!intro.m_currentInvokeMethod.empty() || engine.activeSceneName() == "Home");
            },
            1.0))
            << "no skip from " << from;
    }
    // The home screen's start button, pressed as the player does.
    void pressStart() {
        auto* start = engine.findObjectOfType<StartGame>();
        ASSERT_NE(start, nullptr);
        start->OnClick();
    }
};

TEST_F(StartScreensTest, AFirstRunPlaysTheFiveIntroScenesInOrderAndThenHome) {
    engine.loadSceneNow(Content::kBootScene);
    runSeconds(3.9);
    EXPECT_EQ(GameManager::instance, nullptr) << "the logo card shows for 4 seconds first";
    // This loads the boot scene again, so the wait for the logo card is made afresh and the 3.9
    // seconds above do not count towards it.
    GameManager& gm = bootFromLogo();
    EXPECT_TRUE(gm.firstEnter) << "a run that plays the intro offers the tutorial at the shop";

    // Seeded with Boot, which is still active when bootFromLogo() returns; the loop then has a
    // last entry to compare with.
    std::vector<std::string> scenes{"Boot"};
    std::string sceneWhenMarked;
    double end = engine.time().unscaledTime + 50.0;
    while (engine.time().unscaledTime < end && engine.activeSceneName() != "Home") {
        engine.frame();
        if (scenes.back() != engine.activeSceneName())
            scenes.push_back(engine.activeSceneName());
        // Keeps the scene of the first frame in which the flag reads 1. The expected piantou_wenzi
        // means the flag is stored while the fourth scene is still on screen.
        if (sceneWhenMarked.empty() && engine.preferences().getInt("hasPlayedIntro", 0) == 1)
            sceneWhenMarked = engine.activeSceneName();
        if (engine.activeSceneName() == "piantou1") {
            EXPECT_EQ(gm.state, GameManager::GameState::InIntro);
        }
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "piantou0", "piantou1", "piantou2", "piantou_wenzi",
                                                "piantou3", "Home"}));
    EXPECT_EQ(sceneWhenMarked, "piantou_wenzi") << "marked as the last scene starts loading, not after it";
    EXPECT_EQ(gm.state, GameManager::GameState::InIntro) << "the home screen after the intro keeps the state";
}

TEST_F(StartScreensTest, AGameClosedDuringTheLastIntroSceneStartsAtHomeNextTime) {
    bootFromLogo();
    ASSERT_TRUE(runUntilScene("piantou0", 2.0));
    // Four skips lead from piantou0 through piantou1, piantou2 and piantou_wenzi to piantou3, the
    // scene whose loading stores the flag.
    for (int i = 0; i < 4; ++i)
        skipToNextScene();
    ASSERT_EQ(engine.activeSceneName(), "piantou3");
    // Closed here: everything goes, only what the store holds remains.
    engine.destroyAllObjects();

    std::vector<std::string> scenes;
    engine.loadSceneNow(Content::kBootScene);
    // Six seconds cover the four-second logo card and the load after it. Any intro scene in
    // between would show up in the list.
    runNoting(6.0, scenes);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "Home"}));
    EXPECT_FALSE(GameManager::instance->firstEnter);
}

TEST_F(StartScreensTest, ForcedIntroPlaysAgainAndTheShopOffersTheTutorialAgain) {
    // With the intro already marked as played, only the forced option can bring it back.
    engine.preferences().setInt("hasPlayedIntro", 1);
    Content::SetStartOptions({true});
    GameManager& gm = bootFromLogo();
    EXPECT_TRUE(gm.m_introManager->forceIntroOn);
    ASSERT_TRUE(runUntilScene("piantou0", 2.0));
    EXPECT_TRUE(gm.firstEnter);
    // Straight through the intro.
    for (int i = 0; i < 5; ++i)
        skipToNextScene();
    ASSERT_EQ(engine.activeSceneName(), "Home");
    runSeconds(2.0);
    pressStart();
    EXPECT_EQ(gm.state, GameManager::GameState::InTransition);
    // The limit has to exceed the fly-past, which calls back four seconds in, plus the shop's
    // load.
    ASSERT_TRUE(runUntil([] { return GameManager::CurrentState() == GameManager::GameState::InShop; }, 6.0));
    EXPECT_EQ(engine.activeSceneName(), "Shop");
    EXPECT_TRUE(gm.mPromptWindowShow);
    EXPECT_EQ(Prompt(gm).prompt(), Localization::translate("firstEnterPrompt"));
    EXPECT_FALSE(gm.firstEnter) << "offered once per run";
}

TEST_F(StartScreensTest, OnlyTwoTapsWithinHalfASecondSkipAnIntroScene) {
    GameManager& gm = bootFromLogo();
    ASSERT_TRUE(runUntilScene("piantou0", 2.0));
    runSeconds(0.5);
    auto* skip = engine.findObjectOfType<SkipScene>();
    ASSERT_NE(skip, nullptr);
    skip->Skip();
    // Longer than the half second allowed between taps. The same pause after the second tap keeps
    // it from pairing with the third, so the third starts a new pair.
    runSeconds(0.6);
    skip->Skip();
    runSeconds(0.6);
    EXPECT_EQ(engine.activeSceneName(), "piantou0") << "taps 0.6 s apart are two single taps";
    // The step of the first scene is still pending, so the single taps neither ran nor cancelled
    // it.
    EXPECT_EQ(gm.m_introManager->m_currentInvokeMethod, "OnSceneOneIntroEnded");
    skip->Skip();
    runSeconds(0.3);
    skip->Skip();
    // Checked before another frame runs: the second tap hides the button itself, not the scene
    // change.
    EXPECT_FALSE(skip->object().activeSelf()) << "the button goes once it has skipped";
    ASSERT_TRUE(runUntilScene("piantou1", 0.2)) << "the skip runs the pending step at once";
    // The new scene runs its full time again.
    runSeconds(6.5);
    EXPECT_EQ(engine.activeSceneName(), "piantou1");
    // Together with the check at 6.5 seconds this brackets the change: piantou1 gets its own wait
    // and is not cut short by what was left of the skipped one.
    EXPECT_TRUE(runUntilScene("piantou2", 1.0));
}

TEST_F(StartScreensTest, SkippingHomeDuringTheFlyPastGoesToTheShopOnceAndTheFlyPastNeverCallsBack) {
    engine.preferences().setInt("hasPlayedIntro", 1);
    GameManager& gm = bootFromLogo();
    ASSERT_TRUE(runUntilScene("Home", 2.0));
    runSeconds(2.0);
    int shopLoads = 0;
    // Both rooms are replaced by counters because loads alternate between them; a second load
    // would go to Shop_rian and be missed if only Shop were counted.
    engine.registerScene("Shop", [&shopLoads](Engine&) { ++shopLoads; });
    engine.registerScene("Shop_rian", [&shopLoads](Engine&) { ++shopLoads; });
    pressStart();
    // One second in, the fly-past has not reached its callback at four seconds, so its function is
    // still held.
    runSeconds(1.0);
    auto* flyPast = engine.findObjectOfType<Feiji_guochang>();
    ASSERT_NE(flyPast, nullptr);
    EXPECT_TRUE(flyPast->TriggerFunc) << "the fly-past is under way";
    gm.SkipScene();
    // Half a second is far less than the three seconds the fly-past still needs, so only the skip
    // can bring the shop in time.
    ASSERT_TRUE(runUntil([] { return GameManager::CurrentState() == GameManager::GameState::InShop; }, 0.5))
        << "the shop comes at once";
    // Runs well past the point where the fly-past would have called back, so a surviving callback
    // would add a second load.
    runSeconds(6.0);
    EXPECT_EQ(shopLoads, 1);
    EXPECT_EQ(engine.activeSceneName(), "Shop");
    // Each shop load flips the choice of room. One load leaves it at night, and a second would
    // have flipped it back to day.
    EXPECT_FALSE(gm.loadingController->isShopDay) << "the next shop is the night room: one load, not two";
}

TEST_F(StartScreensTest, ShopVisitsAlternateBetweenTheDayAndTheNightRoom) {
    GameManager& gm = boot();
    std::vector<std::string> rooms;
    for (int visit = 0; visit < 3; ++visit) {
        bool loaded = false;
        // The callback writes to a local of this pass, so the wait below must see it run before
        // the next pass begins.
        gm.loadingController->LoadShopScene([&loaded] { loaded = true; });
        ASSERT_TRUE(runUntil([&] { return loaded; }, 1.0));
        EXPECT_EQ(gm.state, GameManager::GameState::InShop);
        rooms.push_back(engine.activeSceneName());
    }
    EXPECT_EQ(rooms, (std::vector<std::string>{"Shop", "Shop_rian", "Shop"}));
}

// A load that another replaces while its scene still goes up in steps calls nothing back: what was
// to follow the shop does not run on the screen the player was taken to instead.
TEST_F(StartScreensTest, AShopLoadReplacedWhileItBuildsCallsNothingBack) {
    GameManager& gm = boot();
    engine.registerSteppedScene("Shop", [](Engine& e) { return SlowRoom(e); });
    engine.registerScene("Elsewhere", [](Engine& e) { e.createObject("ElsewhereRoom"); });
    // The pace must leave the room unfinished when its name becomes active. The sceneBuilding()
    // check below makes sure the load is replaced in the middle of its build and not after it.
    engine.setSceneBuildPace({1, 0.0});
    bool loaded = false;
    gm.loadingController->LoadShopScene([&loaded] { loaded = true; });
    ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "Shop"; }, 1.0));
    ASSERT_TRUE(engine.sceneBuilding());
    engine.loadSceneAsync("Elsewhere");
    runSeconds(1.0);
    EXPECT_EQ(engine.activeSceneName(), "Elsewhere");
    EXPECT_NE(engine.find("ElsewhereRoom"), nullptr);
    EXPECT_FALSE(loaded);
    // Entering the shop state belongs to the completed load, so it must be dropped along with the
    // callback.
    EXPECT_NE(gm.state, GameManager::GameState::InShop);
}

TEST_F(StartScreensTest, AnIntroStepOutsideTheFourLoadsNothing) {
    GameManager& gm = boot();
    bool called = false;
    gm.loadingController->LoadIntroAnimationScene(5, [&called] { called = true; });
    runSeconds(0.5);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Critical Error"));
    EXPECT_FALSE(called);
    // A refused step must not mark the intro as played, or the next start would go straight to
    // Home.
    EXPECT_EQ(engine.preferences().getInt("hasPlayedIntro", 0), 0);
}

// A note manager whose song has no notes, as with a chart that is missing or was rejected.
void BuildSonglessNoteManager(SceneObject& root) {
    root.addComponent<Notes::H_NoteManager>();
    root.engine().createObject("Audio Source", &root.transform());
}

TEST_F(StartScreensTest, ALevelWithNothingToFlyReturnsToTheShopAndSaysWhy) {
    engine.registerTemplate("SonglessNoteManager", BuildSonglessNoteManager);
    GameManager& gm = boot();
    gm.noteManagerPrefab = ObjectTemplate{"SonglessNoteManager"};
    // The start is accepted even though the song is empty; the missing notes come to light later,
    // during the load, and end in the shop.
    ASSERT_TRUE(H_LevelManager::instance->StartLevel(0, 0, 0, nullptr));
    ASSERT_TRUE(runUntil([] { return GameManager::CurrentState() == GameManager::GameState::InShop; }, 4.0))
        << "the player is taken back to the shop, not left on a dark screen";
    EXPECT_EQ(engine.activeSceneName(), "Shop");
    EXPECT_TRUE(log.contains(LogLevel::Error, "has no notes"));
    EXPECT_FALSE(gm.TTObj_InScene->activeSelf());
    EXPECT_FALSE(gm.noteManager);
    EXPECT_TRUE(Prompt(gm).isOpen());
    EXPECT_EQ(Prompt(gm).prompt(), Localization::translate("songUnavailablePrompt"));
    // There is nothing to choose here, so the prompt only asks to be acknowledged.
    EXPECT_FALSE(Prompt(gm).showsCancel());
    // No level-end task: nothing of the level comes later.
    runSeconds(3.0);
    EXPECT_EQ(gm.state, GameManager::GameState::InShop);
    // A level end arriving late would bring up the score or change the state within these three
    // seconds.
    EXPECT_FALSE(gm.m_scoreSystem->object().activeSelf());
}

TEST_F(StartScreensTest, WithoutAPromptWindowNoPromptConfirmsItselfAndTheBackKeyStillQuits) {
    GameManager& gm = boot();
    // Takes the window away after boot, so that both opening a prompt and the back key meet a
    // manager with no window.
    gm.m_promptWindow.reset();
    bool confirmed = false;
    gm.OpenWindow(
        Localization::translate("exitGame"), [&confirmed] { confirmed = true; }, nullptr, true, true);
    EXPECT_FALSE(confirmed) << "a prompt that reads like the quit question is still not the player's answer";
    EXPECT_FALSE(gm.mPromptWindowShow);
    EXPECT_FALSE(engine.quitRequested());
    auto& input = *engine.subsystem<InputSystem>();
    input.injectKey(Key::Escape, true);
    // An injected key is acted on when the next frame runs.
    engine.frame();
    EXPECT_TRUE(engine.quitRequested()) << "with nobody to ask, the back key itself quits";
}

TEST_F(StartScreensTest, TheHomeScreenShowsTheLogoAndStartButtonOfThePlayersLanguage) {
    struct Case {
        const char* language;
        bool english;
    };
    for (Case c : {Case{"en-US", true}, Case{"zh", false}}) {
        SCOPED_TRACE(c.language);
        // Set before the load, so that the home screen comes up in this language.
        ASSERT_TRUE(Localization::setLanguage(c.language));
        engine.loadSceneNow("Home");
        auto* start = engine.findObjectOfType<StartGame>();
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->logoEn->activeSelf(), c.english);
        EXPECT_EQ(start->startEn->activeSelf(), c.english);
        EXPECT_EQ(start->logoZh->activeSelf(), !c.english);
        EXPECT_EQ(start->startZh->activeSelf(), !c.english);
    }
    // The language is static state and outlives this test's engine, so the next test would inherit
    // zh.
    Localization::setLanguage("en-US");
}

} // namespace
} // namespace Corvane::Velomir
