/*
 * Drives the shop's 3D controls and the game's prompt window through injected taps, mouse moves
 * and back presses, and lets time run between them. Most tests boot the game, build a room, add
 * controls and run a frame before the first input. A control answers with a message to the room's
 * MessageLog, with a change in GameManager or with its own scale, and an open prompt holds the
 * room's ray casts back until it has closed. The waits matter, because bounces, prompt windows and
 * camera turns take time and several tests act in the middle of one.
 */
#include <gtest/gtest.h>

#include <limits>

#include "flow/GameManager.h"
#include "platform/ui/RectTransform.h"
#include "shop/H_Coins.h"
#include "shop/H_Extra.h"
#include "shop/PromptWindow.h"
#include "shop/ShopFixture.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;
using Testing::ShopTest;

using Controls = ShopTest;

TEST_F(Controls, ATapSendsTheControlsMessageToItsTargetOnly) {
    boot();
    buildRoom();
    struct Case {
        ButtonType type;
        const char* message;
    };
    const Case cases[] = {{ButtonType::NextPage, "NextPage"},
                          {ButtonType::LastPage, "LastPage"},
                          {ButtonType::Confirm, "Confirm"},
                          {ButtonType::SceneLock, "UnlockLevel"}};
    std::vector<H_UIClick*> controls;
    // The controls stand at -6, -2, 2 and 6. Each box is 2 wide, so a gap of 2 lies between
    // neighbours and a tap meets only one of them.
    float x = -6.0f;
    for (const Case& c : cases) {
        controls.push_back(&addControl(c.type, x));
        x += 4.0f;
    }
    engine.frame();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Clearing the log first makes the comparison strict: exactly one message, and the right
        // one, for this tap.
        messages->received.clear();
        tap(*controls[i]);
        EXPECT_EQ(messages->received, std::vector<std::string>{cases[i].message}) << cases[i].message;
        runSeconds(0.3);
    }
    // A tap beside every control reaches none of them.
    messages->received.clear();
    Testing::TapAt(engine, {5.0f, 5.0f});
    EXPECT_TRUE(messages->received.empty());
}

TEST_F(Controls, ABounceJumpsToOnePointTwoAndTwoQuickTapsDoNotStackIt) {
    boot();
    buildRoom();
    H_UIClick& page = addControl(ButtonType::NextPage, 0.0f);
    engine.frame();
    tap(page);
    EXPECT_TRUE(page.BeingSmall);
    EXPECT_FLOAT_EQ(page.transform().localScale().x, 1.2f);
    // This tap lands in the middle of the first bounce. Were the factor applied to the current
    // size, the scale would become 1.2 * 1.2 = 1.44.
    tap(page);
    EXPECT_EQ(messages->received.size(), 2u) << "the second tap acts again";
    EXPECT_FLOAT_EQ(page.transform().localScale().x, 1.2f) << "but the bounce does not grow";
    runSeconds(0.25);
    EXPECT_FALSE(page.BeingSmall);
    EXPECT_FLOAT_EQ(page.transform().localScale().x, 1.0f);

    // What bounces may be another object; its own size is what it returns to.
    buildRoom();
    SceneObject& model = engine.createObject("Model");
    model.transform().setLocalScale(glm::vec3(2.0f));
    H_UIClick& book = addControl(ButtonType::LastPage, 4.0f, [&](H_UIClick& c) { c.m_scaleTarget = &model; });
    engine.frame();
    tap(book);
    // The bounce multiplies the target's own size: 2.0 * 1.2 = 2.4.
    EXPECT_FLOAT_EQ(model.transform().localScale().x, 2.4f);
    EXPECT_FLOAT_EQ(book.transform().localScale().x, 1.3f) << "the control itself only shows the hover";
    runSeconds(0.25);
    EXPECT_FLOAT_EQ(model.transform().localScale().x, 2.0f);
}

TEST_F(Controls, ShelfAndPauseControlsNeverBounce) {
    GameManager& gm = boot();
    buildRoom();
    for (ButtonType type : {ButtonType::MoveToShelf, ButtonType::PauseGame, ButtonType::ProceedGame}) {
        H_UIClick& control = addControl(type, 0.0f);
        engine.frame();
        tap(control);
        EXPECT_FALSE(control.BeingSmall) << static_cast<int>(type);
        // The check is against 1.2, the bounce size, and not for 1, since hovering may have grown
        // the control to 1.3.
        EXPECT_NE(control.transform().localScale().x, 1.2f) << static_cast<int>(type);
        // Each type is tried at the same place, so the old control goes before the next one is
        // added.
        engine.destroy(control.object());
        runSeconds(1.2);
    }
    EXPECT_TRUE(gm.cameraTowardShelf) << "the shelf control still turned the camera";
}

TEST_F(Controls, HoverGrowsTheControlAndLeavingEmptiesItsSelectionBar) {
    boot();
    buildRoom();
    H_UIClick& page = addControl(ButtonType::NextPage, 0.0f);
    H_UIClick& pause = addControl(ButtonType::PauseGame, 4.0f, [](H_UIClick& c) { c.inShop = false; });
    engine.frame();
    // The move only injects input; the frame after it is what turns it into a hover.
    input->injectMouseMove(Testing::ScreenPointOf(engine, page.object()));
    engine.frame();
    EXPECT_FLOAT_EQ(page.transform().localScale().x, 1.3f);
    // One move checks two things: leaving brings the first control back to 1, and entering one
    // with inShop false changes nothing.
    input->injectMouseMove(Testing::ScreenPointOf(engine, pause.object()));
    engine.frame();
    EXPECT_FLOAT_EQ(page.transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(pause.transform().localScale().x, 1.0f) << "controls outside the shop keep their size";
}

TEST_F(Controls, ADisabledControlIgnoresTapsUntilInit) {
    GameManager& gm = boot();
    buildRoom();
    H_UIClick& cheat = addControl(ButtonType::CheatDoor, 0.0f);
    engine.frame();
    gm.totalScore = 9000;
    tap(cheat);
    // The gift is 8888: 9000 + 8888 = 17888, well past the 9999 at which a video reward stops.
    EXPECT_EQ(gm.totalScore, 17888) << "the tester's gift has no cap";
    EXPECT_EQ(engine.preferences().getInt("coins", 0), 0) << "and waits for the next save";
    EXPECT_FALSE(cheat.canChoose);
    runSeconds(0.3);
    // canChoose is still false, so this tap adds nothing; the Init message below makes the control
    // usable again.
    tap(cheat);
    EXPECT_EQ(gm.totalScore, 17888);
    cheat.object().sendMessage("Init");
    tap(cheat);
    EXPECT_EQ(gm.totalScore, 26776);
    cheat.object().sendMessage("Init");
    // Only 100 is left below the largest int, so adding 8888 must stop at the limit and not
    // overflow.
    gm.totalScore = std::numeric_limits<int>::max() - 100;
    tap(cheat);
    EXPECT_EQ(gm.totalScore, std::numeric_limits<int>::max()) << "a balance at the top stops there";
}

TEST_F(Controls, TheCheatControlRefreshesTheCrystalCounter) {
    GameManager& gm = boot();
    buildRoom();
    SceneObject& counter = engine.createObject("CrystalCounter");
    auto& coins = counter.addComponent<H_Coins>();
    H_UIClick& cheat = addControl(ButtonType::CheatDoor, 0.0f, [&](H_UIClick& c) { c.coins = &coins; });
    engine.frame();
    // The counter moves towards the balance over time; a second lets it settle, so the next count
    // starts from a known value.
    runSeconds(1.0);
    EXPECT_EQ(coins.m_currentCount, gm.totalScore);
    tap(cheat);
    // At 0.3 s the count is still between the old and new balance; at 0.8 s it has arrived.
    runSeconds(0.3);
    EXPECT_GT(coins.m_currentCount, 0) << "the count is on its way";
    EXPECT_LT(coins.m_currentCount, gm.totalScore);
    runSeconds(0.5);
    EXPECT_EQ(coins.m_currentCount, gm.totalScore);
}

TEST_F(Controls, WhileAPromptIsOpenTheControlsBehindItDoNothing) {
    GameManager& gm = boot();
    buildRoom();
    H_UIClick& page = addControl(ButtonType::NextPage, 0.0f);
    engine.frame();
    gm.OpenWindow("?", nullptr, nullptr, true, true);
    engine.frame();
    EXPECT_TRUE(rayClick->interceptRaycast);
    tap(page);
    EXPECT_TRUE(messages->received.empty());
    runSeconds(0.5);
    dynamic_cast<PromptWindow&>(*gm.m_promptWindow).Cancel();
    // The window needs this time to shrink, and the ray casts stay held back until it is gone.
    runSeconds(0.4);
    EXPECT_FALSE(gm.mPromptWindowShow);
    EXPECT_FALSE(rayClick->interceptRaycast);
    tap(page);
    // One message and not two: the tap made behind the prompt was dropped, not kept for later.
    EXPECT_EQ(messages->received.size(), 1u);
}

TEST_F(Controls, TheBackKeyCancelsAnOpenPromptOnce) {
    GameManager& gm = boot();
    buildRoom();
    int confirmed = 0, cancelled = 0;
    gm.OpenWindow(
        "?", [&] { ++confirmed; }, [&] { ++cancelled; }, true, true);
    runSeconds(0.5);
    Testing::PressBack(engine);
    // The cancel action runs at the press itself, before the window has finished closing.
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(gm.mPromptWindowShow) << "the window is shrinking";
    runSeconds(0.4);
    EXPECT_FALSE(gm.mPromptWindowShow);
    EXPECT_FALSE(gm.m_canvas->activeSelf());
    // No prompt is open now, so this press opens a new one; the old cancel action must not run
    // again, and quitting waits for an answer.
    Testing::PressBack(engine);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(confirmed, 0);
    EXPECT_TRUE(gm.mPromptWindowShow) << "with the prompt gone, the back key asks to quit";
    EXPECT_FALSE(engine.quitRequested());
}

TEST_F(Controls, APressWhileThePromptOpensActsOnceAndALaterOneCloses) {
    GameManager& gm = boot();
    int confirmed = 0, finished = 0;
    auto& window = dynamic_cast<PromptWindow&>(*gm.m_promptWindow);
    gm.OpenWindow(
        "?", [&] { ++confirmed; }, nullptr, true, true);
    engine.frame();
    // Only one frame has passed, so the window is still opening: the action runs at once, but the
    // window stays up.
    window.Confirm();
    EXPECT_EQ(confirmed, 1);
    runSeconds(0.5);
    EXPECT_TRUE(window.isOpen()) << "a press during the opening does not close";
    EXPECT_FLOAT_EQ(window.m_window->transform().localScale().x, 1.0f);
    window.Confirm();
    runSeconds(0.4);
    // The second Confirm closes the window without running the action again, so the count stays at
    // 1.
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(window.isOpen());
    EXPECT_FALSE(gm.mPromptWindowShow);

    // The backdrop closes without an answer; the finishing hook runs on every close.
    window.Build(
        "?", [&] { ++confirmed; }, nullptr, [&] { ++finished; }, true, true);
    // Build was called directly to pass the finishing hook, so the window and its canvas are
    // switched on by hand here.
    window.object().setActive(true);
    gm.m_canvas->setActive(true);
    runSeconds(0.5);
    window.HideWindow();
    runSeconds(0.4);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(window.isOpen());
}

TEST_F(Controls, APromptOpenedWhileTheLastOneShrinksStaysUp) {
    GameManager& gm = boot();
    auto& window = dynamic_cast<PromptWindow&>(*gm.m_promptWindow);
    gm.OpenWindow("first", nullptr, nullptr, true, true);
    runSeconds(0.5);
    window.Cancel();
    // After 0.1 s the first window is still shrinking, which is the moment the second prompt has
    // to take over.
    runSeconds(0.1);
    int confirmed = 0;
    gm.OpenWindow(
        "second", [&] { ++confirmed; }, nullptr, false, true);
    // A second outlasts what was left of the first closing, so a leftover step of it would show in
    // the checks below.
    runSeconds(1.0);
    ASSERT_TRUE(window.isOpen()) << "the second prompt must not close with the first";
    EXPECT_TRUE(gm.mPromptWindowShow);
    EXPECT_EQ(window.prompt(), "second");
    EXPECT_FLOAT_EQ(window.m_window->transform().localScale().x, 1.0f);
    window.Confirm();
    runSeconds(0.4);
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(gm.mPromptWindowShow);
}

TEST_F(Controls, ALoneButtonOfAPromptSitsInTheMiddleAndAPairKeepsItsPlaces) {
    GameManager& gm = boot();
    auto& window = dynamic_cast<PromptWindow&>(*gm.m_promptWindow);
    // Reads a button's horizontal place relative to its anchor, the value that the layout changes.
    auto x = [](const Ref<SceneObject>& button) {
        return button->getComponent<RectTransform>()->anchoredPosition.x;
    };
    gm.OpenWindow("pair", nullptr, nullptr, true, true);
    float confirmX = x(window.m_confirmBtn), cancelX = x(window.m_cancelBtn);
    // If both places were equal, the midpoint check below would prove nothing.
    ASSERT_NE(confirmX, cancelX);
    gm.OpenWindow("lone", nullptr, nullptr, false, true);
    // Midway between the pair: places of -100 and 100, for instance, would give 0.
    EXPECT_FLOAT_EQ(x(window.m_confirmBtn), (confirmX + cancelX) * 0.5f);
    // Going back to a pair shows that the centred place has not replaced the button's original
    // one.
    gm.OpenWindow("pair again", nullptr, nullptr, true, true);
    EXPECT_FLOAT_EQ(x(window.m_confirmBtn), confirmX);
    EXPECT_FLOAT_EQ(x(window.m_cancelBtn), cancelX);
}

TEST_F(Controls, TheShelfControlDuringATurnDoesNothingAndAChosenPlaneTurnsBack) {
    GameManager& gm = boot();
    buildRoom();
    Camera& camera = *Camera::main(engine);
    camera.transform().setLocalEulerAngles(gm.m_originRotate);
    H_UIClick& shelf = addControl(ButtonType::MoveToShelf, 0.0f);
    // The control is moved 10 units along the camera's starting view, so the first tap meets it
    // whatever the starting angles are.
    shelf.transform().setLocalPosition(camera.transform().forward() * 10.0f);
    engine.frame();
    tap(shelf);
    runSeconds(0.5);
    glm::vec2 during = Testing::ScreenPointOf(engine, shelf.object());
    // These bounds keep the test honest: a second tap that missed the control would also do
    // nothing.
    ASSERT_GT(during.x, 0.0f) << "the control is still in view halfway through the turn";
    ASSERT_LT(during.x, static_cast<float>(camera.pixelWidth()));
    tap(shelf);
    runSeconds(0.6);
    EXPECT_TRUE(gm.cameraTowardShelf);
    // The turn ends at -154 degrees, which reads back as 360 - 154 = 206.
    EXPECT_NEAR(camera.transform().localEulerAngles().y, 360.0f - 154.0f, 0.1f);
    // Choosing an aeroplane turns the camera back to the room after a second.
    gm.SwitchCameraOnShelf(1.0f);
    // Still inside the one-second delay, so the camera must not have moved yet.
    runSeconds(0.9);
    EXPECT_NEAR(camera.transform().localEulerAngles().y, 360.0f - 154.0f, 0.1f);
    // 2.1 s have now passed, enough for the delay and the turn back.
    runSeconds(1.2);
    EXPECT_FALSE(gm.cameraTowardShelf);
    EXPECT_NEAR(camera.transform().localEulerAngles().x, 14.0f, 0.1f);
}

} // namespace
} // namespace Corvane::Velomir

namespace Corvane::Velomir {
namespace {

TEST_F(Controls, TheFollowerRidesWithThePlaneInWorldSpace) {
    boot();
    Platform::SceneObject& carrier = engine.createObject("Carrier");
    carrier.transform().setLocalPosition({100.0f, 5.0f, 0.0f});
    // The quarter turn points the carrier's +z along world +x, so the plane's local (0, 0, 10)
    // lands at (100 + 10, 5, 0).
    carrier.transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f});
    Platform::SceneObject& plane = engine.createObject("Plane", &carrier.transform());
    plane.transform().setLocalPosition({0.0f, 0.0f, 10.0f});
    Platform::SceneObject& other = engine.createObject("Other");
    // The follower's parent has scale 2, so a world position written as a local one would put it
    // at x = 220, not 110.
    other.transform().setLocalScale(glm::vec3(2.0f));
    Platform::SceneObject& follower = engine.createObject("Follower", &other.transform());
    follower.addComponent<H_Extra>().PlaneTransform = &plane;
    engine.frame();
    glm::vec3 at = follower.transform().position();
    EXPECT_NEAR(at.x, 110.0f, 1e-3f) << "the plane's world position, not its local one";
    EXPECT_NEAR(at.y, 5.0f, 1e-3f);
    EXPECT_NEAR(at.z, 0.0f, 1e-3f);
    // A dot product of 1 means both directions agree; this avoids comparing Euler angles, which
    // can differ for one rotation.
    EXPECT_NEAR(glm::dot(follower.transform().forward(), glm::vec3(1.0f, 0.0f, 0.0f)), 1.0f, 1e-4f);
}

} // namespace
} // namespace Corvane::Velomir
