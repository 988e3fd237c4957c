// Long notes: the trail built from the head's placement up to its time, eaten point by point, the
// three outcomes and their single report, and the rings along the trail.
#include <gtest/gtest.h>

#include "NoteEngineFixture.h"
#include "notes/Focus.h"
#include "notes/NodeRing.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace Corvane::Velomir::Notes {
namespace {

using Kind = H_NoteManager::Report::Kind;
using Testing::NoteEngineTest;

constexpr double kFrame = 1.0 / 60.0;

class LongNoteTest : public NoteEngineTest {
protected:
    H_LongNote* Trail() const {
        return manager->notes[0].obj ? manager->notes[0].obj->getComponent<H_LongNote>() : nullptr;
    }
    // Flies until the head's time and returns the trail as built by then.
    H_LongNote& FlyToTheHead() {
        EXPECT_TRUE(FlyUntil([&] { return manager->NextNoteToJudge() == 1; }, 10.0));
        return *Trail();
    }
};

// A 1.5 s hold is 5 points; placed 2 s ahead, all 5 are built (the last 1.2 s after the first).
TEST_F(LongNoteTest, TrailBuiltInFullWhenPlacedTwoSecondsAheadIsEatenWhole) {
    Build({Long(3.0f, 1.5f)}, 1.0f, 2.0f);
    Start();
    ASSERT_TRUE(FlyUntil([&] { return Trail() != nullptr; }, 5.0));
    H_LongNote& trail = *Trail();
    EXPECT_NEAR(FlightTime(), 2.0, 2.5 * kFrame);
    ASSERT_TRUE(FlyUntil([&] { return trail.positions.size() == 5; }, 3.0));
    std::vector<glm::vec3> built = trail.positions;
    // One interval of flight apart along the path (50 m/s), wound around it.
    for (std::size_t i = 1; i < built.size(); ++i)
        EXPECT_NEAR(built[i].z - built[i - 1].z, 15.0f, 1.0f) << i;
    EXPECT_EQ(trail.m_renderer->positionCount(), 5u);
    EXPECT_EQ(manager->m_focusTargets.front().get(), trail.ballParent.get());
    EXPECT_NEAR(glm::length(trail.ballParent->transform().position() - built[0]), 0.0f, 1e-3f);

    FlyToTheHead();
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(trail.ball->activeSelf()); // the head was eaten at its time
    EXPECT_FALSE(manager->m_focus->Shown());
    // With one point left the completion bursts go off on it.
    ASSERT_TRUE(FlyUntil([&] { return trail.positions.size() == 1; }, 2.0));
    for (auto* burst : {trail.noteParticle1.get(), trail.noteParticle2.get()}) {
        EXPECT_TRUE(burst->isPlaying());
        EXPECT_NEAR(glm::length(burst->transform().position() - built[4]), 0.0f, 1e-3f);
    }
    EXPECT_TRUE(reports.empty());
    ASSERT_TRUE(FlyUntil([&] { return !reports.empty(); }, 3.0));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].report.kind, Kind::LongNoteAddition);
    EXPECT_EQ(reports[0].report.value, 5);
    EXPECT_TRUE(reports[0].report.complete);
    EXPECT_NEAR(reports[0].flightTime, 4.0 + 1.5, 6.0 * kFrame);
    // Back to the pool a second after completion, its trail dropped.
    runSeconds(0.9);
    EXPECT_TRUE(manager->notes[0].obj->activeSelf());
    runSeconds(0.2);
    EXPECT_FALSE(manager->notes[0].obj->activeSelf());
    EXPECT_FALSE(trail.HasPositions());
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(LongNoteTest, TrailPlacedOneSecondAheadHasFourPointsWhenEatingStarts) {
    Build({Long(3.0f, 1.5f)}, 1.0f, 1.0f);
    Start();
    std::size_t built = 0;
    ASSERT_TRUE(FlyUntil(
        [&] {
            if (Trail() && manager->NextNoteToJudge() == 0)
                built = Trail()->positions.size();
            return manager->NextNoteToJudge() == 1;
        },
        10.0));
    // Points at 0, 0.3, 0.6 and 0.9 s; eating stopped the building.
    EXPECT_EQ(built, 4u);
    H_LongNote& trail = *Trail();
    EXPECT_FALSE(trail.SetCor.running());
    runSeconds(0.5);
    EXPECT_EQ(trail.positions.size(), 2u);
    ASSERT_TRUE(FlyUntil([&] { return !reports.empty(); }, 3.0));
    runSeconds(1.0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].report.kind, Kind::LongNoteAddition);
    EXPECT_EQ(reports[0].report.value, 4);
    EXPECT_TRUE(reports[0].report.complete);
}

TEST_F(LongNoteTest, LeavingTheTrailReportsWhatWasEatenAndGreysIt) {
    H_NoteManager& m = Build({Long(3.0f, 1.5f)}, 1.0f, 2.0f);
    Start();
    H_LongNote& trail = FlyToTheHead();
    ASSERT_TRUE(FlyUntil([&] { return trail.positions.size() == 3; }, 2.0)); // two eaten
    pilot->away = true;
    ASSERT_TRUE(FlyUntil([&] { return !reports.empty(); }, 2.0));
    EXPECT_EQ(reports[0].report.kind, Kind::LongNoteAddition);
    EXPECT_EQ(reports[0].report.value, 2);
    EXPECT_FALSE(reports[0].report.complete);
    EXPECT_EQ(trail.m_renderer->startColor, m.startColor);
    EXPECT_EQ(trail.m_renderer->endColor, m.endColor);
    EXPECT_FALSE(trail.EatCor.running());
    for (const auto& ring : trail.m_nodeGenerator->m_dots)
        EXPECT_FALSE(ring->activeSelf());
    runSeconds(2.9);
    EXPECT_TRUE(m.notes[0].obj->activeSelf());
    runSeconds(0.2);
    EXPECT_FALSE(m.notes[0].obj->activeSelf());
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(LongNoteTest, MissedHeadIsOneMiss) {
    Build({Long(3.0f, 1.5f)}, 1.0f, 2.0f);
    pilot->parked = true;
    Start();
    FlyToTheHead();
    runSeconds(3.0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].report.kind, Kind::MissNote);
    EXPECT_EQ(reports[0].report.value, -1);
    EXPECT_EQ(reports[0].report.noteIndex, 0);
}

TEST_F(LongNoteTest, RingsSitAtTheHeadAndEveryFourthPointAndGoAsTheyAreEaten) {
    Build({Long(4.0f, 2.7f)}, 1.0f, 3.0f);
    Start();
    ASSERT_TRUE(FlyUntil([&] { return Trail() && Trail()->positions.size() == 9; }, 8.0));
    H_LongNote& trail = *Trail();
    const NodeRing& rings = *trail.m_nodeGenerator;
    const auto& points = trail.positions;
    auto shown = [&](std::size_t i) { return rings.m_dots[i]->activeSelf(); };
    auto at = [&](std::size_t ring, std::size_t point) {
        return glm::length(rings.m_dots[ring]->transform().position() - points[point]) < 1e-3f;
    };
    ASSERT_GE(rings.m_dots.size(), 3u);
    EXPECT_TRUE(shown(0) && at(0, 0));
    EXPECT_TRUE(shown(1) && at(1, 3));
    EXPECT_TRUE(shown(2) && at(2, 7));
    for (std::size_t i = 3; i < rings.m_dots.size(); ++i)
        EXPECT_FALSE(shown(i)) << i;
    // Each ring lies across the trail.
    glm::vec3 along = glm::normalize(points[1] - points[0]);
    EXPECT_NEAR(std::abs(glm::dot(rings.m_dots[0]->transform().forward(), along)), 1.0f, 1e-4f);

    ASSERT_TRUE(FlyUntil([&] { return manager->NextNoteToJudge() == 1 && points.size() == 5; }, 5.0));
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(2));
}

} // namespace
} // namespace Corvane::Velomir::Notes
