/*
 * Plays clips of known content through audio sources, steps the engine by whole frames and
 * compares the mix read back with values worked out by hand. An engine frame is 1/60 s and kFrame,
 * 800, mixer frames at 48000 Hz, so a change made between two frames has a known place in the mix.
 * Tests start or alter a source, run frames, and then check its time and playing state, the list
 * of started clips, or the samples from mixed(). Constant clips show levels and overlaps, and
 * ramps show which part of a clip was heard.
 */
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "AudioTestSupport.h"

namespace Corvane::Velomir::Platform {
namespace {

using namespace AudioTesting;

// Adds the comparison of a stretch of the mix with an expected curve, which the tests below use
// after they have run their frames.
class AudioSourceTest : public AudioEngineTest {
protected:
    // Checks mixed frames [from, to) of one channel against expected(frame); reports the first miss.
    // Clips and the read-back mix hold 16-bit samples: each rounds by half a step.
    static constexpr double kStep = 1.0 / 32768.0;
    // The range excludes to, so neighbouring stretches can share a bound. The default tolerance is
    // one step, for the two roundings of half a step. ASSERT_LE needs a void function and leaves
    // just this helper: the calling test goes on after a failure.
    static void expectFrames(const AudioClip& mix, std::int64_t from, std::int64_t to, int channel,
                             const std::function<double(std::int64_t)>& expected, double tolerance = kStep) {
        ASSERT_LE(to, mix.frames());
        for (std::int64_t f = from; f < to; ++f) {
            double want = expected(f);
            if (std::abs(mix.sample(f, channel) - want) > tolerance) {
                // Stops at the first miss, as one wrong level would otherwise report thousands of
                // frames.
                ADD_FAILURE() << "frame " << f << " channel " << channel << ": " << mix.sample(f, channel)
                              << " instead of " << want << " (frames " << from << ".." << to << ")";
                return;
            }
        }
    }
    static std::function<double(std::int64_t)> level(double value) {
        return [value](std::int64_t) { return value; };
    }
};

struct LevelCase {
    int clipRate;
    int channels;
};

// Gives GoogleTest readable text for a failing case; it has to be in the namespace of LevelCase to
// be found.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.clipRate << " Hz, " << c.channels << " channels";
}

class AudioSourceLevelTest : public AudioSourceTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(AudioSourceLevelTest, VolumeScalesTheMixedLevelOnBothChannels) {
    const LevelCase& c = GetParam();
    // Left 0.8, right -0.6 (a mono clip plays its one channel on both).
    auto clip = AudioClip::fromSamples(
        "level", c.channels, c.clipRate,
        samples(c.clipRate, c.channels, [](int, int ch) { return ch ? -0.6f : 0.8f; }));
    // The clip holds clipRate frames, one second, so it outlasts the half second mixed below and
    // its end can't disturb the level.
    AudioSource& source = makeSource(clip);
    // Set before play, so the level holds from the first mixed frame with no glide: 0.8 * 0.5 =
    // 0.4 on the left and -0.6 * 0.5 = -0.3 on the right.
    source.setVolume(0.5f);
    source.play();
    engine.runFrames(30);
    auto mix = mixed();
    ASSERT_TRUE(mix);
    ASSERT_EQ(mix->frames(), 30 * kFrame);
    expectFrames(*mix, 0, mix->frames(), 0, level(0.4));
    expectFrames(*mix, 0, mix->frames(), 1, level(c.channels == 1 ? 0.4 : -0.3));
}

INSTANTIATE_TEST_SUITE_P(Layouts, AudioSourceLevelTest,
                         ::testing::Values(LevelCase{48000, 1}, LevelCase{48000, 2}, LevelCase{44100, 2},
                                           LevelCase{22050, 1}),
                         [](const auto& info) {
                             // The text becomes part of the test's name, so it must be unique
                             // among the cases and made of letters, digits or underscores; the
                             // rate alone would not do, as 48000 appears twice.
                             return std::to_string(info.param.clipRate) +
                                    (info.param.channels == 1 ? "Mono" : "Stereo");
                         });

TEST_F(AudioSourceTest, ResampledClipKeepsItsPitch) {
    // If the clip's samples were played one for one at 48000 Hz, the tone would rise to 441 *
    // 48000 / 44100 = 480 Hz and soon leave the expected sine.
    auto clip = AudioClip::fromSamples("a441", 1, 44100, sine(44100, 1, 44100, 441.0, 0.5f));
    makeSource(clip).play();
    engine.runFrames(30);
    auto mix = mixed();
    ASSERT_TRUE(mix);
    expectFrames(
        *mix, 0, mix->frames(), 0,
        [](std::int64_t f) { return 0.5 * std::sin(2.0 * std::numbers::pi * 441.0 * f / kRate); }, 1e-3);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndSum) {
    // The source has no clip of its own: a one-shot brings its clip with it.
    AudioSource& source = makeSource(nullptr);
    source.playOneShot(constantClip("first", 0.25f, 0.5));
    engine.runFrames(10);
    source.playOneShot(constantClip("second", 0.25f, 0.5), 0.5f);
    engine.runFrames(40);

    const auto& started = audio.startedClips();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].name, "first");
    EXPECT_EQ(started[0].mixerFrame, 0);
    EXPECT_EQ(started[1].name, "second");
    EXPECT_EQ(started[1].mixerFrame, 10 * kFrame) << "a clip starts at the frame it was played in";
    EXPECT_DOUBLE_EQ(started[1].seconds, 10.0 / 60.0);

    auto mix = mixed();
    ASSERT_TRUE(mix);
    // The first clip covers mixer frames 0 to 24000 (0.5 s) and the second 8000 to 32000 at 0.25 *
    // 0.5 = 0.125. They overlap from 8000 to 24000, where the sum is 0.375, and the last stretch
    // shows silence after both.
    expectFrames(*mix, 0, 8000, 0, level(0.25));
    expectFrames(*mix, 8000, 24000, 0, level(0.375));
    expectFrames(*mix, 24000, 32000, 0, level(0.125));
    expectFrames(*mix, 32000, 40000, 0, level(0.0));
    EXPECT_EQ(audio.mixer().voicesInUse(), 0u) << "finished one-shots go back to the pool";
}

TEST_F(AudioSourceTest, AClipPlayedAtAMixerFrameStartsOnExactlyThatFrame) {
    struct Case {
        const char* what;
        std::int64_t ask;    // mixer frames after the frame it is asked in
        std::int64_t starts; // the same for where it starts
    };
    const Case cases[] = {
        {"within a later block", 123, 123},
        {"on a frame boundary", 2 * kFrame, 2 * kFrame},
        {"many frames ahead", 30 * kFrame + 1, 30 * kFrame + 1},
        {"already mixed: at once", -500, 0},
    };
    AudioSource& source = makeSource(constantClip("hit", 0.25f, 0.05));
    // The mixer frame reached so far, kept by hand: a case runs 10 frames before its request and
    // 40 after it.
    std::int64_t now = 0;
    std::vector<std::int64_t> onsets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.runFrames(10);
        now += 10 * kFrame;
        // The 7 and 1.25 are labels for the start; they come back unchanged as cue and cueSeconds
        // in its record.
        source.playAt(now + c.ask, 7, 1.25);
        EXPECT_TRUE(source.isPlaying());
        engine.runFrames(1);
        // After one more engine frame the mixer is 800 frames past the request, so a start at 0 or
        // 123 has already begun and its time has moved on.
        if (c.starts > kFrame) {
            EXPECT_EQ(source.time(), 0.0) << "it holds its start while it waits";
        }
        // Forty frames after the request are 32000 mixer frames. The latest hit starts 24001 after
        // it and lasts 2400, so it is over before the next case begins.
        engine.runFrames(39);
        now += 40 * kFrame;
        const StartedClip& started = audio.startedClips().back();
        // now has already moved past the 40 frames, so they are taken off again to get back to the
        // frame of the request.
        EXPECT_EQ(started.mixerFrame, now - 40 * kFrame + c.starts);
        EXPECT_EQ(started.requestFrame, now - 40 * kFrame);
        EXPECT_EQ(started.cue, 7);
        EXPECT_DOUBLE_EQ(started.cueSeconds, 1.25);
        onsets.push_back(started.mixerFrame);
    }
    auto mix = mixed();
    ASSERT_TRUE(mix);
    for (std::int64_t onset : onsets) {
        SCOPED_TRACE(onset);
        // Silence right up to the onset and right after its 2400 frames (0.05 s) pins both ends of
        // the hit to the exact frame.
        expectFrames(*mix, onset - 200, onset, 0, level(0.0));
        expectFrames(*mix, onset, onset + 2400, 1, level(0.25));
        expectFrames(*mix, onset + 2400, onset + 2600, 0, level(0.0));
    }
}

TEST_F(AudioSourceTest, ASoundPlacedOnTheSongsClockKeepsItsDistanceToTheSong) {
    // A silent song at another rate, started a few frames in; a hit placed at 1.5 s of it.
    AudioSource& song = makeSource(AudioClip::fromSamples("song", 1, 44100, std::vector<float>(44100 * 10)));
    AudioSource& hit = makeSource(constantClip("hit", 0.5f, 0.05), "Hit");
    EXPECT_FALSE(song.mixerFrameAt(1.0)) << "a stopped song places nothing";
    // Starting the song at frame 7 keeps its time apart from the mixer's; with a start at 0,
    // leaving out the offset would go unnoticed.
    engine.runFrames(7);
    song.play();
    EXPECT_FALSE(song.mixerFrameAt(1.0)) << "nor one whose start the mixer has not taken yet";
    // The mixer is now at 87 * 800 = 69600. The place asked for is 7 * 800 + 72000 = 77600, still
    // ahead, and the 20 frames run later reach 85600.
    engine.runFrames(80);
    std::optional<double> at = song.mixerFrameAt(1.5);
    ASSERT_TRUE(at);
    EXPECT_NEAR(*at, 7.0 * kFrame + 1.5 * kRate, 1e-6);
    // The place is a double that may lie a hair under the whole frame, where truncating would give
    // 77599.
    hit.playAt(std::llround(*at));
    engine.runFrames(20);
    EXPECT_EQ(audio.startedClips().back().mixerFrame, 7 * kFrame + 72000);
    auto mix = mixed();
    ASSERT_TRUE(mix);
    expectFrames(*mix, 7 * kFrame + 72000 - 100, 7 * kFrame + 72000, 0, level(0.0));
    expectFrames(*mix, 7 * kFrame + 72000, 7 * kFrame + 72000 + 100, 0, level(0.5));
}

TEST_F(AudioSourceTest, PositionFollowsTheFramesMixedToTheSample) {
    for (int clipRate : {48000, 44100, 22050}) {
        SCOPED_TRACE(clipRate);
        AudioSource& source =
            makeSource(AudioClip::fromSamples("song", 1, clipRate, std::vector<float>(30 * clipRate)));
        source.play();
        EXPECT_EQ(source.time(), 0.0);
        int frames = 0;
        // Checkpoints count frames since the start, so the loop runs the difference. At 22050 Hz a
        // frame is 367.5 clip samples, which is why the time may be off by one sample of the clip.
        for (int checkpoint : {1, 7, 60, 601, 1200}) {
            engine.runFrames(checkpoint - frames);
            frames = checkpoint;
            EXPECT_NEAR(source.time(), frames / 60.0, 1.0 / clipRate) << "after " << frames << " frames";
        }
        // The song runs on unscaled time: stopping the game's clock does not stop it.
        engine.time().timeScale = 0.0f;
        engine.runFrames(60);
        // 1200 frames and 60 more are 21 s, well inside the 30 s clip.
        EXPECT_NEAR(source.time(), 21.0, 1.0 / clipRate);
        // The clock is shared by the rates in this loop, so it is set going again before the next
        // one.
        engine.time().timeScale = 1.0f;
        source.stop();
    }
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndResumeContinuesFromIt) {
    // The ramp rises from 0 to 1 over 96000 frames, so a sample of the mix tells which clip frame
    // was played.
    AudioSource& source = makeSource(rampClip("ramp", 2.0));
    source.play();
    engine.runFrames(30);
    source.pause();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isPaused());
    EXPECT_NEAR(source.time(), 0.5, 1e-9);
    engine.runFrames(30);
    EXPECT_NEAR(source.time(), 0.5, 1e-9) << "the position holds while paused";
    source.resume();
    EXPECT_NEAR(source.time(), 0.5, 1e-9);
    engine.runFrames(30);
    EXPECT_NEAR(source.time(), 1.0, 1e-9);
    source.pause();
    // No frame is run between pause and play, so the mix must go on without a gap.
    source.play(); // play on a paused source continues too
    engine.runFrames(6);
    EXPECT_NEAR(source.time(), 1.1, 1e-9);

    auto mix = mixed();
    ASSERT_TRUE(mix);
    const double n = 96000.0;
    expectFrames(*mix, 0, 24000, 0, [&](std::int64_t f) { return f / n; });
    expectFrames(*mix, 24000, 48000, 0, level(0.0));
    // The pause took 24000 mixer frames, so mix frame 48000 plays clip frame 24000, just where the
    // pause left it.
    expectFrames(*mix, 48000, 76800, 0, [&](std::int64_t f) { return (f - 24000) / n; });
    EXPECT_EQ(audio.startedClips().size(), 1u) << "resuming is no new start";
}

TEST_F(AudioSourceTest, StopRewindsAndPlayStartsOver) {
    AudioSource& source = makeSource(rampClip("ramp", 2.0));
    source.play();
    engine.runFrames(30);
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0);
    engine.runFrames(10);
    EXPECT_EQ(source.time(), 0.0);
    source.play();
    engine.runFrames(10);
    EXPECT_NEAR(source.time(), 10.0 / 60.0, 1e-9);

    // Unlike a resume, play after stop counts as a new start, at frame 40 * 800 = 32000, and the
    // ramp begins again from 0.
    ASSERT_EQ(audio.startedClips().size(), 2u);
    EXPECT_EQ(audio.startedClips()[1].mixerFrame, 40 * kFrame);
    auto mix = mixed();
    ASSERT_TRUE(mix);
    expectFrames(*mix, 24000, 32000, 0, level(0.0));
    expectFrames(*mix, 32000, 40000, 0, [](std::int64_t f) { return (f - 32000) / 96000.0; });
}

TEST_F(AudioSourceTest, LoopWrapsAndAOneShotClipEndsAndRewinds) {
    AudioSource& looping = makeSource(rampClip("loop", 0.25), "Loop");
    looping.setLoop(true);
    looping.setVolume(0.5f); // the two together stay within full scale
    looping.play();
    AudioSource& once = makeSource(rampClip("once", 0.25), "Once");
    once.setVolume(0.5f);
    once.play();
    for (int frame = 1; frame <= 60; ++frame) {
        engine.frame();
        // The clip is 0.25 s, so frame 20 is expected at 0.3333 - 0.25 = 0.0833.
        double expected = std::fmod(frame / 60.0, 0.25);
        // At a wrap, rounding can leave fmod just under 0.25 where the position is 0, so such a
        // remainder counts as 0.
        if (expected > 0.25 - 1e-9)
            expected = 0.0;
        ASSERT_NEAR(looping.time(), expected, 1e-9) << "frame " << frame;
        ASSERT_TRUE(looping.isPlaying());
        // 0.25 s is exactly 15 frames: the clip has been heard to its end in frame 15.
        ASSERT_EQ(once.isPlaying(), frame < 15) << "frame " << frame;
        if (frame < 15)
            ASSERT_NEAR(once.time(), frame / 60.0, 1e-9);
        else
            ASSERT_EQ(once.time(), 0.0);
    }
    // Frame 60 is the end of the fourth pass, so 15 more frames play exactly one last pass.
    looping.setLoop(false);
    engine.runFrames(15);
    EXPECT_FALSE(looping.isPlaying()) << "without loop it plays to the end of the clip and stops";

    auto mix = mixed();
    ASSERT_TRUE(mix);
    // The loop saws up and down four times over the second; the other clip is heard once.
    expectFrames(*mix, 0, 12000, 0, [](std::int64_t f) { return f / 12000.0; });
    expectFrames(*mix, 12000, 48000, 0, [](std::int64_t f) { return 0.5 * (f % 12000) / 12000.0; });
}

TEST_F(AudioSourceTest, SeekJumpsAtOnceAndAStoppedSourceStartsWhereItWasSet) {
    AudioSource& source = makeSource(rampClip("ramp", 4.0));
    // Set while stopped, this is where play begins: clip frame 48000, one second in.
    source.setTime(1.0);
    EXPECT_EQ(source.time(), 1.0);
    source.play();
    engine.runFrames(6);
    EXPECT_NEAR(source.time(), 1.1, 1e-9);
    source.setTime(3.0);
    EXPECT_EQ(source.time(), 3.0) << "a seek shows at once";
    engine.runFrames(6);
    EXPECT_NEAR(source.time(), 3.1, 1e-9);
    source.setTime(99.0);
    EXPECT_EQ(source.time(), 4.0) << "clamped to the clip";
    // At the very end there is nothing left to play, so the next frame stops the source.
    engine.runFrames(1);
    EXPECT_FALSE(source.isPlaying());

    auto mix = mixed();
    ASSERT_TRUE(mix);
    const double n = 192000.0;
    expectFrames(*mix, 0, 4800, 0, [&](std::int64_t f) { return (48000 + f) / n; });
    // The seek falls at mix frame 4800 and lands at 3 s, clip frame 144000, with no frame of the
    // old position after it.
    expectFrames(*mix, 4800, 9600, 0, [&](std::int64_t f) { return (144000 + f - 4800) / n; });
    EXPECT_EQ(audio.startedClips().size(), 1u) << "a seek is no new start";
}

TEST_F(AudioSourceTest, EverySoundOfASourceStopsWhenItGoesAway) {
    struct Case {
        const char* how;
        std::function<void(AudioSource&)> end;
        // A destroy asked for between frames lands at the end of the next frame, which still mixes.
        int framesStillHeard;
    } cases[] = {
        {"component disabled", [](AudioSource& s) { s.setEnabled(false); }, 0},
        {"object deactivated", [](AudioSource& s) { s.object().setActive(false); }, 0},
        {"object destroyed", [this](AudioSource& s) { engine.destroy(s.object()); }, 1},
        {"component destroyed", [this](AudioSource& s) { engine.destroy(static_cast<Component&>(s)); }, 1},
    };
    // Mixer frame at which the current case begins; a case runs 5 + 1 + 4 = 10 engine frames.
    std::int64_t frame = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        AudioSource& source = makeSource(constantClip("song", 0.25f, 10.0));
        source.play();
        source.playOneShot(constantClip("hit", 0.25f, 10.0));
        engine.runFrames(5);
        // The source may be destroyed in the next frame, after which the plain reference must not
        // be used; ref then tests false and guards the checks.
        Ref<AudioSource> ref(&source);
        c.end(source);
        engine.frame();
        if (ref) {
            EXPECT_FALSE(source.isPlaying());
        }
        engine.runFrames(4);
        EXPECT_FALSE(ref && ref->isPlaying());
        EXPECT_EQ(audio.mixer().voicesInUse(), 0u);
        auto mix = mixed();
        ASSERT_TRUE(mix);
        // For a disabled component silence begins 5 frames into the case, for a destroyed one 6.
        // Both clips last 10 s, so neither could have ended by itself.
        const std::int64_t silentFrom = frame + (5 + c.framesStillHeard) * kFrame;
        expectFrames(*mix, frame, silentFrom, 0, level(0.5));
        expectFrames(*mix, silentFrom, frame + 10 * kFrame, 0, level(0.0));
        frame += 10 * kFrame;
    }
}

TEST_F(AudioSourceTest, VolumeAndListenerVolumeChangeTheLevelWithinOneFrame) {
    AudioSource& source = makeSource(constantClip("song", 0.8f, 10.0));
    source.play();
    engine.runFrames(10);
    source.setVolume(0.25f);
    engine.runFrames(10);
    AudioListener::setVolume(0.5f);
    EXPECT_EQ(audio.listenerVolume(), 0.5f);
    engine.runFrames(10);
    // Clamped to 1, this leaves 0.8 * 1 * 0.5 = 0.4, as the listener's volume still applies. The
    // levels before it are 0.8 * 0.25 = 0.2 and 0.2 * 0.5 = 0.1.
    source.setVolume(7.0f);
    EXPECT_EQ(source.volume(), 1.0f) << "volumes are clamped to 0..1";
    engine.runFrames(10);

    auto mix = mixed();
    ASSERT_TRUE(mix);
    // Each change glides over the next frame's mix (no click), then holds.
    expectFrames(*mix, 0, 10 * kFrame, 0, level(0.8));
    expectFrames(*mix, 11 * kFrame, 20 * kFrame, 0, level(0.2));
    expectFrames(*mix, 21 * kFrame, 30 * kFrame, 0, level(0.1));
    expectFrames(*mix, 31 * kFrame, 40 * kFrame, 0, level(0.4));
    double previous = 0.8;
    for (std::int64_t f = 10 * kFrame; f < 11 * kFrame; ++f) {
        ASSERT_LE(mix->sample(f, 0), previous + 1e-6) << "the glide goes one way";
        previous = mix->sample(f, 0);
    }
}

// The player's music and effects volumes: a group's volume scales its playing sources, its
// one-shots and its later starts, and leaves the other group alone.
TEST_F(AudioSourceTest, AGroupVolumeScalesOnlyTheSourcesOfThatGroup) {
    AudioSource& song = makeSource(constantClip("song", 0.4f, 10.0));
    song.setGroup(AudioGroup::Music);
    // No group is set here: the source is in Effects by default, as its silence after that group
    // goes to 0 shows.
    AudioSource& effect = makeSource(constantClip("hum", 0.2f, 10.0));
    AudioSource& later = makeSource(constantClip("later", 0.1f, 10.0));
    later.setGroup(AudioGroup::Music);
    song.play();
    effect.play();
    engine.runFrames(10);
    audio.setGroupVolume(AudioGroup::Music, 0.5f);
    engine.runFrames(10);
    later.play();
    engine.runFrames(10);
    audio.setGroupVolume(AudioGroup::Effects, 0.0f);
    engine.runFrames(10);

    auto mix = mixed();
    ASSERT_TRUE(mix);
    expectFrames(*mix, 0, 10 * kFrame, 0, level(0.6));
    expectFrames(*mix, 11 * kFrame, 20 * kFrame, 0, level(0.2 + 0.2));
    // Song 0.4 * 0.5, hum 0.2 and later 0.1 * 0.5 make 0.45; later took the group's volume though
    // it started after the change. Three clips are rounded here, hence the wider tolerance.
    expectFrames(*mix, 21 * kFrame, 30 * kFrame, 0, level(0.2 + 0.2 + 0.05), 2 * kStep);
    expectFrames(*mix, 31 * kFrame, 40 * kFrame, 0, level(0.2 + 0.05), 2 * kStep);
}

TEST_F(AudioSourceTest, ManyOneShotsAtOnceGrowThePool) {
    AudioSource& source = makeSource(nullptr);
    auto clip = constantClip("tick", 0.005f, 0.1);
    for (int i = 0; i < 100; ++i)
        source.playOneShot(clip);
    // Checked before a frame is run: the pool has to grow as the sounds are asked for, not when
    // they are mixed.
    EXPECT_GE(audio.mixer().voiceCapacity(), 100u);
    engine.runFrames(10);
    EXPECT_EQ(audio.startedClips().size(), 100u);
    EXPECT_EQ(audio.mixer().voicesInUse(), 0u);
    auto mix = mixed();
    ASSERT_TRUE(mix);
    // A hundred clips, each rounded to 16 bits: still far from 99 of them (0.495).
    expectFrames(*mix, 0, 4800, 0, level(0.5), 100 * kStep);
    expectFrames(*mix, 4800, 8000, 0, level(0.0));
}

TEST_F(AudioSourceTest, InactiveSourceRefusesToPlayAndPlayOnAwakeStartsOnEnable) {
    SceneObject& off = engine.createObject("Off");
    off.setActive(false);
    auto& source = off.addComponent<AudioSource>(constantClip("a", 0.5f, 1.0));
    source.play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Can not play a disabled audio source"));

    source.setPlayOnAwake(true);
    off.setActive(true);
    // Playing is reported as soon as the object is activated, before a frame has run.
    EXPECT_TRUE(source.isPlaying());
    engine.runFrames(3);
    EXPECT_NEAR(source.time(), 0.05, 1e-9);
    // One start, not two: the play refused while the object was inactive is not made up for later.
    ASSERT_EQ(audio.startedClips().size(), 1u);
    EXPECT_EQ(audio.startedClips()[0].name, "a");
}

} // namespace
} // namespace Corvane::Velomir::Platform
