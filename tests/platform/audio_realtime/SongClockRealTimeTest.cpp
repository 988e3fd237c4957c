#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/SongClock.h"
#include "platform/core/Time.h"
#include "platform/subsystems/StandardSubsystems.h"
#include "support/WaitFor.h"

namespace Corvane::Velomir::Platform {
namespace {

// Real time on SDL's dummy driver, read once per frame as a game does: the song clock never goes
// backwards and stays within 1 ms of the ideal, the device's own progress (interpolated between
// the two hand-overs around the moment) less its latency.
//
// The dummy device sleeps whole milliseconds between hand-overs; when its thread wakes late (a
// busy machine) its whole timeline shifts by that much at once, and no clock can be within 1 ms
// of a jump it has not seen yet. From just before such a hiccup until the clock has settled
// again (0.25 s) it is held to a looser bound.
TEST(SongClockRealTimeTest, DummyDeviceClockIsMonotonicAndWithinAMillisecond) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    LogCapture log;
    Engine engine(EngineOptions{.headless = false});
    AudioSystemOptions options;
    options.device = AudioSystemOptions::Device::Sdl;
    auto& audio = *addStandardSubsystems(engine, {.audio = options}).audio;
    ASSERT_TRUE(audio.realTime()) << "SDL could not open the dummy device";
    const double rate = audio.sampleRate();
    const double latency = audio.device().latencyFrames();
    const double buffer = audio.device().bufferFrames();

    auto clip =
        AudioClip::fromSamples("song", 1, audio.sampleRate(), std::vector<float>(10 * audio.sampleRate()));
    auto& source = engine.createObject("Song").addComponent<AudioSource>(clip);

    struct Sample {
        double now;
        double position;
    };
    std::vector<Sample> samples;
    std::vector<DeviceStamp> stamps;
    samples.reserve(1000);
    stamps.reserve(1000);
    const double begin = realClockSeconds();
    bool playing = false;
    // Three seconds of the song by its own clock and a hundred hand-overs seen, however long a busy
    // machine takes over them; the deadline is for a clock that does not run at all.
    const double giveUp = std::chrono::duration<double>(Testing::kPatience).count();
    while (!(playing && source.time() > 3.0 && stamps.size() > 100) && realClockSeconds() - begin < giveUp) {
        engine.frame();
        // Play once the device has run for a moment, as a level does after its lead-in.
        if (!playing && realClockSeconds() - begin > 0.3) {
            source.play();
            playing = true;
        } else if (playing) {
            samples.push_back({realClockSeconds(), source.time()});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        DeviceStamp stamp;
        if (audio.mixer().deviceStamp(stamp) &&
            (stamps.empty() || stamp.framesHanded != stamps.back().framesHanded))
            stamps.push_back(stamp);
    }
    ASSERT_TRUE(source.isPlaying());
    ASSERT_GT(stamps.size(), 100u);
    ASSERT_EQ(audio.startedClips().size(), 1u);
    const double startFrame = static_cast<double>(audio.startedClips()[0].mixerFrame);

    // The frame loop sleeps less than a hand-over apart, so it sees nearly every one; where it
    // missed some, the frames handed in between tell how many.
    auto ideal = [&](double now) -> std::optional<double> {
        auto after = std::upper_bound(stamps.begin(), stamps.end(), now,
                                      [](double t, const DeviceStamp& s) { return t < s.seconds; });
        if (after == stamps.begin() || after == stamps.end())
            return std::nullopt;
        const DeviceStamp& a = *(after - 1);
        const DeviceStamp& b = *after;
        double frames =
            static_cast<double>(a.framesHanded) + (now - a.seconds) / (b.seconds - a.seconds) *
                                                      static_cast<double>(b.framesHanded - a.framesHanded);
        return std::max(0.0, (frames - latency - startFrame) / rate);
    };
    std::vector<double> periods;
    for (std::size_t i = 1; i < stamps.size(); ++i)
        periods.push_back((stamps[i].seconds - stamps[i - 1].seconds) /
                          static_cast<double>(stamps[i].framesHanded - stamps[i - 1].framesHanded) * buffer);
    std::vector<double> sorted = periods;
    std::sort(sorted.begin(), sorted.end());
    const double usual = sorted[sorted.size() / 2];
    std::vector<double> hiccups;
    double largestHiccup = 0.0;
    for (std::size_t i = 0; i < periods.size(); ++i)
        if (periods[i] > usual + 1e-3) {
            hiccups.push_back(stamps[i + 1].seconds);
            largestHiccup = std::max(largestHiccup, periods[i] - usual);
        }
    auto nearHiccup = [&](double now) {
        return std::any_of(hiccups.begin(), hiccups.end(),
                           [&](double h) { return now >= h - usual - 1e-3 && now <= h + 0.25; });
    };

    double worst = 0.0, worstAnywhere = 0.0;
    std::size_t judged = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i > 0) {
            ASSERT_GE(samples[i].position, samples[i - 1].position) << "sample " << i;
        }
        std::optional<double> expected = ideal(samples[i].now);
        if (!expected)
            continue;
        double error = std::abs(samples[i].position - *expected);
        worstAnywhere = std::max(worstAnywhere, error);
        if (!nearHiccup(samples[i].now)) {
            worst = std::max(worst, error);
            ++judged;
        }
    }
    std::printf("song clock: within %.3f ms on %zu of %zu frames, %.3f ms around %zu device hiccups\n",
                worst * 1e3, judged, samples.size(), worstAnywhere * 1e3, hiccups.size());
    if (judged < samples.size() / 3)
        GTEST_SKIP() << "the machine is too busy: the dummy device hiccupped " << hiccups.size() << " times";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The clock never went backwards (checked above). Its millisecond is the release build's: the
    // sanitizers slow every frame and the device thread several times over.
    GTEST_SKIP() << "timing bounds are checked in the release build";
#endif
    EXPECT_LT(worst, 1e-3);
    // Around a hiccup the clock is off by no more than the hiccup itself.
    EXPECT_LT(worstAnywhere, largestHiccup + 1e-3);
    EXPECT_GT(samples.back().position, 2.5);
}

} // namespace
} // namespace Corvane::Velomir::Platform
