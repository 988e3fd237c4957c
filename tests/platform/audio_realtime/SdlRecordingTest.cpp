#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/audio/AudioTestSupport.h"
#include "platform/subsystems/StandardSubsystems.h"
#include "support/WaitFor.h"

namespace Corvane::Velomir::Platform {
namespace {

// A windowed run records what the sound card played: the device thread's blocks reach the file
// whole and in order, so a clip played on SDL's dummy driver is in the recording exactly once,
// every frame of it.
TEST(SdlRecordingTest, TheRecordingHoldsEveryFramePlayedOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Testing::TempDir dir;
    const auto file = dir.path() / "played.wav";
    std::int64_t clipFrames = 0;
    {
        Engine engine(EngineOptions{.headless = false});
        AudioSystemOptions options;
        options.device = AudioSystemOptions::Device::Sdl;
        options.captureFile = file;
        auto& audio = *addStandardSubsystems(engine, {.audio = options}).audio;
        ASSERT_TRUE(audio.realTime()) << "SDL could not open the dummy device";
        auto clip = AudioTesting::constantClip("tone", 0.25f, 0.2, audio.sampleRate());
        clipFrames = clip->frames();
        auto& source = engine.createObject("Tone").addComponent<AudioSource>(clip);
        // Played once the device has taken its first blocks, then until it has taken the whole clip
        // and a tenth of a second after it.
        const AudioMixer& mixer = audio.mixer();
        ASSERT_TRUE(Testing::waitFor([&] {
            engine.frame();
            return mixer.framesMixed() > 0;
        })) << "the device took nothing";
        source.play();
        ASSERT_TRUE(Testing::waitFor([&] {
            engine.frame();
            const auto& started = audio.startedClips();
            return !started.empty() &&
                   mixer.framesMixed() > started[0].mixerFrame + clipFrames + audio.sampleRate() / 10;
        })) << "the device did not play the clip";
    }
    auto recording = AudioClip::decodeFile(file);
    ASSERT_TRUE(recording);
    std::int64_t loud = 0, first = -1, last = -1;
    for (std::int64_t f = 0; f < recording->frames(); ++f)
        if (std::abs(recording->sample(f, 0) - 0.25f) < 1e-3f) {
            ++loud;
            last = f;
            if (first < 0)
                first = f;
        }
    EXPECT_EQ(loud, clipFrames);
    EXPECT_EQ(last - first + 1, clipFrames) << "in one piece";
    EXPECT_GT(recording->frames(), last + 1) << "and what came after it";
}

} // namespace
} // namespace Corvane::Velomir::Platform
