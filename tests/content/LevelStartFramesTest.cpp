// A level's start holds no frame for its sounds. A practice of level 0 at 75 % starts, heard as a
// sound card hears it (the decoder works, the mix does not wait for it): its song streams stretched,
// the slowest sound to make, and a family of note sounds is decoded whole besides. Every frame's
// audio step, where the decoder gets its share of the frame when it has no thread of its own, stays
// under a stated bound, far below what the song's first window takes in one go, while the whole
// family is decoded over the start's frames.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "flow/GameFixture.h"
#include "flow/Practice.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipDecoder.h"
#include "platform/audio/ClipStream.h"
#include "support/WaitFor.h"

namespace Corvane::Velomir {
namespace {

using Clock = std::chrono::steady_clock;
using Platform::AudioClip;
namespace AudioClips = Platform::AudioClips;
using Platform::AudioSystem;
using Platform::FrameHook;
using Platform::Subsystem;

// A frame's decoding without threads is 4 ms and the piece of work that crosses it (a stretched
// stream's turn takes about 3 ms); the rest is room for a loaded machine.
constexpr double kLongestAudioStep = 0.030;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The audio system's step of every frame, timed from its turn in the frame to the next hook's.
class AudioStepTimes {
public:
    explicit AudioStepTimes(Platform::Engine& engine) : m_engine(engine) {
        const Subsystem* audio = engine.subsystem<AudioSystem>();
        engine.setFrameTrace([this, audio](const Subsystem& subsystem, FrameHook hook) {
            if (m_timing)
                m_longest = std::max(m_longest, secondsSince(m_began));
            m_timing = &subsystem == audio && hook == FrameHook::AfterClocks;
            m_began = Clock::now();
        });
    }
    ~AudioStepTimes() { m_engine.setFrameTrace({}); }
    double longest() const { return m_longest; }

private:
    Platform::Engine& m_engine;
    bool m_timing = false;
    Clock::time_point m_began;
    double m_longest = 0.0;
};

class LevelStartFrames : public Testing::GameTest {
protected:
    void TearDown() override {
        Platform::ClipDecoder::setAudible(true);
        GameTest::TearDown();
    }
};

TEST_F(LevelStartFrames, DecodingTheStartsSoundsHoldsNoFrame) {
    const PracticeSettings practice{0.75f, 30.0f, true};
    // What the song's first window costs made in one go, on this machine and at its present load.
    double wholeWindow = 0.0;
    {
        auto song = AudioClip::openFile(VELOMIR_GENERATED_ASSETS "/songs/song0.ogg", practice.speed,
                                        AudioClip::Storage::Streamed);
        ASSERT_TRUE(song);
        Platform::ClipStream window(
            song, static_cast<std::int64_t>(practice.fromSeconds / practice.speed * song->sampleRate()),
            false);
        const auto start = Clock::now();
        window.fill(window.capacity());
        wholeWindow = secondsSince(start);
    }
    ASSERT_GT(wholeWindow, 2 * kLongestAudioStep) << "a window this quick to make shows nothing";

    GameManager& manager = boot();
    Platform::ClipDecoder::setAudible(true);
    AudioStepTimes steps(engine);
    ASSERT_TRUE(manager.StartPractice(0, 0, practice, nullptr));
    std::vector<std::shared_ptr<const AudioClip>> family;
    for (int key = 1; key <= 88; ++key) {
        char path[32];
        std::snprintf(path, sizeof path, "piano/piano_%02d", key);
        family.push_back(AudioClips::load(path));
        ASSERT_TRUE(family.back()) << path;
    }
    ASSERT_TRUE(runUntil([&] { return manager.state == GameManager::GameState::Playing; }, 5.0));
    EXPECT_TRUE(Testing::waitFor([&] {
        engine.frame();
        return std::all_of(family.begin(), family.end(), [](const auto& clip) { return clip->decoded(); });
    })) << "the frames never decoded the family";
    // Long enough for the song's window to be made, a share a frame.
    runSeconds(3.0);
    EXPECT_LT(steps.longest(), kLongestAudioStep)
        << "a frame was held " << steps.longest() * 1000.0 << " ms; the song's window takes "
        << wholeWindow * 1000.0 << " ms in one go";
}

} // namespace
} // namespace Corvane::Velomir
