#include <filesystem>
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/ClipDecoder.h"
#include "platform/audio/ClipStream.h"
#include "platform/core/Resources.h"
#include "support/WaitFor.h"

namespace Corvane::Velomir::Platform {
namespace {

using namespace AudioTesting;

using Storage = AudioClip::Storage;

// Root mean square of channel 0 over a fifth of a second from `at`.
double level(const AudioClip& clip, double at) {
    double sum = 0.0;
    const auto from = static_cast<std::int64_t>(at * clip.sampleRate());
    const auto count = static_cast<std::int64_t>(0.2 * clip.sampleRate());
    for (std::int64_t f = from; f < from + count; ++f)
        sum += static_cast<double>(clip.sample(f, 0)) * clip.sample(f, 0);
    return std::sqrt(sum / static_cast<double>(count));
}

// A song longer than a stream's window, in a file, with every frame telling where it is (a ramp
// under a tone), so a frame from the wrong place shows.
class ClipStreamTest : public ClipFilesTest {
protected:
    std::filesystem::path write(const std::string& name, double seconds, int rate, int channels) {
        const int frames = static_cast<int>(seconds * rate);
        auto path = root / (name + ".wav");
        EXPECT_TRUE(writeAudioFile(
            path,
            samples(frames, channels,
                    [=](int f, int c) {
                        double ramp = static_cast<double>(f) / frames - 0.5;
                        return static_cast<float>(
                            0.6 * ramp + 0.3 * std::sin(2.0 * std::numbers::pi * 220.0 * f / rate + c));
                    }),
            channels, rate, AudioFileFormat::Wav16));
        return path;
    }

    // A headless run of the song with seeks back and forth, a pause and a loop past its end; with a
    // recording, what it mixed.
    struct Run {
        std::vector<double> times;
        std::vector<StartedClip> started;
        std::shared_ptr<const AudioClip> mix;
    };
    Run play(const std::shared_ptr<const AudioClip>& clip, bool record) {
        Engine engine;
        AudioSystemOptions options;
        if (record)
            options.captureFile = root / "mix.wav";
        auto& audio = engine.addSubsystem<AudioSystem>(engine, options);
        auto& source = engine.createObject("Song").addComponent<AudioSource>();
        source.setClip(clip);
        source.setLoop(true);
        source.play();
        Run run;
        for (int frame = 0; frame < 720; ++frame) {
            if (frame == 90)
                source.setTime(6.5); // forward, beyond the first window
            if (frame == 180)
                source.setTime(1.25); // back
            if (frame == 240)
                source.pause();
            if (frame == 250)
                source.play();
            if (frame == 300)
                source.setTime(7.0); // and on round the end of the clip, looping
            engine.frame();
            run.times.push_back(source.time());
        }
        run.started = audio.startedClips();
        if (record) {
            run.mix = AudioClip::decodeFile(static_cast<HeadlessAudioDevice&>(audio.device()).flushCapture());
        }
        engine.destroyAllObjects();
        return run;
    }
};

// A streamed song mixes to exactly the samples the same song decoded whole gives, through seeks, a
// pause and a loop, and keeps the same clock; unheard, it decodes nothing and still keeps it.
TEST_F(ClipStreamTest, AStreamedSongPlaysExactlyAsTheWholeOne) {
    auto path = write("song", 9.0, 44100, 2);
    auto whole = AudioClip::openFile(path, 1.0, Storage::Whole);
    auto streamed = AudioClip::openFile(path, 1.0, Storage::Streamed);
    ASSERT_TRUE(whole && streamed);
    ASSERT_TRUE(streamed->streamed());
    Run a = play(whole, true);
    Run b = play(streamed, true);
    EXPECT_FALSE(streamed->decoded()) << "never decoded whole";
    ASSERT_TRUE(a.mix && b.mix);
    ASSERT_EQ(a.mix->frames(), b.mix->frames());
    std::int64_t differ = 0;
    for (std::size_t i = 0; i < a.mix->pcm().size(); ++i)
        differ += a.mix->pcm()[i] != b.mix->pcm()[i];
    EXPECT_EQ(differ, 0);
    EXPECT_GT(level(*b.mix, 3.5), 0.05) << "sound after the forward seek";
    EXPECT_EQ(a.times, b.times);

    ClipDecoder::setAudible(false);
    Run quiet = play(streamed, false);
    EXPECT_EQ(quiet.times, b.times);
    ASSERT_EQ(quiet.started.size(), b.started.size());
    for (std::size_t i = 0; i < quiet.started.size(); ++i)
        EXPECT_EQ(quiet.started[i].mixerFrame, b.started[i].mixerFrame);
    EXPECT_TRUE(log.lines().empty());
}

// The window: filled up to its size ahead of the voice, refilled as the voice moves on, taken up
// again further on when the voice ran past it, seamless round a loop, and every frame the file's.
TEST_F(ClipStreamTest, TheWindowFollowsTheVoice) {
    auto path = write("song", 10.0, 8000, 1);
    auto clip = AudioClip::openFile(path, 1.0, Storage::Streamed);
    auto whole = AudioClip::openFile(path, 1.0, Storage::Whole);
    ASSERT_TRUE(clip && whole && whole->decodeNow());
    auto pcm = whole->pcm();
    auto matches = [&](const ClipStream& s, std::int64_t from, std::int64_t to) {
        for (std::int64_t u = from; u < to; ++u)
            if (s.frame(u)[0] != pcm[static_cast<std::size_t>(u % clip->frames())])
                return false;
        return true;
    };
    std::int64_t begin = 0, end = 0;

    ClipStream s(clip, 0, false);
    EXPECT_EQ(s.capacity(), 32000);
    EXPECT_EQ(s.bufferBytes(), 64000u) << "four seconds of 16-bit frames, sized once";
    s.window(begin, end);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(s.fill(1 << 30), 32000);
    EXPECT_EQ(s.fill(1 << 30), 0) << "full: nothing the voice still needs is written over";
    s.releaseBefore(10000);
    EXPECT_EQ(s.fill(1 << 30), 10000);
    s.window(begin, end);
    EXPECT_EQ(begin, 10000);
    EXPECT_EQ(end, 42000);
    EXPECT_TRUE(matches(s, begin, end));

    s.releaseBefore(60000); // the voice ran on past the window
    s.fill(1 << 30);
    s.window(begin, end);
    EXPECT_EQ(begin, 60800) << "taken up a tenth of a second ahead of the voice";
    EXPECT_EQ(end, 80000) << "and not past the clip's end";
    EXPECT_TRUE(matches(s, begin, end));
    EXPECT_EQ(s.fill(1 << 30), 0);

    ClipStream looping(clip, 70000, true);
    looping.produceThrough(90000);
    looping.window(begin, end);
    EXPECT_EQ(begin, 70000);
    EXPECT_GT(end, 90000);
    EXPECT_TRUE(matches(looping, begin, end)) << "the clip's first frames follow its last";

    std::filesystem::remove(path);
    ClipStream gone(clip, 0, false);
    EXPECT_EQ(gone.fill(1 << 30), 0);
    EXPECT_TRUE(gone.failed());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "song.wav"));
}

// Songs stream by themselves and take a window's memory, a quarter of their float size or far less;
// short clips (hit sounds) are decoded whole as before.
TEST_F(ClipStreamTest, LongClipsStreamAndShortOnesDecodeWhole) {
    write("song", 21.0, 8000, 2);
    write("hit", 1.0, 8000, 2);
    auto song = AudioClips::load("song", AudioClips::Decode::Now);
    auto hit = AudioClips::load("hit", AudioClips::Decode::Now);
    ASSERT_TRUE(song && hit);
    EXPECT_TRUE(song->streamed());
    EXPECT_FALSE(hit->streamed());
    ClipDecoder::waitIdle();
    EXPECT_TRUE(hit->decoded());
    EXPECT_FALSE(song->decoded());
    EXPECT_TRUE(song->pcm().empty());
    ClipStream s(song, 0, false);
    const auto floatBytes = static_cast<std::size_t>(song->frames() * song->channels()) * sizeof(float);
    EXPECT_LE(s.bufferBytes() * 4, floatBytes);
}

// A stretched song streams too, and a headless recording of it is the whole stretch, sample for
// sample.
TEST_F(ClipStreamTest, AStretchedSongStreamsToTheSameSamples) {
    auto path = write("song", 3.0, 22050, 2);
    auto whole = AudioClip::openFile(path, 0.5, Storage::Whole);
    auto streamed = AudioClip::openFile(path, 0.5, Storage::Streamed);
    ASSERT_TRUE(whole && streamed && whole->decodeNow());
    ClipStream s(streamed, 0, false);
    ASSERT_LT(s.capacity(), whole->frames()) << "the stretch runs through the window more than once";
    std::int64_t differ = 0, begin = 0, end = 0;
    for (std::int64_t u = 0; u < whole->frames(); u = end) {
        s.produceThrough(std::min(u + 20000, whole->frames() - 1));
        s.window(begin, end);
        ASSERT_GT(end, u);
        for (std::int64_t f = u; f < end; ++f)
            for (int c = 0; c < 2; ++c)
                differ += s.frame(f)[c] != whole->pcm()[static_cast<std::size_t>(f * 2 + c)];
        s.releaseBefore(end);
    }
    EXPECT_EQ(end, whole->frames());
    EXPECT_EQ(differ, 0);
}

// A real-time device cannot wait: mixed far faster than the decoder can stretch, the voice plays the
// frames it has, then silence, while its position runs on exactly; the main thread says so once.
TEST_F(ClipStreamTest, AVoiceThatRunsDryPlaysSilenceAndKeepsTime) {
    auto path = write("song", 12.0, 44100, 2);
    auto clip = AudioClip::openFile(path, 0.5, Storage::Streamed);
    ASSERT_TRUE(clip);
    constexpr int kBlock = 512;
    AudioMixer mixer(48000);
    mixer.start(clip, VoiceStart{});
    VoiceHandle voice = mixer.start(clip, VoiceStart{});
    std::vector<float> out(2 * kBlock);
    mixer.mix(out.data(), kBlock);
    // The decoder's first frames for both voices. Its thread gives the streams their turns in the
    // order they came, so once a stream opened after the voices' has frames, theirs have them too.
    auto later = std::make_unique<ClipStream>(clip, 0, false);
    ClipDecoder::stream(*later);
    ASSERT_TRUE(waitForDecoder([&] {
        std::int64_t begin = 0, end = 0;
        later->window(begin, end);
        return end > later->first();
    })) << "the decoding thread gave the streams nothing";
    later.reset(); // and takes no more turns from them
    double heard = 0.0;
    const int blocks = 20 * 48000 / kBlock; // twenty seconds, in no time at all
    for (int b = 1; b <= blocks; ++b) {
        mixer.mix(out.data(), kBlock);
        for (float x : out)
            heard += std::abs(x);
        if (b % 100 == 0)
            mixer.update();
    }
    mixer.update();
    EXPECT_GT(heard, 0.0) << "what was decoded plays";
    EXPECT_TRUE(log.contains(LogLevel::Warning, "was not decoded in time"));
    std::size_t warnings = 0;
    for (const auto& line : log.lines())
        warnings += line.text.find("was not decoded in time") != std::string::npos;
    EXPECT_EQ(warnings, 2u) << "once for each of the two voices";
    VoiceSnapshot snapshot;
    bool pending = false;
    ASSERT_TRUE(mixer.snapshot(voice, snapshot, pending));
    EXPECT_EQ(snapshot.state, VoiceState::Playing);
    EXPECT_NEAR(snapshot.clipFrame, (blocks + 1) * kBlock * 44100.0 / 48000.0, 1e-3) << "its time ran on";
    mixer.stopOwned(0);
    mixer.mix(out.data(), kBlock);
    mixer.update();
}

} // namespace
} // namespace Corvane::Velomir::Platform
