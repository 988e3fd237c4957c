/*
 * Checks how hits, misses and long notes change the combo counters, the health and the texts on
 * screen. Each test sends its events through the game manager, then reads the Combo and
 * HealthSystem that the manager points at, or the colours, text and scale of the display. MaxScore
 * starts a level and zeroes the combo's counters, so a test calls it again when it needs a clean
 * start. The miss word and the pulsing count run on engine time, so their tests step the engine by
 * measured seconds.
 */
#include <gtest/gtest.h>
#include <vector>

#include "flow/GameManager.h"
#include "platform/anim/TweenSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "scoring/Combo.h"
#include "scoring/HealthSystem.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::ScoreSystem {
namespace {

using Platform::SceneObject;
using Testing::EngineTest;

// The flight interface's combo counter and the rig's health system, reached through the game
// manager's relays as the note engine reaches them. The game manager is not booted (its object stays
// inactive): only its relays and its two references take part.
class ComboTest : public EngineTest {
protected:
    GameManager* manager = nullptr;
    Combo* combo = nullptr;
    SceneObject* count = nullptr;
    Platform::Text* titleText = nullptr;
    Platform::Text* countText = nullptr;
    Platform::Text* missText = nullptr;
    // The colours the scene gave the two texts.
    const glm::vec4 titleColor{1.0f, 0.5f, 0.2f, 1.0f};
    const glm::vec4 countColor{0.2f, 0.8f, 1.0f, 1.0f};
    HealthSystem* health = nullptr;

    void SetUp() override {
        addSubsystems({.tweens = true});
        SceneObject& managerObject = engine.createObject("GameManager");
        // Deactivated before the component goes on, so the manager is never part of an active
        // object.
        managerObject.setActive(false);
        manager = &managerObject.addComponent<GameManager>();
        GameManager::instance = manager;
        ::Corvane::Velomir::ScoreSystem::ComboReporter::current = manager;

        SceneObject& title = engine.createObject("ComboTitle");
        count = &engine.createObject("Count", &title.transform());
        titleText = &title.addComponent<Platform::Text>("combo");
        titleText->setColor(titleColor);
        // Starts at a value no test reaches, so a count that reads x0 at the level's start must
        // have been rewritten.
        countText = &count->addComponent<Platform::Text>("x99");
        countText->setColor(countColor);
        missText = &engine.createObject("Miss", &title.transform()).addComponent<Platform::Text>("miss");
        // The miss word's test compares against the same values exactly, so change both together.
        missText->setColor({1.0f, 0.3f, 0.25f, 1.0f});
        combo = &title.addComponent<Combo>();
        // Only the miss text is handed over. The title and count texts already sit on the title
        // object and its child when Combo is added, and it has to find them there.
        combo->m_missText = missText;
        health = &engine.createObject("Vehicles").addComponent<HealthSystem>();
        manager->m_combo = combo;
        manager->m_healthSystem = health;
        engine.frame();
        combo->MaxScore(90);
        health->MaxScore(90);
    }

    void TearDown() override {
        // Both pointers are static and outlive one test's engine, so they are cleared before the
        // base class tears down.
        GameManager::instance = nullptr;
        ::Corvane::Velomir::ScoreSystem::ComboReporter::current = nullptr;
        EngineTest::TearDown();
    }
};

enum class Event { Hit, Miss, LongComplete, LongLeft };

struct Step {
    Event event;
    // Read only for the two long note events; a hit or a miss leaves it at 0.
    int segments = 0;
};

struct CounterCase {
    const char* label;
    bool invincible;
    std::vector<Step> steps;
    int total;
    int best;
    int running;
    int addition;
    int health;
};

// A long note counts once in the combo whatever its length, while its segments go into the
// addition: 10 complete give 10 + 10 / 10 = 11, 9 give 9 + 0 = 9 in whole numbers, and 4 of a note
// left early give 4 with no bonus. Health starts at 5 and a miss takes 1. The invincible row stays
// last, so no later row runs with the state it sets.
const CounterCase kCounterCases[] = {
    {"a miss at combo 0 still costs health", false, {{Event::Miss}}, 0, 0, 0, 0, 4},
    {"a miss ends the running combo and keeps the best",
     false,
     {{Event::Hit}, {Event::Hit}, {Event::Hit}, {Event::Miss}, {Event::Hit}, {Event::Hit}},
     5,
     3,
     2,
     0,
     4},
    {"a complete long note of 10 segments earns a tenth more",
     false,
     {{Event::LongComplete, 10}},
     1,
     1,
     1,
     11,
     5},
    {"9 segments: the tenth truncates to 0", false, {{Event::LongComplete, 9}}, 1, 1, 1, 9, 5},
    {"a long note left after 4 of 10 keeps the combo",
     false,
     {{Event::Hit}, {Event::LongLeft, 4}},
     2,
     2,
     2,
     4,
     5},
    {"a miss while invincible resets the combo but costs nothing",
     true,
     {{Event::Hit}, {Event::Hit}, {Event::Hit}, {Event::Miss}},
     3,
     3,
     0,
     0,
     5},
};

TEST_F(ComboTest, HitsMissesAndLongNotesFeedTheCounters) {
    for (const CounterCase& c : kCounterCases) {
        SCOPED_TRACE(c.label);
        // All rows share one fixture, so without this restart the counts would add up from row to
        // row.
        combo->MaxScore(90);
        health->MaxScore(90);
        if (c.invincible)
            health->SetInvincible(true, 15.0f);
        for (const Step& s : c.steps) {
            switch (s.event) {
            case Event::Hit:
                manager->ScorePlus(1);
                break;
            case Event::Miss:
                manager->MissNote(-1);
                break;
            case Event::LongComplete:
                manager->LongNoteAddition(s.segments, true);
                break;
            case Event::LongLeft:
                manager->LongNoteAddition(s.segments, false);
                break;
            }
        }
        EXPECT_EQ(combo->TotalComboCount(), c.total);
        EXPECT_EQ(combo->ComboMax(), c.best);
        EXPECT_EQ(combo->ComboCount(), c.running);
        EXPECT_EQ(combo->LongNodeHitAddition(), c.addition);
        EXPECT_EQ(health->CurrentHealth(), c.health);
    }
}

TEST_F(ComboTest, ANewLevelStartsFromZeroAndTheResultClearsOnlyTheDisplay) {
    for (int i = 0; i < 4; ++i)
        manager->ScorePlus(1);
    // Brings the count to 4 + 1 = 5 and leaves an addition behind, so the zero expected of it
    // below means something.
    manager->LongNoteAddition(10, true);
    combo->ResetUI();
    EXPECT_EQ(combo->TotalComboCount(), 5) << "the result's reset leaves the counters";
    EXPECT_EQ(combo->ComboMax(), 5);

    combo->MaxScore(90);
    EXPECT_EQ(combo->TotalComboCount(), 0);
    EXPECT_EQ(combo->ComboMax(), 0);
    EXPECT_EQ(combo->ComboCount(), 0);
    EXPECT_EQ(combo->LongNodeHitAddition(), 0);
}

TEST_F(ComboTest, TheDisplayShowsOnlyARunningComboInTheScenesColours) {
    // The parameter hides the fixture's count object inside the lambda. Only the alpha may vary;
    // the scene's red, green and blue must come back exactly.
    auto shows = [&](float alpha, const char* count) {
        EXPECT_EQ(titleText->color(), glm::vec4(glm::vec3(titleColor), alpha));
        EXPECT_EQ(countText->color(), glm::vec4(glm::vec3(countColor), alpha));
        EXPECT_EQ(countText->text(), count);
    };
    {
        SCOPED_TRACE("level start");
        shows(0.0f, "x0");
    }
    for (int i = 0; i < 12; ++i)
        manager->ScorePlus(1);
    {
        SCOPED_TRACE("twelve hits");
        shows(1.0f, "x12");
    }
    combo->HideUI();
    {
        SCOPED_TRACE("interface hidden");
        shows(0.0f, "x12");
    }
    // ShowUI has to reactivate the object as well as restore the alpha, so it is switched off
    // first.
    combo->object().setActive(false);
    combo->ShowUI();
    EXPECT_TRUE(combo->object().activeSelf());
    {
        SCOPED_TRACE("interface shown");
        shows(1.0f, "x12");
    }
    manager->MissNote(-1);
    // With the running combo at 0, showing the interface must not bring the texts back.
    combo->ShowUI();
    {
        SCOPED_TRACE("after a miss");
        shows(0.0f, "x0");
    }
    manager->ScorePlus(1);
    {
        SCOPED_TRACE("the next hit counts from 1 again");
        shows(1.0f, "x1");
    }
}

// No health is shown, so every miss must be seen: the miss word flashes in full, holds, fades away,
// and a second miss during the fade shows it in full again. Hiding the interface hides it at once.
TEST_F(ComboTest, EveryMissFlashesTheMissWordWhichThenFades) {
    const glm::vec3 red{1.0f, 0.3f, 0.25f};
    auto missAlpha = [&] {
        EXPECT_EQ(glm::vec3(missText->color()), red) << "only the alpha changes";
        return missText->color().a;
    };
    EXPECT_EQ(missAlpha(), 0.0f) << "hidden at the level's start";
    manager->ScorePlus(1);
    EXPECT_EQ(missAlpha(), 0.0f) << "a hit shows no miss";
    struct Moment {
        double after; // seconds since the previous moment
        bool missFirst;
        float low, high;
    };
    // The second and third waits add up to the full hold plus half the fade, where the alpha must
    // lie somewhere between its ends; the wide bounds leave the shape of the fade free. The next
    // miss comes at that point and must return to 1 at once.
    const Moment moments[] = {
        {0.0, true, 1.0f, 1.0f},
        {Combo::k_MissHoldSeconds * 0.8, false, 1.0f, 1.0f},
        {Combo::k_MissHoldSeconds * 0.2 + Combo::k_MissFadeSeconds * 0.5, false, 0.05f, 0.95f},
        {0.0, true, 1.0f, 1.0f},
        {Combo::k_MissHoldSeconds + Combo::k_MissFadeSeconds + 0.1, false, 0.0f, 0.0f},
    };
    int step = 0;
    for (const Moment& m : moments) {
        SCOPED_TRACE("moment " + std::to_string(step++));
        if (m.missFirst)
            manager->MissNote(-1);
        runSeconds(m.after);
        EXPECT_GE(missAlpha(), m.low);
        EXPECT_LE(missAlpha(), m.high);
    }
    manager->MissNote(-1);
    combo->HideUI();
    EXPECT_EQ(missAlpha(), 0.0f) << "hidden with the interface";
    // Time passes because a fade still running would write the alpha again after HideUI.
    runSeconds(0.2);
    EXPECT_EQ(missAlpha(), 0.0f) << "and it stays hidden";
}

TEST_F(ComboTest, APulseInProgressIsNotRestarted) {
    const glm::vec3 rest(1.0f);
    manager->ScorePlus(1);
    runSeconds(0.1);
    EXPECT_NE(count->transform().localScale(), rest) << "the count pulses on a hit";

    // The second hit comes at 0.1 s and the check at 0.21 s. A restarted pulse would last until
    // 0.3 s and still be off its rest scale here.
    manager->ScorePlus(1);
    runSeconds(0.11);
    EXPECT_EQ(count->transform().localScale(), rest) << "the first pulse ran to its end at 0.2 s";

    manager->ScorePlus(1);
    runSeconds(0.05);
    EXPECT_NE(count->transform().localScale(), rest) << "a finished pulse plays again";
    EXPECT_EQ(Platform::TweenSystem::of(engine).activeCount(), 1u) << "one pulse, created once";
    runSeconds(0.2);
    EXPECT_EQ(count->transform().localScale(), rest);
}

} // namespace
} // namespace Corvane::Velomir::ScoreSystem
