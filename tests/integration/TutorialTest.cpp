// The tutorial level as a player meets it: its steps, what it reports, its practices' fixed hit
// order, and the way back to the shop.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "guide/Guide.h"
#include "guide/GuideLongNode.h"
#include "guide/GuideSingleNode.h"
#include "guide/Gyro.h"
#include "guide/Rule.h"
#include "platform/input/InputSystem.h"
#include "platform/services/AnalyticsClient.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;
using NoviceGuide::Guide;

// Enters the tutorial through the game manager and waits until its guide shows. Tests then press
// through the steps or move the player, and read the guide's own counters and the recorded
// analytics events.
class Tutorial : public ::testing::Test {
protected:
    // Asked from SetUp, not from a constructor, so a derived fixture's answer is used. None is
    // enough for tests that look at state only.
    virtual App::Presentation presentation() const { return App::Presentation::None; }

    void SetUp() override {
        App::SessionOptions options;
        options.presentation = presentation();
        options.dataDir = data.path().string();
        game = std::make_unique<App::GameSession>(options);
        game->Boot();
        game->engine().runFor(0.5);
        gm = GameManager::instance;
        gm->EnterNoviceGuide();
        // Waits for the guide to be both found and active, for at most 300 frames. The asserts
        // below tell a guide that was not found from one that is hidden.
        for (int i = 0; i < 300 && !(guide() && guide()->object().activeSelf()); ++i)
            game->Frame();
        ASSERT_NE(guide(), nullptr);
        ASSERT_TRUE(guide()->object().activeSelf()) << "the guide shows when its level has loaded";
        game->engine().runFor(0.2);
    }

    // Found once it shows (a hidden object is not found by path), then held.
    Guide* guide() {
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
            // Searching backwards from position 0 can match only at the start, so this keeps names
            // that begin with "step-" and skips other progression events.
            if (name.rfind("step-", 0) == 0)
                out.push_back(e.value("status", "") + ":" + name);
        }
        return out;
    }
    void press(int times) {
        for (int i = 0; i < times; ++i) {
            guide()->NextStep();
            // Each press gets a tenth of a second to take effect before the next one.
            game->engine().runFor(0.1);
        }
    }
    // Puts the player over a practice note, as if it had steered there.
    void flyTo(SceneObject& note) {
        SceneObject& player = *guide()->m_flyer;
        glm::vec3 target = note.transform().position();
        glm::vec3 here = player.transform().position();
        glm::vec3 forward = player.transform().forward();
        // Takes away the part of the offset that lies along the flight direction, so the player
        // moves sideways only. With forward (0, 0, 1), the player at the origin and the note at
        // (3, 2, 10), the shift is (3, 2, 0). It needs forward to have length 1.
        glm::vec3 across = (target - here) - forward * glm::dot(target - here, forward);
        player.transform().setPosition(here + across);
        // The game has to run a frame at the new position before the hit counter can change.
        game->Frame();
    }

    Testing::TempDir data;
    std::unique_ptr<App::GameSession> game;
    GameManager* gm = nullptr;
    Ref<Guide> m_guide;
};

TEST_F(Tutorial, ElevenPressesFinishItOnceAndGoBackToTheShop) {
    EXPECT_TRUE(gm->isGuideLevel);
    // Step 1 is showing at the start, so the eleventh press is the one that leaves step 11. The
    // single event expected below means the ten presses before it report nothing.
    press(11);
    EXPECT_FALSE(guide()->object().activeSelf());
    const auto reported = steps();
    EXPECT_EQ(reported, std::vector<std::string>{"Complete:step-11"});
    for (int i = 0; i < 600 && gm->state != GameManager::GameState::InShop; ++i)
        game->Frame();
    EXPECT_EQ(gm->state, GameManager::GameState::InShop);
    EXPECT_TRUE(game->engine().subsystem<InputSystem>()->gyro().enabled()) << "the gyroscope is back on";
}

TEST_F(Tutorial, LeavingReportsTheStepReached) {
    // Three presses from step 1 lead to step 4, the step the failure event must name.
    press(3);
    guide()->Exit();
    EXPECT_EQ(steps(), std::vector<std::string>{"Fail:step-4"});
}

TEST_F(Tutorial, PracticeNotesCountOnlyInTheirFixedOrderAndARetryLaysThemAgain) {
    press(1); // step 1: the horizontal practice
    auto& single = *guide()->m_gyroGuide->m_singleNode;
    ASSERT_EQ(single.m_nodeCountToHit, 2);
    flyTo(*single.m_nodes[0]); // the left note first counts nothing
    // The early pass neither counts nor uses the note up: the same note is flown to again below,
    // after the right one, and then brings the count to 0.
    EXPECT_EQ(single.m_nodeCountToHit, 2);
    flyTo(*single.m_nodes[1]);
    EXPECT_EQ(single.m_nodeCountToHit, 1);
    flyTo(*single.m_nodes[0]);
    EXPECT_EQ(single.m_nodeCountToHit, 0);
    ASSERT_TRUE(guide()->m_gyroGuide->m_retryBtn->activeSelf()) << "a cleared practice offers a retry";
    guide()->m_gyroGuide->Retry();
    EXPECT_EQ(single.m_nodeCountToHit, 2);
    EXPECT_TRUE(single.m_nodes[0]->activeSelf());
    // The practice counts its steps from 0 while the guide counts from 1, so one press gives 1
    // here. A retry must not move it on.
    EXPECT_EQ(guide()->m_gyroGuide->m_currentStep, 1) << "the same practice again";
}

TEST_F(Tutorial, TheLongPracticeRestoresItsWholeTrailOnARetry) {
    press(6); // step 6: the long practice
    auto& trail = *guide()->m_gyroGuide->m_longNode;
    ASSERT_TRUE(trail.m_positions.has_value());
    ASSERT_EQ(trail.m_positions->size(), 40u);
    // A copy, because collecting points removes them from the trail's own list and the retry is
    // compared with the full original.
    const std::vector<glm::vec3> built = *trail.m_positions;
    SceneObject& player = *guide()->m_flyer;
    // Each round moves the player onto whichever point is now first, and exactly one must go per
    // frame: 40, 39, 38, 37.
    for (int i = 0; i < 3; ++i) {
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
    // Eight presses are enough to finish the motion part, so the flag checked next is set and
    // there is something for the second showing to reset.
    press(8);
    EXPECT_TRUE(guide()->m_gyroGuideComplete);
    // Kept to compare identity: equal values after Show mean the same tween is reused, not a new
    // one started beside it.
    auto firstTween = guide()->m_gyroGuide->rotateAnimX();
    // Left, and shown again (as a new visit of the tutorial does).
    guide()->Hide();
    guide()->Show();
    EXPECT_EQ(guide()->m_currentStep, 1);
    EXPECT_EQ(guide()->m_gyroGuide->m_currentStep, 0);
    EXPECT_FALSE(guide()->m_gyroGuideComplete);
    EXPECT_EQ(guide()->m_gyroGuide->rotateAnimX(), firstTween) << "the illustration's tweens are made once";
}

// Drawn: each step shows its own panel (pictures with VELOMIR_TEST_PICTURES).
class TutorialScreens : public Tutorial {
protected:
    App::Presentation presentation() const override { return App::Presentation::Offscreen; }
};

// The presses add up from one group to the next: 1, 5, 6, 7 and 10 in all, matching the numbers in
// the picture names. The panels belong to the motion guide up to 6 and to the rule guide from 7.
TEST_F(TutorialScreens, EachStepShowsItsPanel) {
    auto picture = [&](const std::string& name) {
        if (const char* folder = std::getenv("VELOMIR_TEST_PICTURES"))
            game->SaveScreenshot(std::string(folder) + "/tutorial-" + name + ".png");
    };
    NoviceGuide::Gyro& gyro = *guide()->m_gyroGuide;
    NoviceGuide::Rule& rule = *guide()->m_ruleGuide;
    game->engine().runFor(0.6);
    EXPECT_TRUE(gyro.m_promptX->activeSelf());
    EXPECT_TRUE(gyro.m_mobile->activeSelf());
    picture("0-phone");
    press(1);
    EXPECT_FALSE(gyro.m_mobile->activeSelf());
    EXPECT_TRUE(gyro.m_singleNode->m_nodes[1]->activeSelf());
    picture("1-left-right");
    press(4);
    picture("5-diagonals");
    press(1);
    EXPECT_TRUE(gyro.m_longNode->m_longNode->activeSelf());
    picture("6-long");
    press(1);
    EXPECT_TRUE(rule.m_promptInvincible->activeSelf());
    // Gives the arrow time to appear; it is checked after this wait and not straight after the
    // press.
    game->engine().runFor(0.3);
    EXPECT_TRUE(rule.m_arrow->activeSelf());
    picture("7-shield");
    press(3);
    EXPECT_TRUE(rule.m_promptNodeLong->activeSelf());
    EXPECT_TRUE(rule.m_hitMissLong->activeSelf());
    EXPECT_FALSE(rule.m_arrow->activeSelf());
    picture("10-long-notes");
}

} // namespace
} // namespace Corvane::Velomir
