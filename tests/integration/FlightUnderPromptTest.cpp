// A flight and the questions asked over it: the back key's quit question holds the flight (song,
// notes, health, the level's clock) until it closes, and a cancel goes on from the same moment; the
// desktop's pause keys pause and resume as the pause button does, and only where it could be pressed.
#include <gtest/gtest.h>

#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/InputSystem.h"
#include "scoring/HealthSystem.h"
#include "shop/PromptWindow.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;

// Level 0 flown by the pilot, past the protected start, where a miss would cost health.
class FlightUnderPrompt : public ::testing::Test {
protected:
    void SetUp() override {
        options.presentation = App::Presentation::None;
        options.dataDir = data.path().string();
        options.autoplay = true;
        game = std::make_unique<App::GameSession>(options);
        game->Boot();
        ASSERT_TRUE(game->StartLevel(0));
        gm = GameManager::instance;
        ASSERT_TRUE(framesUntil([&] { return gm->state == GameManager::GameState::Playing; }, 600));
        input = game->engine().subsystem<InputSystem>();
        // Past the protected start and into the notes.
        ASSERT_TRUE(framesUntil([&] { return game->engine().time().time > 18.0; }, 3000));
        ASSERT_GT(game->JudgedNotes(), 0);
    }

    // Runs frames until `done` holds, at most `limit` of them.
    template <typename F> bool framesUntil(F done, int limit) {
        for (int i = 0; i < limit && !done(); ++i)
            game->Frame();
        return done();
    }

    void press(Key key) {
        input->injectKey(key, true);
        game->Frame();
        input->injectKey(key, false);
        game->Frame();
    }

    double songTime() {
        SceneObject* source = game->engine().find("NoteManager(Clone)/Audio Source");
        auto* audio = source ? source->getComponent<AudioSource>() : nullptr;
        return audio ? audio->time() : -1.0;
    }

    Testing::TempDir data;
    App::SessionOptions options;
    std::unique_ptr<App::GameSession> game;
    GameManager* gm = nullptr;
    InputSystem* input = nullptr;
};

TEST_F(FlightUnderPrompt, TheQuitQuestionHoldsTheFlightAndACancelGoesOnFromTheSameMoment) {
    auto& health = *gm->m_healthSystem;
    press(Key::Escape);
    ASSERT_TRUE(gm->mPromptWindowShow);
    const double gameTime = game->engine().time().time;
    const double song = songTime();
    const int judged = game->JudgedNotes();
    const int healthLeft = health.CurrentHealth();
    ASSERT_GT(song, 0.0);

    // Long enough for several notes to come due and a miss to cost health, were the flight going on.
    for (int i = 0; i < 300; ++i)
        game->Frame();
    EXPECT_EQ(game->engine().time().time, gameTime);
    EXPECT_NEAR(songTime(), song, 1e-6);
    EXPECT_EQ(game->JudgedNotes(), judged);
    EXPECT_EQ(health.CurrentHealth(), healthLeft);
    EXPECT_FALSE(gm->isPaused) << "the question holds the flight without opening the pause menu";

    auto& prompt = dynamic_cast<PromptWindow&>(*gm->m_promptWindow);
    prompt.Cancel();
    ASSERT_TRUE(framesUntil([&] { return !gm->mPromptWindowShow; }, 600));
    EXPECT_EQ(game->engine().time().timeScale, 1.0f);
    EXPECT_NEAR(songTime(), song, 0.05) << "the song goes on from where it was held";
    EXPECT_TRUE(input->gyro().enabled()) << "steering is back";
    ASSERT_TRUE(framesUntil([&] { return game->JudgedNotes() > judged; }, 600));
    EXPECT_GT(songTime(), song);
    EXPECT_FALSE(game->quitRequested());
}

TEST_F(FlightUnderPrompt, TheQuitQuestionOverThePauseMenuLeavesItPaused) {
    press(Key::P);
    ASSERT_TRUE(gm->isPaused);
    press(Key::Escape);
    ASSERT_TRUE(gm->mPromptWindowShow);
    game->engine().runFor(0.5); // the window has opened: a cancel now closes it
    dynamic_cast<PromptWindow&>(*gm->m_promptWindow).Cancel();
    ASSERT_TRUE(framesUntil([&] { return !gm->mPromptWindowShow; }, 600));
    EXPECT_TRUE(gm->isPaused);
    EXPECT_EQ(game->engine().time().timeScale, 0.0f);
    EXPECT_TRUE(gm->m_ReturnUI->activeSelf());
}

struct PauseKey {
    const char* name;
    std::function<void(InputSystem&, bool)> hold;
};

class PauseKeys : public FlightUnderPrompt, public ::testing::WithParamInterface<PauseKey> {};

TEST_P(PauseKeys, PauseAndResumeAsThePauseButtonDoesAndNotUnderAQuestion) {
    auto pressKey = [&] {
        GetParam().hold(*input, true);
        game->Frame();
        GetParam().hold(*input, false);
        game->Frame();
    };
    pressKey();
    EXPECT_TRUE(gm->isPaused);
    EXPECT_EQ(game->engine().time().timeScale, 0.0f);
    EXPECT_TRUE(gm->m_ReturnUI->activeSelf());
    pressKey();
    EXPECT_FALSE(gm->isPaused);
    EXPECT_EQ(game->engine().time().timeScale, 1.0f);

    press(Key::Escape);
    ASSERT_TRUE(gm->mPromptWindowShow);
    pressKey();
    EXPECT_FALSE(gm->isPaused) << "the question is answered first";
}

const PauseKey kPauseKeys[] = {
    {"P", [](InputSystem& in, bool down) { in.injectKey(Key::P, down); }},
    {"ControllerStart",
     [](InputSystem& in, bool down) { in.injectControllerButton(0, ControllerButton::Start, down); }},
};

INSTANTIATE_TEST_SUITE_P(Keys, PauseKeys, ::testing::ValuesIn(kPauseKeys),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Corvane::Velomir
