#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/ClipDecoder.h"
#include "platform/core/Resources.h"

namespace Corvane::Velomir::Platform {
namespace {

using namespace AudioTesting;

constexpr int kRate = 44100;
constexpr double kTone = 440.0;
constexpr double kSilence = 0.5; // before the tone begins
constexpr double kToneSeconds = 3.0;

// Where channel 0 first rises above half the tone's level: the onset, in seconds.
double onset(const AudioClip& clip) {
    for (std::int64_t f = 0; f < clip.frames(); ++f)
        if (std::abs(clip.sample(f, 0)) > 0.25f)
            return static_cast<double>(f) / clip.sampleRate();
    return -1.0;
}

// The frequency of channel 0 between two times, from its upward zero crossings (each placed between
// its two samples), so it is exact to far better than a percent over a second or more.
double frequency(const AudioClip& clip, double from, double to) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (auto f = static_cast<std::int64_t>(from * clip.sampleRate()) + 1;
         f < static_cast<std::int64_t>(to * clip.sampleRate()); ++f) {
        float a = clip.sample(f - 1, 0), b = clip.sample(f, 0);
        if (a < 0.0f && b >= 0.0f) {
            double t = (static_cast<double>(f - 1) + a / (a - b)) / clip.sampleRate();
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) / (last - first) : 0.0;
}

// Root mean square of channel 0 between two times.
double level(const AudioClip& clip, double from, double to) {
    double sum = 0.0;
    auto a = static_cast<std::int64_t>(from * clip.sampleRate());
    auto b = std::min(clip.frames(), static_cast<std::int64_t>(to * clip.sampleRate()));
    for (std::int64_t f = a; f < b; ++f)
        sum += static_cast<double>(clip.sample(f, 0)) * clip.sample(f, 0);
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

class ClipStretchTest : public ClipFilesTest {
protected:
    std::int64_t sourceFrames = 0;
    void SetUp() override {
        ClipFilesTest::SetUp();
        // Half a second of silence, then a held stereo tone at half scale.
        const int silent = static_cast<int>(kSilence * kRate);
        const int frames = silent + static_cast<int>(kToneSeconds * kRate);
        sourceFrames = frames;
        std::vector<float> tone = samples(frames, 2, [=](int f, int c) {
            if (f < silent)
                return 0.0f;
            return 0.5f *
                   static_cast<float>(std::sin(2.0 * std::numbers::pi * kTone * (f - silent) / kRate + c));
        });
        ASSERT_TRUE(writeAudioFile(root / "tone.ogg", tone, 2, kRate, AudioFileFormat::OggVorbis));
    }
};

// Slowed to 75 % and 50 %: the clip is 1/speed as long, the tone begins 1/speed as late and lasts to
// the end, and its pitch stays where it was.
TEST_F(ClipStretchTest, AStretchedClipIsLongerAndKeepsItsPitch) {
    auto plain = AudioClips::load("tone");
    ASSERT_TRUE(plain);
    ClipDecoder::waitIdle();
    ASSERT_TRUE(plain->decoded());
    const double plainPitch = frequency(*plain, 1.0, 3.0);
    ASSERT_NEAR(plainPitch, kTone, kTone * 0.002);
    for (double speed : {0.5, 0.75}) {
        SCOPED_TRACE(speed);
        auto clip = AudioClips::load("tone", AudioClips::Decode::Now, speed);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->frames(), static_cast<std::int64_t>(std::ceil(sourceFrames / speed)));
        EXPECT_NEAR(clip->length(), plain->length() / speed, 1.0 / kRate);
        EXPECT_EQ(clip->speed(), speed);
        EXPECT_FALSE(clip->decoded()) << "stretched on the decoding thread, not in the load";
        ClipDecoder::waitIdle();
        ASSERT_TRUE(clip->decoded());
        EXPECT_NEAR(onset(*clip), kSilence / speed, 0.015)
            << "the stretch starts with the file's first frame";
        const double end = clip->length();
        EXPECT_NEAR(frequency(*clip, 1.2 / speed, end - 0.3), plainPitch, plainPitch * 0.01);
        EXPECT_NEAR(level(*clip, end - 1.0, end - 0.2), 0.5 / std::sqrt(2.0), 0.05)
            << "the tone is held to the end, not cut short with silence";
        EXPECT_LT(level(*clip, 0.0, kSilence / speed - 0.05), 0.01);
        EXPECT_EQ(AudioClips::load("tone", AudioClips::Decode::Now, speed), clip)
            << "cached by path and speed";
    }
    EXPECT_EQ(AudioClips::load("tone", AudioClips::Decode::Now, 1.0), plain) << "speed 1 is the plain clip";
    EXPECT_EQ(AudioClips::cachedCount(), 3u);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

// Speeds nobody can play give no clip and say why.
TEST_F(ClipStretchTest, ASpeedOutOfRangeGivesNoClip) {
    for (double speed : {0.0, -1.0, 0.1, 10.0, std::nan("")}) {
        SCOPED_TRACE(speed);
        EXPECT_FALSE(AudioClips::load("tone", AudioClips::Decode::Now, speed));
    }
    EXPECT_TRUE(log.contains(LogLevel::Warning, "out of range"));
}

// A stretched song plays through a source like any clip: its clock runs over the longer length.
TEST_F(ClipStretchTest, AStretchedClipPlaysThroughASource) {
    Engine engine;
    AudioSystemOptions options;
    options.captureFile = root / "mix.wav";
    engine.addSubsystem<AudioSystem>(engine, options);
    auto clip = AudioClips::load("tone", AudioClips::Decode::WhenPlayed, 0.5);
    ASSERT_TRUE(clip);
    auto& source = engine.createObject("Song").addComponent<AudioSource>();
    source.setClip(clip);
    source.play();
    for (int frame = 0; frame < 120; ++frame)
        engine.frame();
    EXPECT_NEAR(source.time(), 2.0, 1e-6);
    EXPECT_TRUE(source.isPlaying());
    engine.destroyAllObjects();
}

} // namespace
} // namespace Corvane::Velomir::Platform
