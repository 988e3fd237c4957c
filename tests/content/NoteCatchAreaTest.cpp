// What a ring draws around itself is what its judgement catches: on a real level, with its own note
// scale, the aeroplane flown with its centre just inside the drawn catch area scores the note, and
// just outside it misses, in every direction around the ring.
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <optional>

#include "control/ControlManager.h"
#include "flow/GameFixture.h"
#include "notes/H_Note.h"
#include "notes/H_NoteManager.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace Corvane::Velomir {
namespace {

using Notes::H_NoteManager;
using Platform::SceneObject;

class NoteCatchArea : public Testing::GameTest, public ::testing::WithParamInterface<int> {
protected:
    // The drawn catch area's outer edge, in world units from its centre.
    static float DrawnRadius(const SceneObject& area) {
        const auto* renderer = area.getComponent<Platform::MeshRenderer>();
        float outer = 0.0f;
        for (const glm::vec3& v : renderer->mesh()->positions)
            outer = std::max(outer, glm::length(glm::vec2(v)));
        const glm::vec3 centre = area.transform().position();
        return glm::length(area.transform().transformPoint({outer, 0.0f, 0.0f}) - centre);
    }

    // A single note at least `gap` seconds from its neighbours, not yet placed, from `from` on.
    static std::optional<int> LoneNote(const H_NoteManager& m, int from, float gap) {
        const int count = static_cast<int>(m.notes.size());
        for (int k = std::max(from, 1); k + 1 < count; ++k)
            if (m.notes[k].length < 1.0f && m.notes[k - 1].length < 1.0f && !m.notes[k].obj &&
                m.notes[k].time - m.notes[k - 1].time >= gap && m.notes[k + 1].time - m.notes[k].time >= gap)
                return k;
        return std::nullopt;
    }
};

TEST_P(NoteCatchArea, APlaneDrawnInsideItIsHitAndOneDrawnOutsideIsNot) {
    const int level = GetParam();
    GameManager& gm = boot();
    H_LevelManager::instance->levels[level].isUnlocked = true;
    ASSERT_TRUE(H_LevelManager::instance->StartLevel(level, 0, 0, nullptr));
    ASSERT_TRUE(runUntil([&] { return gm.state == GameManager::GameState::Playing; }, 10.0));
    gm.SetInvincible(true, 1000.0f);
    // Nobody steers: the test holds the aeroplane where each case needs it.
    gm.m_controlManager->StopControl();
    SceneObject& player = *gm.m_player;
    const SceneObject& drawnPlane = *player.find("Mesh");
    auto* scheduler = engine.find("NoteManager(Clone)")->getComponent<H_NoteManager>();
    std::map<int, bool> judged;
    scheduler->onReport = [&](const H_NoteManager::Report& r) {
        if (r.kind == H_NoteManager::Report::Kind::ScorePlus)
            judged.emplace(r.noteIndex, true);
        else if (r.kind == H_NoteManager::Report::Kind::MissNote)
            judged.emplace(r.noteIndex, false);
    };

    const struct {
        float share; // of the drawn radius, from the ring's centre to the plane's
        float degrees;
        bool hit;
    } cases[] = {{0.0f, 0.0f, true},     {0.92f, 0.0f, true},   {1.08f, 0.0f, false},
                 {0.94f, 90.0f, true},   {1.06f, 90.0f, false}, {0.94f, 200.0f, true},
                 {1.06f, 200.0f, false}, {0.92f, 300.0f, true}, {1.08f, 300.0f, false}};
    int from = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(level) + ", " + std::to_string(c.share) +
                     " of the radius at " + std::to_string(c.degrees) + " degrees");
        const std::optional<int> lone = LoneNote(*scheduler, from, 0.3f);
        ASSERT_TRUE(lone) << "no note left to fly";
        const int k = *lone;
        from = k + 1;
        ASSERT_TRUE(runUntil([&] { return scheduler->notes[k].obj && scheduler->notes[k].hNote; }, 30.0));
        Notes::H_Note& note = *scheduler->notes[k].hNote;
        ASSERT_TRUE(note.catchArea && note.catchArea->activeInHierarchy()) << "the ring shows its catch area";
        const float radius = DrawnRadius(*note.catchArea);
        EXPECT_GT(radius, 7.0f * scheduler->m_nodeScale) << "wider than the ring's tube";
        const glm::vec2 way(std::cos(glm::radians(c.degrees)), std::sin(glm::radians(c.degrees)));
        // Every frame until the note is judged: the plane beside the ring's centre, across the line
        // it flies along.
        const bool done = runUntil(
            [&] {
                if (judged.count(k))
                    return true;
                const Platform::Transform& rig = *player.transform().parent();
                const glm::vec3 ring = rig.inverseTransformPoint(note.transform().position());
                player.transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
                player.transform().setLocalPosition(
                    glm::vec3(glm::vec2(ring) + way * (c.share * radius), 0.0f));
                return false;
            },
            30.0);
        ASSERT_TRUE(done) << "note " << k << " was not judged";
        // Where the plane was drawn at the judgement, against the catch area drawn then.
        const glm::vec3 forward = player.transform().forward();
        glm::vec3 across = drawnPlane.transform().position() - note.transform().position();
        across -= forward * glm::dot(across, forward);
        EXPECT_NEAR(glm::length(across), c.share * radius, 0.02f * radius)
            << "the plane stood where it was put";
        EXPECT_EQ(judged[k], c.hit) << "note " << k;
        EXPECT_FALSE(note.catchArea->activeInHierarchy()) << "a judged note keeps no catch area";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, NoteCatchArea, ::testing::Values(0, 4, 9),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

} // namespace
} // namespace Corvane::Velomir
