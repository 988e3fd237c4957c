// Hit detection and the note objects: the distance across the flight line, the hit levels, the
// pool's reuse of the lowest free slot, the hit and miss responses, and scenery avoidance.
#include <cmath>
#include <gtest/gtest.h>

#include "NoteEngineFixture.h"
#include "flow/SoundManager.h"
#include "notes/H_NotePool.h"
#include "notes/NotePatternController.h"
#include "platform/audio/AudioClips.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace Corvane::Velomir::Notes {
namespace {

using Kind = H_NoteManager::Report::Kind;
using Testing::NoteEngineTest;

// IsHit measures what is left of node minus player once the part along forward is taken out. In
// the turned case the offset is 100 along the diagonal plus 17 up, so the 100 drops out and 17
// remains, inside the 18 allowed.
TEST(HitTest, OnlyTheDistanceAcrossTheFlightLineCounts) {
    struct Case {
        glm::vec3 node, player, forward;
        float maxDist;
        bool hit;
        float dist;
    };
    const glm::vec3 z{0, 0, 1};
    const glm::vec3 diagonal = glm::normalize(glm::vec3(1, 0, 1));
    const glm::vec3 origin{0.0f};
    const Case cases[] = {
        {{10, 0, 50}, origin, z, 18, true, 10},         // to the side and well ahead
        {{10, 0, -50}, origin, z, 18, true, 10},        // behind counts too
        {{18.5f, 0, 0}, origin, z, 18, false, 18.5f},   // level with the aeroplane
        {{0, 18.5f, 900}, origin, z, 18, false, 18.5f}, // far ahead changes nothing
        {{0, -18, 30}, origin, z, 18, true, 18},        // exactly at the edge
        {{0, 0, 0}, origin, z, 18, true, 0},
        // A turned aeroplane away from the origin: 100 ahead along its line, 17 up.
        {glm::vec3(5, 5, 5) + diagonal * 100.0f + glm::vec3(0, 17, 0), {5, 5, 5}, diagonal, 18, true, 17},
    };
    for (const Case& c : cases) {
        // No distance is negative, so a call that failed to write dist would fail the check below.
        // The 18.5 cases show that it is written on a miss as well.
        float dist = -1.0f;
        EXPECT_EQ(H_NoteManager::IsHit(c.node, c.player, c.forward, c.maxDist, dist), c.hit)
            << c.node.x << "," << c.node.y << "," << c.node.z;
        EXPECT_NEAR(dist, c.dist, 1e-3f);
        EXPECT_EQ(H_NoteManager::IsHit(c.node, c.player, c.forward, c.maxDist), c.hit);
    }
}

// The upper bounds of PERFECT and GREAT belong to the better level: 14.0 is still PERFECT and
// 14.01 is already GREAT. From 16.5 up to 25 the level is GOOD.
TEST(HitTest, HitLevelBounds) {
    struct Case {
        float dist;
        HitLevel level;
    };
    for (Case c :
         {Case{0.0f, HitLevel::PERFECT}, Case{14.0f, HitLevel::PERFECT}, Case{14.01f, HitLevel::GREAT},
          Case{16.0f, HitLevel::GREAT}, Case{16.5f, HitLevel::GOOD}, Case{25.0f, HitLevel::GOOD}})
        EXPECT_EQ(H_NoteManager::GetHitLevel(c.dist), c.level) << c.dist;
    EXPECT_EQ(static_cast<int>(HitLevel::GOOD), 20);
}

TEST_F(NoteEngineTest, PoolRunsOutAndReusesTheLowestFreeSlot) {
    Platform::SceneObject& holder = engine.createObject("Pool");
    auto& pool = holder.addComponent<H_NotePool>();
    pool.notePrefab = Platform::ObjectTemplate{"Note"};
    pool.longNotePrefab = Platform::ObjectTemplate{"LongNote"};
    // The vector sizes decide how many objects the pool holds, so they and the templates are set
    // before the first frame, after which each slot holds an inactive object.
    pool.notes.resize(3);
    pool.longNotes.resize(2);
    engine.frame();
    for (const auto& slot : pool.notes) {
        ASSERT_TRUE(slot);
        EXPECT_FALSE(slot->activeSelf());
        // notePlane leads from the note back to its own slot object, the one whose active state
        // tells whether the slot is taken.
        EXPECT_EQ(slot->find("Note")->getComponent<H_Note>()->notePlane, slot.get());
    }

    Platform::SceneObject* a = pool.GetAnObject();
    Platform::SceneObject* b = pool.GetAnObject();
    Platform::SceneObject* c = pool.GetAnObject();
    EXPECT_EQ(a, pool.notes[0].get());
    EXPECT_EQ(b, pool.notes[1].get());
    EXPECT_EQ(c, pool.notes[2].get());
    EXPECT_TRUE(c->activeSelf());
    // A pool with every slot in use returns null and doesn't grow, so callers have to expect null.
    EXPECT_EQ(pool.GetAnObject(), nullptr);

    // The object c goes back before a, yet a is handed out first, because slot 0 comes before slot
    // 2 whatever the order of return.
    pool.Nonuse(c);
    pool.Nonuse(a);
    EXPECT_EQ(pool.GetAnObject(), a);
    EXPECT_EQ(pool.GetAnObject(), c);
    EXPECT_EQ(pool.GetAnObject(), nullptr);

    // Long notes have slots of their own: both are handed out here while all three single-note
    // slots are taken.
    EXPECT_EQ(pool.GetAnLongNote(), pool.longNotes[0].get());
    EXPECT_EQ(pool.GetAnLongNote(), pool.longNotes[1].get());
    EXPECT_EQ(pool.GetAnLongNote(), nullptr);
}

TEST_F(NoteEngineTest, HitAndMissResponses) {
    // The only scheduled note is at 100 s, far beyond the three seconds or so this test runs, so
    // the reports come from the direct calls below. Start runs the frame that the pool needs
    // before take can draw from it.
    H_NoteManager& m = Build({Single(100.0f)});
    Start();
    auto& sounds = engine.createObject("SoundManager").addComponent<SoundManager>();
    sounds.sounds = {Platform::AudioClips::load("sfx/miss")};
    auto clip = Platform::AudioClips::load("piano/piano_40");
    ASSERT_TRUE(clip);

    // Dresses a pooled note by hand. Index 7 belongs to no scheduled note, so it can only reach
    // the report through this note, and the ring is switched on so that finding it off later
    // proves something.
    auto take = [&](float vol) {
        Platform::SceneObject* obj = m.notePool->GetAnObject();
        H_Note& note = *obj->find("Note")->getComponent<H_Note>();
        note.SetNoteData(Single(1.0f, vol), clip, vol);
        note.noteIndex = 7;
        note.SetHighLight(true);
        return &note;
    };
    // Quiet records are raised to half volume; louder ones play as recorded.
    H_Note* hit = take(0.2f);
    EXPECT_FLOAT_EQ(hit->noteAudio->volume(), 0.5f);
    H_Note* missed = take(0.8f);
    EXPECT_FLOAT_EQ(missed->noteAudio->volume(), 0.8f);
    EXPECT_TRUE(hit->m_mesh->enabled());

    hit->HitFlight(1);
    // The report arrives within the call, before another frame runs, and carries the argument of
    // HitFlight as its value.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].report.kind, Kind::ScorePlus);
    EXPECT_EQ(reports[0].report.value, 1);
    EXPECT_EQ(reports[0].report.noteIndex, 7);
    EXPECT_TRUE(hit->noteParticle1->isPlaying());
    EXPECT_TRUE(hit->noteParticle2->isPlaying());
    EXPECT_FALSE(hit->highLightEffect->activeSelf());
    EXPECT_TRUE(hit->noteAudio->isPlaying());
    // Only the mesh goes at once; the object stays active so that the bursts and the sound can
    // play out.
    EXPECT_FALSE(hit->m_mesh->enabled());

    auto gray = m.m_nodeMaterails.back();
    missed->MissFlight(gray);
    EXPECT_EQ(reports.size(), 1u); // the judging reports a miss, not the note
    EXPECT_EQ(missed->m_mesh->material(), gray);
    EXPECT_FALSE(missed->highLightEffect->activeSelf());
    EXPECT_TRUE(missed->m_mesh->enabled());
    ASSERT_TRUE(sounds.sfxAudio->clip());
    EXPECT_EQ(sounds.sfxAudio->clip()->name(), "miss");
    EXPECT_TRUE(sounds.sfxAudio->isPlaying());

    // Both stay 3 s, then go back to the pool, forgetting their note and hiding the ring.
    runSeconds(2.9);
    EXPECT_TRUE(hit->notePlane->activeSelf());
    EXPECT_TRUE(missed->notePlane->activeSelf());
    // 2.9 s and then 3.1 s in all bracket the 3 s stay, leaving 0.1 s on either side for whole
    // frames.
    runSeconds(0.2);
    EXPECT_FALSE(hit->notePlane->activeSelf());
    EXPECT_FALSE(missed->notePlane->activeSelf());
    EXPECT_FALSE(missed->m_note.has_value());
    EXPECT_FALSE(missed->noteAudio->clip());
    EXPECT_FALSE(missed->m_mesh->enabled());
}

TEST_F(NoteEngineTest, SceneryNearASpotIsFoundAndPushesTheNoteOn) {
    H_NoteManager& m = Build({Single(100.0f)});
    Start();
    EXPECT_FALSE(m.TestCollision({0, 0, 0})); // no physics, no scenery
    addSubsystems({.physics = true});
    Platform::SceneObject& rock = engine.createObject("Rock");
    // The rock's surface is at z = 21, so the two probes bracket a reach of 6. No frame runs in
    // between, so the query has to see the collider where it stands now.
    rock.transform().setPosition({0, 0, 20});
    rock.addComponent<Platform::SphereCollider>().setRadius(1.0f);
    EXPECT_TRUE(m.TestCollision({0, 0, 26.9f}));  // 5.9 from the surface
    EXPECT_FALSE(m.TestCollision({0, 0, 27.1f})); // 6.1

    // A spot the pattern can never clear: it tries 100 placements, the last one stands.
    rock.transform().setPosition({0, 100, 0});
    rock.getComponent<Platform::SphereCollider>()->setRadius(500.0f);
    Platform::SceneObject* obj = m.notePool->GetAnObject();
    obj->transform().setPosition({0, 100, 0});
    NotePatternController& pattern = *m.notePatternController;
    // With the check off there is a single placement, which turns the start angle by 0.02 for an
    // argument of 0.01.
    m.m_needCheckCollider = false;
    float before = pattern.startCircleAngleInRad;
    m.PatternPlace(*obj, 0.01f);
    EXPECT_NEAR(std::remainder(pattern.startCircleAngleInRad - before, pattern.m_circleAngle), 0.02f, 1e-5f);
    m.m_needCheckCollider = true;
    before = pattern.startCircleAngleInRad;
    m.PatternPlace(*obj, 0.01f);
    // A hundred placements turn it by 100 * 0.02 = 2 rad. The remainder cancels any wrap by
    // m_circleAngle, which works while the expected turn is under half of it. The tolerance is
    // wider because rounding adds up over the steps.
    EXPECT_NEAR(std::remainder(pattern.startCircleAngleInRad - before, pattern.m_circleAngle), 100 * 0.02f,
                1e-3f);
    glm::vec2 last(obj->find("Note")->transform().localPosition());
    EXPECT_NEAR(glm::length(last), pattern.startCircleRadius, 1e-3f);
}

} // namespace
} // namespace Corvane::Velomir::Notes
