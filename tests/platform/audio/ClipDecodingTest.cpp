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

// A clip written to a file, to be opened (header only) the way the game loads its clips.
class ClipDecodingTest : public ClipFilesTest {
protected:
    std::filesystem::path write(const std::string& name, double seconds, int rate = 44100,
                                AudioFileFormat format = AudioFileFormat::OggVorbis) {
        int frames = static_cast<int>(seconds * rate);
        auto path = root / (name + (format == AudioFileFormat::OggVorbis ? ".ogg" : ".wav"));
        EXPECT_TRUE(writeAudioFile(path, sine(frames, 2, rate, 330.0, 0.5f), 2, rate, format));
        return path;
    }
    // Runs a headless engine that plays `clip` through, with or without a recording; gives the
    // source's positions frame by frame and the frame its voice ended on.
    struct Run {
        std::vector<double> times;
        std::vector<StartedClip> started;
    };
    Run play(const std::shared_ptr<const AudioClip>& clip, bool record) {
        Engine engine;
        AudioSystemOptions options;
        if (record)
            options.captureFile = root / "mix.wav";
        engine.addSubsystem<AudioSystem>(engine, options);
        auto& source = engine.createObject("Song").addComponent<AudioSource>();
        source.setClip(clip);
        source.play();
        Run run;
        for (int frame = 0; frame < 90; ++frame) {
            engine.frame();
            run.times.push_back(source.time());
        }
        run.started = engine.subsystem<AudioSystem>()->startedClips();
        engine.destroyAllObjects();
        return run;
    }
};

// Nobody listens: the clip is never decoded, yet its source keeps the same time, line for line, as
// a run that records every sample, and it ends on the same frame.
TEST_F(ClipDecodingTest, AnUnheardClipRunsTheSameClockWithoutBeingDecoded) {
    write("song", 1.2);
    auto unheard = AudioClips::load("song", AudioClips::Decode::WhenPlayed);
    ASSERT_TRUE(unheard);
    EXPECT_EQ(unheard->frames(), static_cast<std::int64_t>(1.2 * 44100));
    Run quiet = play(unheard, false);
    EXPECT_FALSE(unheard->decoded()) << "nobody heard it, so nothing decoded it";

    AudioClips::clear();
    auto heard = AudioClips::load("song", AudioClips::Decode::WhenPlayed);
    Run recorded = play(heard, true);
    EXPECT_TRUE(heard->decoded());
    EXPECT_EQ(quiet.times, recorded.times);
    ASSERT_EQ(quiet.started.size(), 1u);
    EXPECT_EQ(quiet.started[0].mixerFrame, recorded.started[0].mixerFrame);
    EXPECT_DOUBLE_EQ(quiet.times.back(), 0.0) << "played out and rewound";

    // The recording waited for the decode: the song sounds from its very first frame.
    auto mix = AudioClip::decodeFile(root / "mix.wav");
    ASSERT_TRUE(mix);
    float early = 0.0f;
    for (std::int64_t f = 0; f < 2000; ++f)
        early = std::max(early, std::abs(mix->sample(f, 0)));
    EXPECT_GT(early, 0.3f);
}

// Opening reads the header only; the samples decoded later match a decode of the whole file, and
// take two bytes each.
TEST_F(ClipDecodingTest, OpenedClipDecodesLaterToTheSameSamples) {
    auto path = write("note", 0.4, 48000, AudioFileFormat::Wav16);
    ClipDecoder::setAudible(false);
    auto opened = AudioClips::load("note");
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->decoded());
    EXPECT_TRUE(opened->pcm().empty());
    EXPECT_EQ(opened->sample(100, 0), 0.0f);
    auto whole = AudioClip::decodeFile(path);
    ASSERT_TRUE(whole);
    ASSERT_TRUE(opened->decodeNow());
    ASSERT_EQ(opened->frames(), whole->frames());
    EXPECT_TRUE(std::equal(opened->pcm().begin(), opened->pcm().end(), whole->pcm().begin()));
    EXPECT_EQ(opened->sampleBytes(), static_cast<std::size_t>(whole->frames()) * 2 * 2);
    EXPECT_TRUE(log.lines().empty());
}

// Heard clips decode on the decoding thread, not in the call that loads them.
TEST_F(ClipDecodingTest, HeardClipsDecodeInTheBackground) {
    write("a", 0.5);
    write("b", 0.5);
    ClipDecoder::setAudible(true);
    auto a = AudioClips::load("a");
    auto b = AudioClips::load("b", AudioClips::Decode::WhenPlayed);
    ClipDecoder::waitIdle();
    EXPECT_TRUE(a->decoded());
    EXPECT_FALSE(b->decoded()) << "a song waits until a source takes it";
}

// A file damaged after its header was read: what it holds plays, the rest is silence, and the log
// says so; a file that is gone leaves the clip silent and failed, without a crash.
TEST_F(ClipDecodingTest, AFileCutOrGoneAfterOpeningIsHandled) {
    auto path = write("cut", 0.5, 48000, AudioFileFormat::Wav16);
    write("gone", 0.5, 48000, AudioFileFormat::Wav16);
    ClipDecoder::setAudible(false);
    auto cut = AudioClips::load("cut");
    auto gone = AudioClips::load("gone");
    std::filesystem::resize_file(path, 44 + 4 * 12000);
    std::filesystem::remove(root / "gone.wav");
    ASSERT_TRUE(cut->decodeNow());
    EXPECT_EQ(cut->frames(), 24000);
    EXPECT_NE(cut->sample(11000, 0), 0.0f);
    EXPECT_EQ(cut->sample(20000, 0), 0.0f);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "before its header says"));
    EXPECT_FALSE(gone->decodeNow());
    EXPECT_TRUE(gone->failed());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "gone.wav"));
}

} // namespace
} // namespace Corvane::Velomir::Platform
