/*
 * Runs one offscreen game session through the pause menu and then the quit prompt. The steps share
 * that session and the global GameManager instance, so each one starts from the state the last one
 * left: the pause menu has to be closed again before Escape is tried, and cancelling the prompt is
 * checked before confirming it.
 */
#include <cstdlib>
#include <gtest/gtest.h>

#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "shop/PromptWindow.h"
#include "support/EngineTest.h"
#include "support/Taps.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;

// Clicks the button on the object at `path` below `root`.
void click(SceneObject& root, const char* path) {
    // ASSERT_* returns from this helper alone, so after a failure here the calling test still
    // carries on with its next line.
    SceneObject* object = root.find(path);
    ASSERT_NE(object, nullptr) << path;
    auto* button = object->getComponent<Button>();
    ASSERT_NE(button, nullptr) << path;
    button->click();
}

// Keeps a picture of the moment when VELOMIR_TEST_PICTURES names a folder (for looking at by hand).
void keepPicture(App::GameSession& game, const char* name) {
    if (const char* folder = std::getenv("VELOMIR_TEST_PICTURES"))
        game.SaveScreenshot(std::string(folder) + "/" + name + ".png");
}

TEST(Menus, ThePauseMenuResumesAndTheBackKeyAsksBeforeQuitting) {
    Testing::TempDir data;
    App::SessionOptions options;
    options.presentation = App::Presentation::Offscreen;
    options.dataDir = data.path().string();
    App::GameSession game(options);
    game.Boot();
    ASSERT_TRUE(game.StartLevel(0));
    GameManager& gm = *GameManager::instance;
    // The loop stops at the first Playing frame or after 240 frames; the assertion after it turns
    // running out of frames into a failure.
    for (int i = 0; i < 240 && gm.state != GameManager::GameState::Playing; ++i)
        game.Frame();
    ASSERT_EQ(gm.state, GameManager::GameState::Playing);
    game.engine().runFor(3.0);

    SceneObject& rig = *gm.TTObj_InScene;
    click(rig, "Cameras/RealCameraContainer/RealCamera/VRCameraUI/PauseBtn");
    EXPECT_TRUE(gm.isPaused);
    EXPECT_TRUE(gm.m_ReturnUI->activeSelf());
    EXPECT_FALSE(gm.m_pauseBtn->activeSelf()) << "the pause button hides while the menu shows";
    keepPicture(game, "paused");
    // The pause menu's controls are 3D: a tap reaches them as a ray from the camera.
    Testing::Tap(game.engine(), *gm.m_ReturnUI->find("Continue"));
    EXPECT_FALSE(gm.isPaused);
    EXPECT_FALSE(gm.m_ReturnUI->activeSelf());
    EXPECT_EQ(game.engine().time().timeScale, 1.0f);

    auto& input = *game.engine().subsystem<InputSystem>();
    // Press and release each get their own frame, so the later Escape arrives as a fresh press.
    input.injectKey(Key::Escape, true);
    game.Frame();
    input.injectKey(Key::Escape, false);
    game.Frame();
    ASSERT_TRUE(gm.mPromptWindowShow);
    ASSERT_TRUE(gm.m_promptWindow);
    // Casting to a reference throws std::bad_cast if the window is of another type, which fails
    // the test here.
    auto& prompt = dynamic_cast<PromptWindow&>(*gm.m_promptWindow);
    EXPECT_TRUE(prompt.isOpen());
    ASSERT_TRUE(prompt.m_prompt);
    EXPECT_FALSE(prompt.m_prompt->text().empty());
    game.engine().runFor(0.5);
    keepPicture(game, "quit-prompt");
    prompt.Cancel();
    EXPECT_TRUE(gm.mPromptWindowShow) << "the window is still shrinking";
    // Closing takes game time: the flag is still set right after Cancel and must be clear 0.4 s
    // later.
    game.engine().runFor(0.4);
    EXPECT_FALSE(gm.mPromptWindowShow);
    EXPECT_FALSE(gm.m_canvas->activeSelf());
    EXPECT_FALSE(game.quitRequested());

    // Reopens the same window object, since `prompt` still refers to it, to try the other answer.
    input.injectKey(Key::Escape, true);
    game.Frame();
    ASSERT_TRUE(prompt.isOpen());
    prompt.Confirm();
    EXPECT_TRUE(game.quitRequested());
}

} // namespace
} // namespace Corvane::Velomir
