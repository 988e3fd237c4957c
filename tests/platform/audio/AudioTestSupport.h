#pragma once
// Clips made in code for the audio tests, and a headless engine with an AudioSystem that records
// everything it mixes.
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipDecoder.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "support/EngineTest.h"
#include "support/WaitFor.h"

namespace Corvane::Velomir::Platform::AudioTesting {

// Interleaved samples given by value(frame, channel).
inline std::vector<float> samples(int frames, int channels, const std::function<float(int, int)>& value) {
    std::vector<float> out(static_cast<std::size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out[static_cast<std::size_t>(f) * channels + c] = value(f, c);
    return out;
}

inline std::shared_ptr<const AudioClip> constantClip(std::string name, float level, double seconds,
                                                     int rate = 48000) {
    int frames = static_cast<int>(std::lround(seconds * rate));
    return AudioClip::fromSamples(std::move(name), 1, rate,
                                  samples(frames, 1, [=](int, int) { return level; }));
}

// Every sample tells where it came from: frame f of the clip holds f / frames.
inline std::shared_ptr<const AudioClip> rampClip(std::string name, double seconds, int rate = 48000) {
    int frames = static_cast<int>(std::lround(seconds * rate));
    return AudioClip::fromSamples(std::move(name), 1, rate, samples(frames, 1, [=](int f, int) {
                                      return static_cast<float>(f) / static_cast<float>(frames);
                                  }));
}

inline std::vector<float> sine(int frames, int channels, int rate, double hz, float amplitude) {
    return samples(frames, channels, [=](int f, int c) {
        return amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * f / rate + c));
    });
}

// Waits for the decoder's work as a frame loop waits for it: each look gives the decoder its share
// of a frame first (which does nothing where it has a thread of its own).
template <class Condition> bool waitForDecoder(Condition&& condition) {
    return Testing::waitFor([&] {
        ClipDecoder::runSlice();
        return condition();
    });
}

// Clips in files of a fresh resource root per test: the clip cache is emptied around each test, the
// decoder hears that clips are listened to, and its thread runs for the test and is joined before the
// test's folder goes.
class ClipFilesTest : public ::testing::Test {
protected:
    LogCapture log;
    Testing::TempDir root;
    ClipDecoder::Owner decoding;

    void SetUp() override {
        AudioClips::clear();
        Resources::setRoots({root.path()});
        ClipDecoder::setAudible(true);
    }
    void TearDown() override {
        ClipDecoder::setAudible(true);
        AudioClips::clear();
        Resources::setRoots({});
    }
};

// A headless engine (1/60 s frames) whose audio system writes its whole mix to a WAV file.
class AudioEngineTest : public Testing::EngineTest {
protected:
    static constexpr int kRate = 48000;
    static constexpr int kFrame = kRate / 60; // mixer frames per engine frame

    Testing::TempDir dir;
    AudioSystem& audio = *addStandardSubsystems(engine, {.audio = options(dir)}).audio;

    // The engine outlives the test's folder: its recording is finished while the folder is there.
    void TearDown() override {
        EngineTest::TearDown();
        EXPECT_TRUE(audio.finishRecording()) << "the whole mix reached its file";
    }

    static AudioSystemOptions options(const Testing::TempDir& d) {
        AudioSystemOptions o;
        o.sampleRate = kRate;
        o.captureFile = d / "mix.wav";
        return o;
    }

    AudioSource& makeSource(std::shared_ptr<const AudioClip> clip, const std::string& name = "Source") {
        return engine.createObject(name).addComponent<AudioSource>(std::move(clip));
    }

    // Everything mixed so far, read back from the capture file (as a clip, so within full scale).
    std::shared_ptr<const AudioClip> mixed() {
        auto& device = static_cast<HeadlessAudioDevice&>(audio.device());
        return AudioClip::decodeFile(device.flushCapture());
    }
};

} // namespace Corvane::Velomir::Platform::AudioTesting
