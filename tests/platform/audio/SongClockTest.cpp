#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "platform/audio/SongClock.h"
#include "platform/core/Time.h"

namespace Corvane::Velomir::Platform {
namespace {

constexpr double kRate = 48000.0;
constexpr double kBuffer = 512.0;

// A device thread as the dummy driver runs one: a buffer every period (5 % faster than the
// nominal rate, as SDL's millisecond sleeps make it), woken late by a random jitter.
struct SimulatedDevice {
    double pace = kRate * 1.05;
    double jitter = 0.5e-3;
    std::mt19937 random{7};
    std::int64_t handed = 0;
    double nextWake = 0.0;

    // The stamp of the latest hand-over at or before `now`.
    DeviceStamp at(double now) {
        std::uniform_real_distribution<double> late(0.0, jitter);
        while (nextWake <= now) {
            handed += static_cast<std::int64_t>(kBuffer);
            last = DeviceStamp{handed, nextWake + late(random)};
            nextWake += kBuffer / pace;
        }
        return last;
    }
    // Frames handed by the ideal (jitter-free) device at `now`.
    double ideal(double now) const { return now * pace + kBuffer; }
    DeviceStamp last{};
};

TEST(StampLineTest, LearnsTheDevicesPaceThroughJitter) {
    SimulatedDevice device;
    StampLine line(kRate, 4 * kBuffer, StampLine::kMaxWindow);
    double worst = 0.0;
    for (double now = 0.0; now < 3.0; now += 1.0 / 60.0) {
        line.add(device.at(now));
        if (now > 0.25)
            worst = std::max(worst, std::abs(line.framesAt(now) - device.ideal(now)));
    }
    EXPECT_NEAR(line.rate(), device.pace, 0.002 * device.pace);
    // The jitter only ever makes stamps late, so the line sits half a jitter behind the ideal.
    EXPECT_LT(worst / kRate, 0.5e-3);
}

TEST(ClockFollowerTest, SmoothsSnapsAheadWaitsOnAStallAndNeverGoesBack) {
    const double snap = 0.05 * kRate;
    ClockFollower follower(snap, 0.1);
    EXPECT_EQ(follower.follow(1000.0, 0.0, kRate), 1000.0) << "the first reading is taken as it is";

    // A small error is taken up over a few frames, not at once.
    double t = 0.0, target = 1000.0;
    t += 0.01, target += 0.01 * kRate + 48.0; // 1 ms ahead of the pace
    double v = follower.follow(target, t, kRate);
    EXPECT_GT(v, target - 48.0);
    EXPECT_LT(v, target);
    for (int i = 0; i < 60; ++i) {
        t += 0.01, target += 0.01 * kRate;
        v = follower.follow(target, t, kRate);
    }
    EXPECT_NEAR(v, target, 1.0);

    // A jump far ahead (the device skipped) snaps.
    t += 0.01, target += 0.01 * kRate + 2 * snap;
    EXPECT_EQ(follower.follow(target, t, kRate), target);

    // A target far behind (the device stalled, then a fresh estimate lags) holds the clock still
    // instead of pulling it back.
    double held = follower.value();
    t += 0.01;
    EXPECT_EQ(follower.follow(held - 2 * snap, t, kRate), held);
    t += 0.01;
    EXPECT_EQ(follower.follow(held - 3 * snap, t, kRate), held);
    // ... and a target a little behind slows it but does not turn it back.
    t += 0.01;
    EXPECT_GE(follower.follow(held - 10.0, t, kRate), held);
}

TEST(DeviceClockTest, StopsWhenTheDeviceStallsAndFollowsWhenItComesBack) {
    SimulatedDevice device;
    DeviceClock clock(kRate, kBuffer, kBuffer);
    double heard = -1e300, now = 0.0;
    auto runUntil = [&](double end, bool deviceRuns) {
        for (double t = now + 1.0 / 60.0; t <= end + 1e-9; t += 1.0 / 60.0) {
            now = t;
            DeviceStamp stamp = deviceRuns ? device.at(now) : device.last;
            double next = clock.update(&stamp, now);
            ASSERT_GE(next, heard) << "at " << now;
            heard = next;
        }
    };
    runUntil(1.0, true);
    // Heard now: what the device has taken, less the buffer it is still playing.
    EXPECT_NEAR(heard, device.ideal(now) - kBuffer, 0.001 * kRate);

    // Half a second without a hand-over: the clock stops at the last frame it was given.
    const double handed = static_cast<double>(device.last.framesHanded);
    runUntil(1.5, false);
    EXPECT_LE(heard, handed);
    EXPECT_GT(heard, handed - 2 * kBuffer);

    // The device comes back where it left off, and the clock follows it from there.
    const double resumedAt = now;
    device.nextWake = now;
    runUntil(2.5, true);
    EXPECT_NEAR(heard, handed + (now - resumedAt) * device.pace, 0.001 * kRate);
}

TEST(ClipFrameHeardAtTest, StaysWithinTheRunAndWhatWasMixed) {
    VoiceSnapshot voice;
    voice.state = VoiceState::Playing;
    voice.runMixerFrame = 1000;
    voice.runClipFrame = 500.0; // a seek to clip frame 500 landed at mixer frame 1000
    voice.mixerFrame = 1512;
    voice.clipFrame = 756.0; // half-rate clip: 512 mixer frames read 256 clip frames
    voice.step = 0.5;
    EXPECT_EQ(clipFrameHeardAt(voice, 1256.0), 628.0);
    EXPECT_EQ(clipFrameHeardAt(voice, 900.0), 500.0) << "still hearing what came before the seek";
    EXPECT_EQ(clipFrameHeardAt(voice, 2000.0), 756.0) << "nothing past the mix is heard";
}

} // namespace
} // namespace Corvane::Velomir::Platform
