#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/subsystems/StandardSubsystems.h"
#include "support/WaitFor.h"

namespace Corvane::Velomir::Platform {
namespace {

// A streamed song on a real-time device (SDL's dummy driver) with the decoding thread keeping up:
// every frame the device played is the song's own frame for that moment, in order. If the very
// first blocks come before the decoder's first frames they are silent, and the song then goes on
// from where its clock is, not from its start.
TEST(StreamRealTimeTest, AStreamedSongPlaysInPlaceOnARealTimeDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Testing::TempDir dir;
    const auto recordingFile = dir.path() / "played.wav";
    Platform::LogCapture log;
    std::vector<std::int16_t> song;
    std::int64_t startFrame = -1;
    {
        Engine engine(EngineOptions{.headless = false});
        AudioSystemOptions options;
        options.device = AudioSystemOptions::Device::Sdl;
        options.captureFile = recordingFile;
        auto& audio = *addStandardSubsystems(engine, {.audio = options}).audio;
        ASSERT_TRUE(audio.realTime()) << "SDL could not open the dummy device";
        const int rate = audio.sampleRate();
        // Six seconds of a different value on every frame, so a frame out of place shows.
        auto values = AudioTesting::samples(6 * rate, 1, [](int f, int) {
            auto h = static_cast<std::uint32_t>(f) * 2654435761u;
            return static_cast<float>((h >> 16) & 0xffff) / 65536.0f - 0.5f;
        });
        ASSERT_TRUE(writeAudioFile(dir.path() / "song.wav", values, 1, rate, AudioFileFormat::Wav16));
        auto clip = AudioClip::openFile(dir.path() / "song.wav", 1.0, AudioClip::Storage::Streamed);
        ASSERT_TRUE(clip && clip->streamed());
        auto whole = AudioClip::openFile(dir.path() / "song.wav", 1.0, AudioClip::Storage::Whole);
        ASSERT_TRUE(whole && whole->decodeNow());
        song.assign(whole->pcm().begin(), whole->pcm().end());
        auto& source = engine.createObject("Song").addComponent<AudioSource>(clip);
        // Played once the device has taken its first blocks, then for a second of the device's time.
        const AudioMixer& mixer = audio.mixer();
        ASSERT_TRUE(Testing::waitFor([&] {
            engine.frame();
            return mixer.framesMixed() > 0;
        })) << "the device took nothing";
        source.play();
        ASSERT_TRUE(Testing::waitFor([&] {
            engine.frame();
            const auto& started = audio.startedClips();
            return !started.empty() && mixer.framesMixed() > started[0].mixerFrame + rate;
        })) << "the device did not play the song";
        startFrame = audio.startedClips().front().mixerFrame;
    }
    auto recording = AudioClip::decodeFile(recordingFile);
    ASSERT_TRUE(recording);
    const auto pcm = recording->pcm();
    std::int64_t firstSound = -1, wrong = 0, silentAfter = 0, heard = 0;
    for (std::int64_t r = startFrame; r < recording->frames(); ++r) {
        const std::int16_t got = pcm[static_cast<std::size_t>(r * 2)];
        const std::int16_t want = song[static_cast<std::size_t>(r - startFrame)];
        if (got == 0 && want != 0) {
            if (firstSound >= 0)
                ++silentAfter;
            continue;
        }
        if (firstSound < 0)
            firstSound = r;
        ++heard;
        wrong += got != want;
    }
    ASSERT_GE(firstSound, 0) << "the song was heard";
    EXPECT_LT(firstSound - startFrame, recording->sampleRate() / 20) << "within 50 ms of its start";
    EXPECT_GT(heard, recording->sampleRate() / 2);
    EXPECT_EQ(wrong, 0) << "every frame heard is the song's frame for that moment";
    EXPECT_EQ(silentAfter, 0) << "the decoder kept up";
    EXPECT_FALSE(log.contains(LogLevel::Warning, "not decoded in time"));
}

} // namespace
} // namespace Corvane::Velomir::Platform
