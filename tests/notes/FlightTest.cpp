// The first level's real chart (single and long notes) flown on its real path with its song: a
// pilot on every note hits every note, a pilot parked far off misses every note, each reported
// exactly once; and nothing of the note engine is made while it is flown.
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <new>

#include "NoteEngineFixture.h"
#include "notes/H_NotePool.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace {
// Every allocation of this test program, counted so that a stretch of flight can be measured.
std::atomic<long long> g_allocations{0};
} // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace Corvane::Velomir::Notes {
namespace {

using Kind = H_NoteManager::Report::Kind;
using Testing::NoteEngineTest;

class ChartFlightTest : public NoteEngineTest {
protected:
    H_NoteManager& Level0() {
        H_NoteManager& m = Build({}, 4.0f, 3.0f, 1.0);
        m.SetSong(0);
        // Level 0's own path; the pre-flight object runs it 3 s ahead.
        m.preFlightComponent->sceneAnimName = "H_Test4";
        H_NoteLoader::instance->LoadNote(m.noteToKeyBoardMap[0]);
        return m;
    }

    bool Done() const {
        if (manager->NextNoteToJudge() < static_cast<int>(manager->notes.size()))
            return false;
        for (const Note& note : manager->notes)
            if (note.obj)
                if (auto* trail = note.obj->getComponent<H_LongNote>(); trail && trail->EatCor.running())
                    return false;
        return true;
    }

    // Per note: how many reports, and the last one.
    std::map<int, std::pair<int, H_NoteManager::Report>> ByNote() const {
        std::map<int, std::pair<int, H_NoteManager::Report>> out;
        for (const Received& r : reports) {
            auto& entry = out[r.report.noteIndex];
            ++entry.first;
            entry.second = r.report;
        }
        return out;
    }
};

TEST_F(ChartFlightTest, PilotOnEveryNoteHitsEveryNoteOnce) {
    H_NoteManager& m = Level0();
    ASSERT_GT(m.notes.size(), 100u);
    int longCount = 0;
    const int maxAddition = m.CalcLongNodeTotalAddition(longCount);
    ASSERT_GT(longCount, 0);
    ASSERT_TRUE(m.audioSong->clip());
    Start();
    engine.frame(); // the pool fills in the first frame

    const std::size_t objects = engine.objectCount();
    long long allocationsJudged = 0;
    int judgedInStretch = 0;
    bool materialsFromTheWindow = true;
    int lastJudged = 0;
    long long stretchStart = -1;
    ASSERT_TRUE(FlyUntil(
        [&] {
            // Every shown note carries one of the window materials, never one of its own.
            for (int k = m.NextNoteToJudge(); k < static_cast<int>(m.notes.size()) && m.notes[k].obj; ++k)
                if (H_Note* note = m.notes[k].hNote.get()) {
                    const auto& mat = note->m_mesh->material();
                    bool fromWindow = false;
                    for (const auto& w : m.m_nodeMaterails)
                        fromWindow = fromWindow || mat == w;
                    materialsFromTheWindow = materialsFromTheWindow && fromWindow;
                }
            // Count allocations between the song's 20th and 80th seconds.
            float song = m.SongTime();
            if (stretchStart < 0 && song >= 20.0f) {
                stretchStart = g_allocations.load();
                lastJudged = m.NextNoteToJudge();
            }
            if (stretchStart >= 0 && allocationsJudged == 0 && song >= 80.0f) {
                allocationsJudged = g_allocations.load() - stretchStart;
                judgedInStretch = m.NextNoteToJudge() - lastJudged;
            }
            return Done();
        },
        150.0));
    runSeconds(3.5);

    auto byNote = ByNote();
    ASSERT_EQ(byNote.size(), m.notes.size());
    int additions = 0;
    for (int i = 0; i < static_cast<int>(m.notes.size()); ++i) {
        const auto& [count, report] = byNote[i];
        EXPECT_EQ(count, 1) << i;
        if (m.notes[i].length >= 1.0f) {
            EXPECT_EQ(report.kind, Kind::LongNoteAddition) << i;
            EXPECT_TRUE(report.complete) << i;
            EXPECT_EQ(report.value,
                      static_cast<int>(std::nearbyint(m.notes[i].length / m.intervalOfLongNote)))
                << i;
            additions += report.value;
        } else {
            EXPECT_EQ(report.kind, Kind::ScorePlus) << i;
            EXPECT_EQ(report.value, 1) << i;
        }
    }
    EXPECT_EQ(additions, maxAddition);

    // Nothing made in flight: no objects, no materials, no trail point lists beyond their room.
    EXPECT_EQ(engine.objectCount(), objects);
    EXPECT_TRUE(materialsFromTheWindow);
    for (const auto& slot : m.notePool->longNotes)
        EXPECT_EQ(slot->getComponent<H_LongNote>()->positions.capacity(), H_LongNote::k_reservedPoints);
    ASSERT_GT(judgedInStretch, 20);
    RecordProperty("allocations_judged_stretch", std::to_string(allocationsJudged));
    RecordProperty("notes_judged_in_stretch", std::to_string(judgedInStretch));
    std::printf("[ flight   ] %lld allocations while %d notes were judged over 60 s of song\n",
                allocationsJudged, judgedInStretch);
}

TEST_F(ChartFlightTest, PilotParkedFarOffMissesEveryNoteOnce) {
    H_NoteManager& m = Level0();
    pilot->parked = true;
    Start();
    ASSERT_TRUE(FlyUntil([&] { return Done(); }, 150.0));
    runSeconds(3.5);
    auto byNote = ByNote();
    ASSERT_EQ(byNote.size(), m.notes.size());
    for (int i = 0; i < static_cast<int>(m.notes.size()); ++i) {
        EXPECT_EQ(byNote[i].first, 1) << i;
        EXPECT_EQ(byNote[i].second.kind, Kind::MissNote) << i;
        EXPECT_EQ(byNote[i].second.value, -1) << i;
    }
}

} // namespace
} // namespace Corvane::Velomir::Notes
