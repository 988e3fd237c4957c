// The note scheduler: difficulty, long-note maxima, the window materials, the time line of placing
// and judging against the song clock, half-note mode, the highlight, and what it does with a pool
// or a window too small and a song without notes.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>

#include "NoteEngineFixture.h"
#include "notes/H_NotePool.h"
#include "notes/NotePatternController.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace Corvane::Velomir::Notes {
namespace {

using Kind = H_NoteManager::Report::Kind;
using Platform::LogLevel;
using Testing::NoteEngineTest;

constexpr double kFrame = 1.0 / 60.0;

TEST_F(NoteEngineTest, LevelDifficultySetsScaleHitAreasAndPatternRadius) {
    struct Case {
        float scale, maxRadius, nodeScale, hitArea;
    };
    // Scene 0, scene 9, and a scale below the floor.
    for (Case c : {Case{1.0f, 26.0f, 1.0f, 18.0f}, Case{1.0f - 0.05f * 9.0f, 35.0f, 0.55f, 15.3f},
                   Case{0.3f, 30.0f, 0.5f, 15.0f}}) {
        H_NoteManager& m = Build({Single(1.0f)});
        m.SetLevelDifficult(c.scale, c.maxRadius, 12.0f);
        EXPECT_FLOAT_EQ(m.m_nodeScale, c.nodeScale) << c.scale;
        EXPECT_NEAR(m.m_hitArea, c.hitArea, 1e-5f) << c.scale;
        EXPECT_FLOAT_EQ(m.m_longNodeHitArea, 18.0f) << c.scale;
        EXPECT_FLOAT_EQ(m.notePatternController->MaxRadius(), c.maxRadius);
    }
}

TEST_F(NoteEngineTest, LongNoteMaximumCountsPointsWithHalvesToEven) {
    H_NoteManager& m =
        Build({Single(1.0f), Long(2.0f, 0.99f), Long(3.0f, 1.0f), Long(5.0f, 1.5f), Long(7.0f, 1.35f)});
    int longCount = 0;
    // 0.99 is a single note; 1.0 / 0.3 rounds to 3, 1.5 / 0.3 is 5, 1.35 / 0.3 is exactly 4.5 and goes to 4.
    EXPECT_EQ(m.CalcLongNodeTotalAddition(longCount), 3 + 5 + 4);
    EXPECT_EQ(longCount, 3);

    // Counts that an int cannot hold are reported as such, never wrapped.
    H_NoteManager& huge = Build({Long(1.0f, 3.0e9f), Long(2.0f, 1.0f)});
    longCount = 0;
    EXPECT_FALSE(huge.LongNodeTotal(longCount));
    longCount = 0;
    EXPECT_EQ(huge.CalcLongNodeTotalAddition(longCount), std::numeric_limits<int>::max());
    H_NoteManager& many = Build({Long(1.0f, 4.0e8f), Long(2.0f, 4.0e8f)});
    longCount = 0;
    EXPECT_FALSE(many.LongNodeTotal(longCount)) << "each fits, the sum does not";
    H_NoteManager& none = Build({Long(1.0f, 2.0f)});
    none.intervalOfLongNote = 0.0f;
    longCount = 0;
    EXPECT_FALSE(none.LongNodeTotal(longCount));
}

TEST_F(NoteEngineTest, WindowMaterialsStepDownFromTheBrightestAndTakeTheSceneTexture) {
    struct Row {
        int j;
        float brightness, saturation, contrast;
    };
    for (const char* scene : {"ShaMo", "H_Test"}) {
        engine.registerScene(scene, [](Platform::Engine&) {});
        engine.loadSceneNow(scene);
        H_NoteManager& m = Build({Single(1.0f)});
        m.InitNodeMaterials();
        ASSERT_EQ(m.m_nodeMaterails.size(), 20u);
        for (Row r : {Row{0, 1.0f, 2.0f, 1.4f}, Row{9, 0.19f, 1.19f, 0.59f}, Row{14, 0.19f, 0.74f, 0.14f},
                      Row{19, 0.19f, 0.29f, 0.14f}}) {
            const Platform::Material& mat = *m.m_nodeMaterails[r.j];
            EXPECT_NEAR(mat.getFloat("_Brightness"), r.brightness, 1e-4f) << r.j;
            EXPECT_NEAR(mat.getFloat("_Saturation"), r.saturation, 1e-4f) << r.j;
            EXPECT_NEAR(mat.getFloat("_Contrast"), r.contrast, 1e-4f) << r.j;
        }
        // Copies, not one material shared.
        EXPECT_NE(m.m_nodeMaterails[0], m.m_nodeMaterails[1]);
        auto expected = std::string(scene) == "ShaMo" ? m.nodeTextureDark : m.nodeTextureLight;
        EXPECT_EQ(m.baseMaterial->mainTexture(), expected) << scene;
        EXPECT_EQ(m.m_nodeMaterails[19]->mainTexture(), expected) << scene;
        engine.destroyImmediate(m.object());
    }
}

// F = 4, D = 1, a note at 2.0 s: placed at 5.0 s of flight where the aeroplane will be one second
// later, judged when the song reaches 2.0 s, 6.0 s into the flight.
TEST_F(NoteEngineTest, NoteIsPlacedTakeOffDelayAheadAndJudgedOnTheSongClock) {
    H_NoteManager& m = Build({Single(2.0f)}, 4.0f, 1.0f);
    Start();
    ASSERT_TRUE(FlyUntil([&] { return bool(m.notes[0].obj); }, 10.0));
    EXPECT_NEAR(FlightTime(), 5.0, 2.5 * kFrame);
    // The pre-flight object runs the path one second ahead: 6 s along it at 50 m/s.
    EXPECT_NEAR(m.notes[0].obj->transform().position().z, 300.0f, 2.0f);
    EXPECT_TRUE(reports.empty());

    ASSERT_TRUE(FlyUntil([&] { return !reports.empty(); }, 5.0));
    EXPECT_NEAR(reports[0].flightTime, 6.0, 2.5 * kFrame);
    EXPECT_GE(m.SongTime(), 2.0f);
    EXPECT_LT(m.SongTime(), 2.0f + 1.5f * kFrame);
    // The pilot was on the note.
    EXPECT_EQ(reports[0].report.kind, Kind::ScorePlus);
    EXPECT_EQ(reports[0].report.noteIndex, 0);
}

// The player's audio offset moves the notes' clock against the song: each note is placed where
// the aeroplane will be, and judged, when the song clock reads its time plus the offset; its hit
// sound keeps one distance to its note's time on the song for the whole level, and never starts
// before the judgement.
class AudioOffsetTest : public NoteEngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(AudioOffsetTest, NotesArePlacedAndJudgedTheOffsetLaterAgainstTheSong) {
    const int offsetMs = GetParam();
    const double offset = offsetMs / 1000.0;
    engine.preferences().setInt("audioOffset", offsetMs);
    const std::vector<float> times = {2.0f, 2.41f, 3.13f, 4.77f};
    std::vector<Note> notes;
    for (float t : times)
        notes.push_back(Single(t));
    H_NoteManager& m = Build(notes, 4.0f, 1.0f);
    std::vector<double> judgedAtSong(times.size(), -1.0);
    m.onReport = [&](const H_NoteManager::Report& r) {
        judgedAtSong.at(static_cast<std::size_t>(r.noteIndex)) = m.SongTime();
        reports.push_back({r, 0, 0.0});
    };
    std::vector<float> placedZ(times.size(), -1.0f);
    Start();
    ASSERT_TRUE(FlyUntil(
        [&] {
            for (std::size_t i = 0; i < times.size(); ++i)
                if (placedZ[i] < 0.0f && m.notes[i].obj) {
                    placedZ[i] = m.notes[i].obj->transform().position().z;
                    // The test's notes name no loaded sample; a short click stands in.
                    if (H_Note* note = m.notes[i].hNote.get(); note && !note->noteAudio->clip())
                        note->noteAudio->setClip(Platform::AudioClip::fromSamples(
                            "click", 1, 8000, std::vector<float>(400, 0.5f)));
                }
            return reports.size() == times.size();
        },
        15.0));
    runSeconds(0.2); // the last sound reaches the mixer

    const auto* audio = engine.subsystem<Platform::AudioSystem>();
    std::optional<std::int64_t> songStart;
    std::map<std::int64_t, std::int64_t> soundAt;
    for (const auto& clip : audio->startedClips()) {
        if (clip.name == "test_song")
            songStart = clip.mixerFrame;
        else if (clip.cue >= 0)
            soundAt[clip.cue] = clip.mixerFrame;
    }
    ASSERT_TRUE(songStart);
    const double expectedDistance = H_NoteManager::k_noteSoundLatency + std::max(0.0, offset);
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(reports[i].report.kind, Kind::ScorePlus) << i;
        // Judged in the first frame at which the song has passed the note's time and the offset.
        EXPECT_GE(judgedAtSong[i], times[i] + offset - 1e-4) << i;
        EXPECT_LT(judgedAtSong[i], times[i] + offset + 1.2 * kFrame) << i;
        // Placed one take-off delay ahead: where the aeroplane is when the note is judged (50 m/s).
        EXPECT_NEAR(placedZ[i], 50.0 * (4.0 + times[i] + offset), 2.0) << i; // 80 ms is 4 m
        ASSERT_TRUE(soundAt.count(static_cast<std::int64_t>(i))) << i;
        const double distance =
            static_cast<double>(soundAt[static_cast<std::int64_t>(i)] - *songStart) / audio->sampleRate() -
            times[i];
        EXPECT_NEAR(distance, expectedDistance, 0.0005) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, AudioOffsetTest, ::testing::Values(0, 80, -80, 300));

TEST_F(NoteEngineTest, LatePlacementShortensTheNextWait) {
    H_NoteManager& m = Build({Single(1.0f), Single(2.0f), Single(3.0f), Single(4.0f)}, 1.0f, 1.0f);
    Start();
    std::vector<double> placedAt(4, -1.0);
    std::vector<float> songAt(4, -1.0f);
    bool frozen = false;
    FlyUntil(
        [&] {
            for (int i = 0; i < 4; ++i)
                if (placedAt[i] < 0 && m.notes[i].obj) {
                    placedAt[i] = FlightTime();
                    songAt[i] = m.musicTime;
                }
            // Hold game time for three frames just before the second placement; the song plays on,
            // so that placement runs 0.05 s late against it.
            if (!frozen && FlightTime() >= 1.9) {
                frozen = true;
                engine.time().timeScale = 0.0f;
                engine.runFrames(3);
                engine.time().timeScale = 1.0f;
            }
            return placedAt[3] >= 0;
        },
        10.0);
    ASSERT_GE(placedAt[3], 0.0);
    // On time, the waits are the notes' spacing.
    EXPECT_NEAR(placedAt[1] - placedAt[0], 1.0, 1.2 * kFrame);
    // Note 1 ran 3 frames late against the song: the next wait is 0.05 s short, and note 2 is back
    // on the song (each note placed when the song is at its time minus the take-off delay).
    EXPECT_NEAR(songAt[1], 1.0f + 0.05f, 1.2 * kFrame);
    EXPECT_NEAR(placedAt[2] - placedAt[1], 0.95, 1.2 * kFrame);
    EXPECT_NEAR(songAt[2], 2.0f, 1.2 * kFrame);
    EXPECT_NEAR(songAt[3], 3.0f, 1.2 * kFrame);
}

TEST_F(NoteEngineTest, PlacementsBeforeTheSongStartsGetNoCorrection) {
    // F = 4, D = 3: the notes are placed 1.5 to 2.5 s into the flight, before the song plays.
    H_NoteManager& m = Build({Single(0.5f), Single(1.0f), Single(1.5f)}, 4.0f, 3.0f);
    Start();
    std::vector<double> placedAt(3, -1.0);
    FlyUntil(
        [&] {
            for (int i = 0; i < 3; ++i)
                if (placedAt[i] < 0 && m.notes[i].obj) {
                    placedAt[i] = FlightTime();
                    EXPECT_EQ(m.musicTime, 0.0f);
                }
            return placedAt[2] >= 0;
        },
        5.0);
    EXPECT_NEAR(placedAt[0], 1.5, 2.5 * kFrame);
    EXPECT_NEAR(placedAt[1] - placedAt[0], 0.5, 1.2 * kFrame);
    EXPECT_NEAR(placedAt[2] - placedAt[1], 0.5, 1.2 * kFrame);
}

TEST_F(NoteEngineTest, NotesOfOneTimeArePlacedAFrameApartAndJudgedOnConsecutiveFrames) {
    H_NoteManager& m = Build({Single(2.0f), Single(2.0f), Single(3.0f)}, 1.0f, 1.0f);
    Start();
    std::int64_t first = -1, second = -1;
    FlyUntil(
        [&] {
            if (first < 0 && m.notes[0].obj)
                first = engine.time().frameCount;
            if (second < 0 && m.notes[1].obj)
                second = engine.time().frameCount;
            return second >= 0;
        },
        5.0);
    ASSERT_GE(first, 0);
    // The second wait is only the correction: the next frame, or the one after.
    EXPECT_GE(second - first, 1);
    EXPECT_LE(second - first, 2);

    ASSERT_TRUE(FlyUntil([&] { return reports.size() >= 2; }, 5.0));
    EXPECT_EQ(reports[0].report.noteIndex, 0);
    EXPECT_EQ(reports[1].report.noteIndex, 1);
    EXPECT_EQ(reports[1].frame, reports[0].frame + 1);
}

TEST_F(NoteEngineTest, HalfNoteModeHidesOddNotesAndNeverReportsThem) {
    const std::vector<float> times = {1.0f, 1.1f, 1.5f, 1.6f, 2.3f, 2.5f, 3.0f, 3.2f, 3.6f, 3.9f};
    std::vector<Note> notes;
    for (float t : times)
        notes.push_back(Single(t));
    H_NoteManager& m = Build(notes, 1.0f, 1.0f);
    m.enableHalfNote = true;
    Start();
    NotePatternController& pattern = *m.notePatternController;
    float angleBeforeNote4 = 0.0f, angleAfterNote4 = 0.0f;
    bool hiddenFreedAtItsTime = false;
    FlyUntil(
        [&] {
            if (m.notes[3].obj && !m.notes[4].obj)
                angleBeforeNote4 = pattern.startCircleAngleInRad;
            if (m.notes[4].obj && angleAfterNote4 == 0.0f)
                angleAfterNote4 = pattern.startCircleAngleInRad;
            // Note 1 goes back to the pool the frame it is due, while note 0 (hit) still shows.
            if (m.NextNoteToJudge() == 2 && !hiddenFreedAtItsTime)
                hiddenFreedAtItsTime = !m.notes[1].obj->activeSelf() && m.notes[0].obj->activeSelf();
            if (m.notes[3].obj && m.NextNoteToJudge() < 3) {
                EXPECT_FALSE(m.notes[3].obj->find("Note")->activeSelf());
            }
            return m.NextNoteToJudge() == 10;
        },
        10.0);
    EXPECT_TRUE(hiddenFreedAtItsTime);
    ASSERT_EQ(reports.size(), 5u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].report.noteIndex, static_cast<int>(2 * i));
        EXPECT_EQ(reports[i].report.kind, Kind::ScorePlus);
    }
    // Note 4's pattern step covers the time since note 2, the previous shown note (0.8 s at 2 rad/s).
    float turned = std::remainder(angleAfterNote4 - angleBeforeNote4, pattern.m_circleAngle);
    EXPECT_NEAR(turned, 2.0f * (times[4] - times[2]), 1e-4f);
}

TEST_F(NoteEngineTest, NextNoteIsHighlightedUnlessItIsAChordPartner) {
    H_NoteManager& m = Build({Single(2.0f), Single(2.1f), Single(2.6f), Single(3.2f)}, 1.0f, 1.0f);
    Start();
    auto highlighted = [&](int i) { return m.notes[i].hNote->highLightEffect->activeSelf(); };
    auto material = [&](int i) { return m.notes[i].hNote->m_mesh->material(); };

    ASSERT_TRUE(FlyUntil([&] { return bool(m.notes[2].obj); }, 5.0));
    EXPECT_TRUE(highlighted(0));
    EXPECT_FALSE(highlighted(1));
    EXPECT_FALSE(highlighted(2));
    EXPECT_EQ(material(0), m.m_nodeMaterails[0]);
    EXPECT_EQ(material(1), m.m_nodeMaterails[1]);
    EXPECT_EQ(material(2), m.m_nodeMaterails[2]);

    ASSERT_TRUE(FlyUntil([&] { return m.NextNoteToJudge() == 1; }, 5.0));
    // 0.1 s after the judged note: a chord partner, left unhighlighted, but first in the window.
    EXPECT_FALSE(highlighted(0));
    EXPECT_FALSE(highlighted(1));
    EXPECT_EQ(material(1), m.m_nodeMaterails[0]);
    EXPECT_EQ(material(2), m.m_nodeMaterails[1]);

    ASSERT_TRUE(FlyUntil([&] { return m.NextNoteToJudge() == 2; }, 5.0));
    EXPECT_TRUE(highlighted(2));
    EXPECT_EQ(material(2), m.m_nodeMaterails[0]);
}

TEST_F(NoteEngineTest, TooSmallAPoolOrWindowSkipsOrDullsNotesWithOneErrorEach) {
    H_NoteManager& m =
        Build({Single(1.0f), Single(1.05f), Single(1.1f), Single(1.15f), Single(6.0f)}, 1.0f, 1.0f);
    m.notePool->notes.resize(2);
    m.maxVisibleNodeNum = 1;
    Start();
    ASSERT_TRUE(FlyUntil([&] { return m.NextNoteToJudge() == 5; }, 10.0));
    // Notes 2 and 3 found no object: skipped, not judged, not reported; note 5 took a freed one.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].report.noteIndex, 0);
    EXPECT_EQ(reports[1].report.noteIndex, 1);
    EXPECT_EQ(reports[2].report.noteIndex, 4);
    EXPECT_EQ(log.count(LogLevel::Error, "No free note object"), 1);
    // Note 1 was second in a window of one: it took the only (dullest) material.
    EXPECT_EQ(log.count(LogLevel::Error, "More notes in flight than window materials"), 1);
}

TEST_F(NoteEngineTest, SongWithoutNotesStartsNothing) {
    H_NoteManager& m = Build({});
    Start();
    runSeconds(6.0);
    EXPECT_TRUE(log.contains(LogLevel::Error, "no notes"));
    EXPECT_FALSE(m.m_setNote.running());
    EXPECT_FALSE(m.m_calcNote.running());
    EXPECT_FALSE(m.audioSong->isPlaying());
    EXPECT_TRUE(reports.empty());
}

TEST_F(NoteEngineTest, DebugModeFliesTheScenesPathAndSongFromASetPoint) {
    engine.registerScene("H_Test4", [](Platform::Engine&) {});
    engine.loadSceneNow("H_Test4");
    engine.createObject("NoteLoader").addComponent<H_NoteLoader>();
    Platform::SceneObject& cam = engine.createObject("Camera");
    auto& camera = cam.addComponent<Platform::Camera>();
    camera.setMain();
    camera.layerCullDistances.fill(500.0f);
    H_NoteManager* m = nullptr;
    {
        // Switched on as an author would, before the scheduler wakes.
        Platform::Engine::ConstructionScope scope(engine);
        m = engine.instantiate("NoteManager")->getComponent<H_NoteManager>();
        m->isDebug = true;
        m->test_startTime = 30.0f;
    }
    EXPECT_EQ(m->m_songIndex, 0);
    EXPECT_EQ(m->preFlightComponent->sceneAnimName, "H_Test4");
    ASSERT_FALSE(m->notes.empty());
    engine.frame();
    EXPECT_FLOAT_EQ(camera.layerCullDistances[10], 15.0f);
    EXPECT_FLOAT_EQ(camera.layerCullDistances[0], 0.0f);
    EXPECT_NEAR(m->audioSong->time(), 30.0, 1e-6);
    EXPECT_TRUE(H_NoteLoader::GetAC(m->notes[0].noteSoundType, m->notes[0].note));
    runSeconds(5.0);
    // The author starts the song; the flight alone does not.
    EXPECT_FALSE(m->audioSong->isPlaying());
}

} // namespace
} // namespace Corvane::Velomir::Notes
