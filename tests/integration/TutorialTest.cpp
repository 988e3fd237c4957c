// The tutorial level as a player meets it: its steps, what it reports, its practices' fixed hit
// order, and the way back to the shop.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "app/GameSession.h"
#include "control/ControlManager.h"
#include "control/Joystick.h"
#include "control/StickController.h"
#include "flow/GameManager.h"
#include "guide/Guide.h"
#include "guide/GuideLongNode.h"
#include "guide/GuideSingleNode.h"
#include "guide/Gyro.h"
#include "guide/Rule.h"
#include "platform/anim/CameraFader.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "scoring/HealthSystem.h"
#include "support/EngineTest.h"
#include "support/Taps.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;
using NoviceGuide::Guide;

// Fixture that runs a whole game session for each test, from boot through the shop's entry into
// the tutorial. Tests begin with the guide on screen at its first step and move it on through the
// helpers, either by calling it directly or by tapping its buttons.
class Tutorial : public ::testing::Test {
protected:
    virtual App::Presentation presentation() const { return App::Presentation::None; }
    virtual bool autoplay() const { return false; }
    // Derived fixtures change the session through these three hooks. SetUp calls them, not a
    // constructor, so the overrides are the ones that run.
    virtual void configure(App::SessionOptions&) const {}

    // The order matters: every option has to be in place before the session is built, and
    // configure comes last so that it can replace what was set ahead of it. The half second after
    // Boot gives the game time to settle before the tutorial is entered.
    void SetUp() override {
        App::SessionOptions options;
        options.presentation = presentation();
        options.dataDir = data.path().string();
        options.autoplay = autoplay();
        configure(options);
        game = std::make_unique<App::GameSession>(options);
        game->Boot();
        game->engine().runFor(0.5);
        gm = GameManager::instance;
        gm->EnterNoviceGuide();
        // Loading takes a number of frames that isn't fixed, so this polls for up to 300 of them,
        // about five seconds at 60 frames a second. If the guide never shows, the loop ends and
        // the assertions below stop the test before its body runs.
        for (int i = 0; i < 300 && !(guide() && guide()->object().activeSelf()); ++i)
            game->Frame();
        ASSERT_NE(guide(), nullptr);
        ASSERT_TRUE(guide()->object().activeSelf()) << "the guide shows when its level has loaded";
        game->engine().runFor(0.2);
    }

    // Found once it shows (a hidden object is not found by path), then held.
    Guide* guide() {
        // Null until the guide has shown once. After SetUp has passed, the tests dereference the
        // result without a check, also while the guide is hidden, which works because the lookup
        // isn't repeated.
        if (!m_guide)
            if (SceneObject* o =
                    game->engine().find("Flight/Cameras/RealCameraContainer/RealCamera/VRCameraUI/Guide"))
                m_guide = o->getComponent<Guide>();
        return m_guide.get();
    }
    // The tutorial's progress events, as the analytics record holds them ("Fail:step-4").
    std::vector<std::string> steps() {
        std::vector<std::string> out;
        for (const auto& e : game->engine().subsystem<AnalyticsClient>()->acceptedEvents()) {
            std::string name = e.value("progression", "");
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. Events without a progression field read as an empty name and drop out here.
            if (name.rfind("step-", 0) == 0)
                out.push_back(e.value("status", "") + ":" + name);
        }
        return out;
    }
    // Calls the guide directly, without the button, so it works whatever the layout. The guide
    // counts from 1: three presses leave it at step 4 and the gyro lesson, which counts from 0, at
    // step 3.
    void press(int times) {
        for (int i = 0; i < times; ++i) {
            guide()->NextStep();
            game->engine().runFor(0.1);
        }
    }
    // Frames until `done`, for at most `seconds` of game time.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        // The limit is turned into frames at 60 a second, so 30.0 allows 1800. The condition is
        // asked once more on return, so one that comes true on the very last frame still counts.
        for (int i = 0; i < static_cast<int>(seconds * 60.0) && !done(); ++i)
            game->Frame();
        return done();
    }
    void tap(const SceneObject& button) {
        // Corners are only right after a layout pass, and a panel may have been shown or moved
        // since the last one. Corners 0 and 2 lie opposite each other, so half their sum is the
        // button's centre.
        game->engine().subsystem<UiSystem>()->layout();
        auto corners = button.getComponent<RectTransform>()->worldCorners();
        Testing::TapAt(game->engine(), glm::vec2((corners[0] + corners[2]) * 0.5f));
    }
    // Taps next until the gyro lesson stands at `step`.
    void goTo(int step) {
        NoviceGuide::Gyro& gyro = *guide()->m_gyroGuide;
        // Goes forward only, and does nothing if the lesson is already at or past the step. The
        // assertion inside keeps a missed tap from looping forever; it leaves this helper, not the
        // calling test.
        while (gyro.m_currentStep < step) {
            int before = gyro.m_currentStep;
            tap(guide()->m_nextBtn->object());
            ASSERT_EQ(gyro.m_currentStep, before + 1) << "next is pressed by a tap";
        }
    }
    // Puts the player over a practice note, as if it had steered there.
    void flyTo(SceneObject& note) {
        SceneObject& player = *guide()->m_flyer;
        glm::vec3 target = note.transform().position();
        glm::vec3 here = player.transform().position();
        glm::vec3 forward = player.transform().forward();
        // Takes the part along the heading out of the offset, so the player shifts sideways and up
        // or down but gets no nearer. With forward (0, 0, 1) and an offset of (3, 2, 50), the dot
        // product is 50 and the move is (3, 2, 0). The frame that follows lets the practice notice
        // the new position.
        glm::vec3 across = (target - here) - forward * glm::dot(target - here, forward);
        player.transform().setPosition(here + across);
        game->Frame();
    }

    // Declared before the session on purpose: members are destroyed in reverse order, so the
    // directory is still there while the session shuts down.
    Testing::TempDir data;
    std::unique_ptr<App::GameSession> game;
    GameManager* gm = nullptr;
    Ref<Guide> m_guide;
};

TEST_F(Tutorial, ElevenPressesFinishItOnceAndGoBackToTheShop) {
    EXPECT_TRUE(gm->isGuideLevel);
    press(11);
    EXPECT_FALSE(guide()->object().activeSelf());
    const auto reported = steps();
    // Comparing the whole list also catches a second completion or a stray failure event, not just
    // a missing one.
    EXPECT_EQ(reported, std::vector<std::string>{"Complete:step-11"});
    for (int i = 0; i < 600 && gm->state != GameManager::GameState::InShop; ++i)
        game->Frame();
    EXPECT_EQ(gm->state, GameManager::GameState::InShop);
    EXPECT_TRUE(game->engine().subsystem<InputSystem>()->gyro().enabled()) << "the gyroscope is back on";
}

TEST_F(Tutorial, LeavingReportsTheStepReached) {
    // The guide starts at step 1, so three presses reach step 4, the number the failure event must
    // carry.
    press(3);
    guide()->Exit();
    EXPECT_EQ(steps(), std::vector<std::string>{"Fail:step-4"});
}

TEST_F(Tutorial, PracticeNotesCountOnlyInTheirFixedOrderAndARetryLaysThemAgain) {
    press(1); // step 1: the horizontal practice
    auto& single = *guide()->m_gyroGuide->m_singleNode;
    ASSERT_EQ(single.m_nodeCountToHit, 2);
    // The fixed order is note 1, then note 0. Flying to note 0 too early must leave the count at 2
    // and the note still waiting, because the same note has to count once note 1 has been hit.
    flyTo(*single.m_nodes[0]); // the left note first counts nothing
    EXPECT_EQ(single.m_nodeCountToHit, 2);
    flyTo(*single.m_nodes[1]);
    EXPECT_EQ(single.m_nodeCountToHit, 1);
    flyTo(*single.m_nodes[0]);
    EXPECT_EQ(single.m_nodeCountToHit, 0);
    ASSERT_TRUE(guide()->m_gyroGuide->m_retryBtn->activeSelf()) << "a cleared practice offers a retry";
    guide()->m_gyroGuide->Retry();
    EXPECT_EQ(single.m_nodeCountToHit, 2);
    EXPECT_TRUE(single.m_nodes[0]->activeSelf());
    EXPECT_EQ(guide()->m_gyroGuide->m_currentStep, 1) << "the same practice again";
}

TEST_F(Tutorial, TheLongPracticeRestoresItsWholeTrailOnARetry) {
    press(6); // step 6: the long practice
    auto& trail = *guide()->m_gyroGuide->m_longNode;
    ASSERT_TRUE(trail.m_positions.has_value());
    ASSERT_EQ(trail.m_positions->size(), 40u);
    // A copy, since the list itself shrinks as points are taken. It is compared exactly after the
    // retry, so both the positions and their order have to come back unchanged.
    const std::vector<glm::vec3> built = *trail.m_positions;
    SceneObject& player = *guide()->m_flyer;
    for (int i = 0; i < 3; ++i) {
        // Size and front are read afresh on each pass, because the point just taken is gone and
        // the next one has become the front.
        std::size_t before = trail.m_positions->size();
        // Over the next two points at once: only one is taken per frame.
        player.transform().setPosition(trail.m_positions->front());
        game->Frame();
        EXPECT_EQ(trail.m_positions->size(), before - 1);
    }
    EXPECT_TRUE(trail.m_firstHit);
    guide()->m_gyroGuide->Retry();
    ASSERT_EQ(trail.m_positions->size(), 40u);
    EXPECT_EQ(*trail.m_positions, built) << "the same trail, in the order it was built";
    EXPECT_TRUE(trail.m_keepPartical0->activeSelf());
}

TEST_F(Tutorial, ShowingItAgainStartsFromTheFirstStepWithTheSameTweens) {
    press(8);
    EXPECT_TRUE(guide()->m_gyroGuideComplete);
    // Kept from before the guide is hidden, to compare with the one after it is shown again. A
    // tween rebuilt on each showing would make the two differ.
    auto firstTween = guide()->m_gyroGuide->rotateAnimX();
    // Left, and shown again (as a new visit of the tutorial does).
    guide()->Hide();
    guide()->Show();
    // Both counters must go back together: the guide's own starts at 1, the gyro lesson's at 0.
    EXPECT_EQ(guide()->m_currentStep, 1);
    EXPECT_EQ(guide()->m_gyroGuide->m_currentStep, 0);
    EXPECT_FALSE(guide()->m_gyroGuideComplete);
    EXPECT_EQ(guide()->m_gyroGuide->rotateAnimX(), firstTween) << "the illustration's tweens are made once";
}

// Flown by the autoplay pilot, which steers through the emulated gyroscope toward what the focus
// marker shows, and pressed on with taps, as a player does.
class FlownTutorial : public Tutorial {
protected:
    bool autoplay() const override { return true; }
};

// One practice to fly: the gyro lesson's step, counted from 0, and the words used for it in
// failure messages.
struct Practice {
    int step;
    const char* what;
};
// Kept in rising order, because goTo can't go back. Step 2 is left out: it is a demonstration with
// nothing to clear.
const Practice kPractices[] = {
    {1, "left and right"}, {3, "up and down"}, {4, "four directions"}, {5, "diagonals"}, {6, "the trail"}};

TEST_F(FlownTutorial, EveryPracticeIsClearedByFlyingIt) {
    NoviceGuide::Gyro& gyro = *guide()->m_gyroGuide;
    for (const Practice& practice : kPractices) {
        goTo(practice.step);
        // The retry button coming on is the sign that a practice is cleared. Each practice gets
        // its own 30 seconds of game time.
        EXPECT_TRUE(runUntil([&] { return gyro.m_retryBtn->activeSelf(); }, 30.0))
            << "the pilot clears " << practice.what;
    }
}

TEST_F(FlownTutorial, LeavingAtAnyStepPutsBackWhatItShowedAndLocked) {
    auto& control = *gm->m_controlManager;
    auto& health = *gm->m_healthSystem;
    NoviceGuide::Gyro& gyro = *guide()->m_gyroGuide;
    // The steps where something outlives the guide's own objects: the phone in front of the camera
    // (mid-tilt), an axis lock, the trail and its focus marker, the first rules panel's shield.
    for (int step : {0, 1, 3, 6, 7, 8}) {
        SCOPED_TRACE("left at step " + std::to_string(step));
        // On the first pass the guide is still up from SetUp. Each later pass starts in the shop,
        // where the previous one ended, and has to enter the tutorial again, so this also covers
        // repeated visits within one session.
        if (!guide()->object().activeSelf()) {
            gm->EnterNoviceGuide();
            ASSERT_TRUE(runUntil([&] { return guide()->object().activeSelf(); }, 10.0));
        }
        // Taps once per step: for step 3 it taps three times and the guide goes from 1 to 4. The
        // second condition stops the taps if the guide is already past the wanted step, and the
        // assertion below then reports it.
        for (int pressed = 1; pressed < step + 1 && guide()->m_currentStep <= step; ++pressed)
            tap(guide()->m_nextBtn->object());
        ASSERT_EQ(guide()->m_currentStep, step + 1);
        game->engine().runFor(0.3);
        tap(guide()->m_exitBtn->object());
        // The checks wait until the shop is reached, so they look at the state the player is left
        // with, not at one halfway through leaving.
        ASSERT_TRUE(runUntil([&] { return gm->state == GameManager::GameState::InShop; }, 10.0));
        EXPECT_FALSE(gyro.m_mobile->activeSelf()) << "the phone picture";
        EXPECT_FALSE(control.XAxisLocked() || control.YAxisLocked()) << "the axis locks";
        EXPECT_TRUE(game->engine().subsystem<InputSystem>()->gyro().enabled()) << "the gyroscope";
        EXPECT_FALSE(health.Invincible()) << "the reading's shield";
    }
}

// The player's own keys through each step: the demonstrations hold the aeroplane still, each
// practice lets it move only along its own axis, and from the four-direction practice on both.
TEST_F(Tutorial, EachStepLetsTheKeysMoveOnlyWhatItPractises) {
    auto& input = *game->engine().subsystem<InputSystem>();
    SceneObject& player = *guide()->m_flyer;
    // Listed in rising step order for goTo. Both keys are pressed in every case, so a false means
    // the axis held still under a pressed key.
    const struct {
        int step;
        bool movesX, movesY;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, false}, {3, false, true}, {4, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        goTo(c.step);
        game->engine().runFor(0.5);
        // Toward the middle and beyond, whichever side an earlier step left the aeroplane.
        glm::vec3 before = player.transform().localPosition();
        // Picks the direction with room to move. At x = 4 the way is -1 and Left is pressed; at
        // exactly 0 the way is positive.
        const glm::vec2 way(before.x > 0.0f ? -1.0f : 1.0f, before.y > 0.0f ? -1.0f : 1.0f);
        const Key keys[] = {way.x > 0.0f ? Key::Right : Key::Left, way.y > 0.0f ? Key::Up : Key::Down};
        for (Key k : keys)
            input.injectKey(k, true);
        game->engine().runFor(0.6);
        for (Key k : keys)
            input.injectKey(k, false);
        glm::vec3 moved = player.transform().localPosition() - before;
        // Multiplying by the way makes movement in the pressed direction positive: from x = 4 to x
        // = -2, moved is -6 and the product is 6. More than one unit counts as moving, so a slight
        // drift on a locked axis doesn't fail the test.
        EXPECT_EQ(moved.x * way.x > 1.0f, c.movesX) << "sideways by " << moved.x;
        EXPECT_EQ(moved.y * way.y > 1.0f, c.movesY) << "up by " << moved.y;
    }
}

// The instructions name the input that steers, switching as soon as another one does.
TEST_F(Tutorial, TheInstructionsNameTheInputThatSteers) {
    auto& input = *game->engine().subsystem<InputSystem>();
    NoviceGuide::Gyro& gyro = *guide()->m_gyroGuide;
    auto term = [&] { return gyro.m_promptX->getComponentInChildren<LocalizedText>()->term(); };
    // Gives the first active picture's name, or an empty name if none is active, which then fails
    // the comparison.
    auto shownPicture = [&] {
        for (SceneObject* picture : gyro.m_mobile->children())
            if (picture->activeSelf())
                return picture->name();
        return std::string();
    };
    EXPECT_EQ(term(), "guideTiltXKeys") << "on desktop the keys, until something else steers";
    EXPECT_EQ(shownPicture(), "Keys");
    const struct {
        const char* input;
        std::function<void(bool)> use;
        const char* term;
        const char* picture;
    } cases[] = {
        {"the mouse, right button held",
         [&](bool on) {
             input.injectMouseButton(MouseButton::Right, on);
             input.injectMouseMove(on ? glm::vec2(700.0f, 400.0f) : glm::vec2(640.0f, 360.0f));
         },
         "guideTiltXMouse", "Mouse"},
        {"a controller's left stick",
         [&](bool on) { input.injectControllerAxis(0, ControllerAxis::LeftX, on ? 0.8f : 0.0f); },
         "guideTiltXPad", "Pad"},
        {"the arrow keys", [&](bool on) { input.injectKey(Key::Left, on); }, "guideTiltXKeys", "Keys"},
        // The tilt is the desktop's stand-in, which a finger does not turn: no phone is named.
        {"a finger on the screen",
         [&](bool on) {
             if (on)
                 input.injectTouchDown(7, {900.0f, 300.0f});
             else
                 input.injectTouchUp(7, {900.0f, 300.0f});
         },
         "guideTiltXKeys", "Keys"},
    };
    // The order of the cases matters. Each of the first three switches away from the input before
    // it, while the finger comes after the keys and expects the same names, which shows that a
    // touch changes nothing.
    for (const auto& c : cases) {
        // Each input is used for two frames and then let go for two more before anything is
        // checked, so the names have to stay after the release, not only while it is held.
        c.use(true);
        game->Frame();
        game->Frame();
        c.use(false);
        game->Frame();
        game->Frame();
        EXPECT_EQ(term(), c.term) << c.input;
        EXPECT_EQ(shownPicture(), c.picture) << c.input;
    }
    // Two presses reach the vertical part of the lesson, where a different instruction is on show.
    press(2);
    EXPECT_EQ(gyro.m_promptY->getComponentInChildren<LocalizedText>()->term(), "guideTiltYKeys")
        << "every later instruction too";
}

// In stick mode every instruction names the stick, its picture shows it, and a finger dragging the
// stick steers the practices; back in tilt mode the lesson names the keys again.
TEST_F(Tutorial, InStickModeTheLessonsNameTheStickAndItSteers) {
    auto& input = *game->engine().subsystem<InputSystem>();
    NoviceGuide::Gyro& gyro = *guide()->m_gyroGuide;
    auto& control = *gm->m_controlManager;
    press(1);
    // Control is stopped before the mode changes and then started on the stick's own controller
    // with the guide's flyer. The switch back at the end of the test stops it first as well.
    control.StopControl();
    control.SetControlMode(InputController::ControlMode::Joystick);
    control.stickController->StartControl(guide()->m_flyer.get());
    game->Frame();
    // Holds pointers to the lesson's own references, so one loop can check them all. Most belong
    // to other steps than the current one, hence the lookup's true argument, which takes in
    // inactive objects.
    const std::pair<const Ref<SceneObject>*, const char*> prompts[] = {
        {&gyro.m_promptX, "guideTiltXStick"},
        {&gyro.m_promptY, "guideTiltYStick"},
        {&gyro.m_promptXY, "guideFourWaysStick"},
        {&gyro.m_promptDiagonal, "guideDiagonalsStick"},
        {&gyro.m_promptLong, "guideTrailStick"}};
    for (const auto& [prompt, term] : prompts)
        EXPECT_EQ((*prompt)->getComponentInChildren<LocalizedText>(true)->term(), term);
    for (SceneObject* picture : gyro.m_mobile->children())
        EXPECT_EQ(picture->activeSelf(), picture->name() == "Stick") << picture->name();

    InputController::Joystick* stick = control.stickController->m_joystick.get();
    ASSERT_TRUE(stick && stick->isActiveAndEnabled()) << "the stick is on screen";
    SceneObject& player = *guide()->m_flyer;
    const float before = player.transform().localPosition().x;
    // Touches are given in pixels from a corner, while the stick's local position is taken from
    // the middle of the screen. On a 1280 by 720 screen, a stick at (-400, -200) is touched at
    // (240, 160).
    const glm::vec2 rest = glm::vec2(stick->transform().localPosition()) +
                           InputController::Joystick::ScreenSize(game->engine()) * 0.5f;
    const glm::vec2 half = InputController::Joystick::RectSize(*stick->Root()) * 0.5f;
    // The touch gets a frame of its own before it moves, so the stick has hold of the finger when
    // the drag starts. It stays down while the aeroplane is watched and is lifted only afterwards.
    input.injectTouchDown(3, rest);
    game->Frame();
    // Eight tenths of the way from the middle to the edge: with a root 200 pixels wide, the finger
    // moves 80 to the right.
    input.injectTouchMove(3, rest + glm::vec2(half.x * 0.8f, 0.0f));
    EXPECT_TRUE(runUntil([&] { return player.transform().localPosition().x > before + 5.0f; }, 5.0))
        << "dragged right, the aeroplane goes right";
    input.injectTouchUp(3, rest);
    game->Frame();

    control.StopControl();
    control.SetControlMode(InputController::ControlMode::Gyro);
    game->Frame();
    EXPECT_EQ(gyro.m_promptX->getComponentInChildren<LocalizedText>(true)->term(), "guideTiltXKeys");
}

// Drawn, in each language at a landscape phone's two shapes: each step shows its own panel, and no
// panel covers a practice's notes or the aeroplane flying to them (pictures with
// VELOMIR_TEST_PICTURES).
struct Screen {
    const char* language;
    int width, height;
};

class TutorialScreens : public FlownTutorial, public ::testing::WithParamInterface<Screen> {
protected:
    App::Presentation presentation() const override { return App::Presentation::Offscreen; }
    void configure(App::SessionOptions& options) const override {
        options.language = GetParam().language;
        options.frameWidth = GetParam().width;
        options.frameHeight = GetParam().height;
    }
    void picture(const std::string& name) {
        // Nothing is saved unless the variable is set. A name comes out like
        // tutorial-zh-2340-3-start.png; the language and width keep the four screens' pictures
        // apart.
        if (const char* folder = std::getenv("VELOMIR_TEST_PICTURES"))
            game->SaveScreenshot(std::string(folder) + "/tutorial-" + GetParam().language + "-" +
                                 std::to_string(GetParam().width) + "-" + name + ".png");
    }
    // Where a ball of `radius` world units at `world` shows, as a circle in frame pixels.
    std::pair<glm::vec2, float> onScreen(const glm::vec3& world, float radius) {
        Camera* camera = Camera::main(game->engine());
        glm::vec2 centre(camera->worldToScreenPoint(world));
        // The rim is taken along the camera's own right, so the radius isn't foreshortened by the
        // way the object faces. A centre at (640, 360) and a rim at (680, 360) give 40 pixels.
        glm::vec2 rim(camera->worldToScreenPoint(world + camera->transform().right() * radius));
        return {centre, glm::length(rim - centre)};
    }
    // The name of a shown panel of the lesson the circle overlaps, or empty.
    std::string coveredBy(std::pair<glm::vec2, float> circle) {
        game->engine().subsystem<UiSystem>()->layout();
        NoviceGuide::Gyro& gyro = *guide()->m_gyroGuide;
        for (const Ref<SceneObject>* panel :
             {&gyro.m_promptX, &gyro.m_promptY, &gyro.m_promptXY, &gyro.m_promptDiagonal, &gyro.m_promptLong,
              &gyro.m_promptSetting}) {
            if (!(*panel)->activeInHierarchy())
                continue;
            auto corners = (*panel)->getComponent<RectTransform>()->worldCorners();
            glm::vec2 low(corners[0]), high(corners[2]);
            // Clamping the centre to the panel gives the panel's nearest point. For a panel from
            // (100, 100) to (300, 200) and a circle at (320, 150), that is (300, 150), 20 pixels
            // away: a radius of 30 overlaps, one of 20 only touches and doesn't count. A centre
            // inside the panel has distance 0.
            glm::vec2 nearest = glm::clamp(circle.first, low, high);
            if (glm::length(nearest - circle.first) < circle.second)
                return (*panel)->name();
        }
        return "";
    }
    // The shown texts and panels of the tutorial that run into the combo counter (its caption and
    // its count, wherever they stand whether shown or not), by name.
    std::string overCombo() {
        game->engine().subsystem<UiSystem>()->layout();
        SceneObject& combo = *guide()->object().parent()->find("ComboTitle");
        std::vector<std::pair<glm::vec2, glm::vec2>> counter;
        for (const SceneObject* part : {&combo, combo.find("Count")}) {
            auto corners = part->getComponent<RectTransform>()->worldCorners();
            counter.emplace_back(glm::vec2(corners[0]), glm::vec2(corners[2]));
        }
        std::vector<Graphic*> shown;
        guide()->object().getComponentsInChildren<Graphic>(shown);
        std::string found;
        for (const Graphic* graphic : shown) {
            // Graphics that draw nothing are passed over: inactive, disabled or fully transparent
            // ones can't hide the counter.
            if (!graphic->object().activeInHierarchy() || !graphic->enabled() || graphic->color().a <= 0.0f)
                continue;
            auto corners = graphic->object().getComponent<RectTransform>()->worldCorners();
            const glm::vec2 low(corners[0]), high(corners[2]);
            // Two rectangles overlap when they do so on both axes; sharing only an edge isn't
            // enough. The break lists a graphic once even if it runs into both the caption and the
            // count.
            for (const auto& [min, max] : counter)
                if (low.x < max.x && min.x < high.x && low.y < max.y && min.y < high.y) {
                    found += graphic->object().path() + " ";
                    break;
                }
        }
        return found;
    }
};

TEST_P(TutorialScreens, EveryStepSaysWhatToDoAndNoPanelHidesItsTargets) {
    NoviceGuide::Gyro& gyro = *guide()->m_gyroGuide;
    NoviceGuide::Rule& rule = *guide()->m_ruleGuide;
    SceneObject& player = *guide()->m_flyer;
    game->engine().runFor(0.6);
    EXPECT_TRUE(gyro.m_promptX->activeSelf());
    EXPECT_TRUE(gyro.m_mobile->activeSelf());
    picture("0-phone");
    // Indexed by the lesson's step. Steps 0 and 2 are null because kPractices never asks for them;
    // a practice added there would need an entry here first, as the loop dereferences it
    // unchecked.
    const SceneObject* const instructions[] = {nullptr,
                                               gyro.m_promptX.get(),
                                               nullptr,
                                               gyro.m_promptY.get(),
                                               gyro.m_promptXY.get(),
                                               gyro.m_promptDiagonal.get(),
                                               gyro.m_promptLong.get()};
    for (const Practice& practice : kPractices) {
        SCOPED_TRACE(practice.what);
        goTo(practice.step);
        EXPECT_FALSE(gyro.m_mobile->activeSelf());
        EXPECT_TRUE(instructions[practice.step]->activeSelf()) << "the step says what to do";
        game->engine().runFor(0.1);
        picture(std::to_string(practice.step) + "-start");
        EXPECT_EQ(overCombo(), "") << "a panel covers the combo";
        // The trail's step has points instead of single notes, and they are checked with a smaller
        // radius, 2 units against 7.
        if (practice.step == 6) {
            for (const glm::vec3& point : *gyro.m_longNode->m_positions)
                EXPECT_EQ(coveredBy(onScreen(point, 2.0f)), "") << "a trail point is hidden";
        } else {
            for (const auto& note : gyro.m_singleNode->m_nodes) {
                if (note->activeSelf()) {
                    EXPECT_EQ(coveredBy(onScreen(note->transform().position(), 7.0f)), "")
                        << "a note is hidden";
                }
            }
        }
        // Keeps the first panel the aeroplane passes behind. The condition below runs before each
        // frame, so it tests the whole flight as well as waiting for the practice to be cleared,
        // and a brief overlap isn't lost.
        std::string hidden;
        bool cleared = runUntil(
            [&] {
                if (hidden.empty())
                    hidden = coveredBy(onScreen(player.transform().position(), 4.0f));
                return gyro.m_retryBtn->activeSelf();
            },
            30.0);
        EXPECT_TRUE(cleared);
        EXPECT_EQ(hidden, "") << "the aeroplane flew behind a panel";
        picture(std::to_string(practice.step) + "-cleared");
    }
    goTo(7);
    EXPECT_TRUE(rule.m_promptInvincible->activeSelf());
    game->engine().runFor(0.3);
    ASSERT_TRUE(rule.m_arrow->activeSelf());
    // Beside the shield's bar, never over the panel in the middle.
    auto arrow = rule.m_arrow->getComponent<RectTransform>()->worldCorners();
    auto bar = guide()->object().parent()->find("Invincible")->getComponent<RectTransform>()->worldCorners();
    // Up to 60 pixels of overlap are allowed: if the bar ends at x = 400, the arrow's left edge
    // must lie beyond 340. The next check gives the same room upwards.
    EXPECT_GT(arrow[0].x, bar[2].x - 60.0f) << "the arrow points at the shield's bar from its right";
    EXPECT_LT(arrow[0].y, bar[2].y + 60.0f);
    picture("7-shield");
    EXPECT_EQ(overCombo(), "") << "the shield's panel covers the combo";
    // Three taps take the lesson from step 7 to step 10, and the counter must stay free after each
    // one.
    for (int i = 0; i < 3; ++i) {
        tap(guide()->m_nextBtn->object());
        EXPECT_EQ(overCombo(), "") << "a rules panel covers the combo";
    }
    EXPECT_TRUE(rule.m_promptNodeLong->activeSelf());
    EXPECT_TRUE(rule.m_hitMissLong->activeSelf());
    EXPECT_FALSE(rule.m_arrow->activeSelf());
    picture("10-long-notes");
}

// The tutorial's scene as drawn, at a landscape phone's shape, with nothing flying.
class TutorialScene : public Tutorial {
protected:
    static constexpr int kWidth = 1280, kHeight = 720;
    App::Presentation presentation() const override { return App::Presentation::Offscreen; }
    void configure(App::SessionOptions& options) const override {
        options.frameWidth = kWidth;
        options.frameHeight = kHeight;
    }
    void SetUp() override {
        Tutorial::SetUp();
        // Past the level's fade-in: the view at its own brightness.
        auto* fader = Camera::main(game->engine())->object().getComponent<CameraFader>();
        // A camera without a fader counts as ready at once; otherwise the overlay must have become
        // fully transparent, since any remainder would change the measured colours.
        ASSERT_TRUE(runUntil([&] { return !fader || fader->overlayColor().a <= 0.0f; }, 20.0))
            << "the view is still fading in";
    }
    PixelImage frame() {
        RenderSystem& render = *game->engine().subsystem<RenderSystem>();
        // Draws at once without advancing the game, so two pictures taken in a row differ only by
        // what the test changed between them.
        render.renderNow();
        PixelImage image;
        // This has to be an EXPECT: a fatal assertion needs a function that returns nothing, and
        // this one returns the image.
        EXPECT_TRUE(render.readPixels(image));
        return image;
    }
    // The mean grey of a block of pixels; rows are counted from the top, as a picture is looked at.
    static double Shade(const PixelImage& image, int left, int right, int top, int bottom) {
        double sum = 0.0;
        int count = 0;
        for (int row = top; row < bottom; ++row)
            for (int x = left; x < right; ++x) {
                // The image stores its bottom row first, so the row is turned over: in a picture
                // 720 high, row 0 from the top is y = 719. The block must lie inside the image.
                glm::u8vec4 p = image.at(x, image.height - 1 - row);
                sum += (p.r + p.g + p.b) / 3.0;
                ++count;
            }
        return count ? sum / count : 0.0;
    }
};

TEST_F(TutorialScene, TheSandShowsNoFoldDownTheMiddleOfTheView) {
    guide()->NextStep(); // past the phone, which hangs over the middle
    game->engine().runFor(0.3);
    PixelImage image = frame();
    ASSERT_EQ(image.width, kWidth);
    const int middle = kWidth / 2;
    for (int top : {500, 600}) {
        SCOPED_TRACE("rows from " + std::to_string(top));
        // Two strips ten pixels wide, columns 628 to 637 and 642 to 651, leave a small gap around
        // the middle. Averaging over 100 rows evens out the sand's own grain, so what remains is a
        // step in brightness between the two sides.
        double left = Shade(image, middle - 12, middle - 2, top, top + 100);
        double right = Shade(image, middle + 2, middle + 12, top, top + 100);
        EXPECT_LT(std::abs(left - right), 4.0) << "left " << left << ", right " << right;
    }
}

// Each practice's rings whole in view: none is cut by the ground or the water, so each ring's lower
// half draws as much as its upper half.
TEST_F(TutorialScene, EveryPracticeRingShowsWhole) {
    NoviceGuide::Gyro& gyro = *guide()->m_gyroGuide;
    NoviceGuide::GuideSingleNode& single = *gyro.m_singleNode;
    Camera* camera = Camera::main(game->engine());
    for (int step : {1, 3, 4, 5}) {
        while (gyro.m_currentStep < step)
            press(1);
        game->engine().runFor(0.2);
        // A note and its ring share an index in the two lists. Notes this step doesn't use are
        // inactive and are skipped.
        for (std::size_t i = 0; i < single.m_nodes.size(); ++i) {
            if (!single.m_nodes[i]->activeSelf())
                continue;
            SCOPED_TRACE("step " + std::to_string(step) + ", ring " + std::to_string(i));
            SceneObject& ring = *single.m_nodeMeshes[i];
            // The same view is drawn with and without the ring, with no game time in between, so
            // the pixels that differ are the ring's own. It is switched back on before the next
            // ring is measured.
            PixelImage shown = frame();
            ring.setActive(false);
            PixelImage without = frame();
            ring.setActive(true);
            glm::vec3 centre = ring.transform().position();
            glm::vec2 middle(camera->worldToScreenPoint(centre));
            float radius = glm::length(
                glm::vec2(camera->worldToScreenPoint(centre + camera->transform().right() * 7.0f)) - middle);
            // Pixels the ring changes above and below its centre (frames are read bottom row first).
            int above = 0, below = 0;
            // The search box reaches 30 percent past the ring: a radius of 50 pixels gives 65 each
            // way. Parts of the box outside the frame are skipped.
            for (int y = static_cast<int>(middle.y - radius * 1.3f); y <= middle.y + radius * 1.3f; ++y)
                for (int x = static_cast<int>(middle.x - radius * 1.3f); x <= middle.x + radius * 1.3f; ++x) {
                    if (x < 0 || y < 0 || x >= shown.width || y >= shown.height)
                        continue;
                    // Widened to signed integers first, because bytes would wrap: 10 minus 20
                    // would become 246 instead of -10.
                    glm::ivec4 d = glm::ivec4(shown.at(x, y)) - glm::ivec4(without.at(x, y));
                    if (std::abs(d.r) + std::abs(d.g) + std::abs(d.b) > 24)
                        ++(y > middle.y ? above : below);
                }
            // Without a minimum, a ring that isn't drawn at all would give two tiny counts and
            // prove nothing about its halves.
            ASSERT_GT(above, 50) << "the ring shows";
            // The lower half may fall somewhat short, as perspective and shading aren't
            // symmetrical: 100 changed pixels above need more than 80 below.
            EXPECT_GT(below, above * 0.8) << "the ring's lower half is hidden";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TutorialScreens,
                         ::testing::Values(Screen{"en-US", 1280, 720}, Screen{"en-US", 2340, 1080},
                                           Screen{"zh", 1280, 720}, Screen{"zh", 2340, 1080}),
                         [](const auto& info) {
                             // Test names must be unique and may not contain a hyphen, so the
                             // language code is replaced by a word and the width added, as in
                             // Chinese2340. Another language, or a second height at the same
                             // width, would need more in the name.
                             return std::string(info.param.language[0] == 'z' ? "Chinese" : "English") +
                                    std::to_string(info.param.width);
                         });

} // namespace
} // namespace Corvane::Velomir
