#pragma once
// The song clock: where in its clip a playing voice is heard right now, read on the main thread
// once per frame. It is built from three small steps:
//
//   device position   the mixer counts the frames it has handed to the device and stamps every
//                     hand-over with the real clock (DeviceStamp);
//   interpolation     a line fitted through the latest stamps gives the device's frame at any
//                     moment between hand-overs, at the device's true pace, which may differ from
//                     its nominal rate (StampLine);
//   offset            minus the device latency gives the mixer frame being heard; a follower
//                     keeps it smooth and never lets it go backwards (ClockFollower); each voice
//                     maps that frame to its own clip position (clipFrameHeardAt).
//
// DeviceClock strings the steps together. Headless runs skip all of it: the frame being heard is
// exactly the number of frames mixed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace Corvane::Velomir::Platform {

// One hand-over of mixed frames to the device.
struct DeviceStamp {
    std::int64_t framesHanded = 0;
    // realClockSeconds() right after the hand-over.
    double seconds = 0.0;
};

// The device position a stamp implies at real time `now`, at the device's nominal rate.
double framesAt(const DeviceStamp& stamp, double now, double framesPerSecond);

// A least-squares line through the latest distinct stamps: frames handed as a function of real
// time. Averages out when the device thread happens to wake, and learns the device's real pace.
// A short window follows a device whose own pace wanders (SDL's dummy driver sleeps in whole
// milliseconds and falls behind whenever its thread wakes late); a long one smooths more.
class StampLine {
public:
    static constexpr std::size_t kMaxWindow = 64;

    StampLine(double nominalRate, double resetFrames, std::size_t window = 6);
    // Repeated stamps are ignored; one far off the line (a stall, a restart) starts a new line.
    void add(const DeviceStamp& stamp);
    void reset();
    bool empty() const { return m_count == 0; }
    // Frames handed at real time `now` by the fitted line.
    double framesAt(double now) const;
    // Fitted frames per second (the nominal rate until two stamps are known).
    double rate() const { return m_rate; }

private:
    void fit();
    const DeviceStamp& at(std::size_t i) const { return m_stamps[(m_first + i) % kMaxWindow]; }

    double m_nominalRate;
    double m_resetFrames;
    std::size_t m_window;
    std::array<DeviceStamp, kMaxWindow> m_stamps{};
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    // The fitted line: frames = newest.framesHanded + m_offset + m_rate * (t - newest.seconds).
    double m_offset = 0.0;
    double m_rate;
};

// Follows a target position that may jitter: small errors are taken up gradually, large ones
// snap (the target ran far ahead) or wait (the target fell far behind, as a stalled device
// does); the output never decreases and never passes `ceiling` (unless it already had).
class ClockFollower {
public:
    ClockFollower(double snapFrames, double settleSeconds);
    double follow(double target, double now, double rate,
                  double ceiling = std::numeric_limits<double>::infinity());
    void reset() { m_started = false; }
    double value() const { return m_value; }

private:
    double m_snap;
    double m_settle;
    bool m_started = false;
    double m_value = 0.0;
    double m_last = 0.0;
};

// The mixer frame heard now on a device that runs on its own thread.
class DeviceClock {
public:
    DeviceClock(double nominalRate, double latencyFrames, double bufferFrames);
    // Once per main-thread frame, with the latest stamp (if the device has taken any frames yet).
    double update(const DeviceStamp* latest, double now);
    double audibleFrame() const { return m_follower.value(); }
    double rate() const { return m_line.rate(); }

private:
    double m_latency;
    double m_buffer;
    StampLine m_line;
    ClockFollower m_follower;
};

enum class VoiceState : std::uint8_t { Idle, Playing, Paused, Ended };

// What the audio thread last published about one voice. Clip positions are "unwrapped": a looping
// voice counts on past its clip's end (loops × frames + position) so they only ever increase
// within one run.
struct VoiceSnapshot {
    VoiceState state = VoiceState::Idle;
    // Serial of the latest start, seek, pause, resume or stop the voice has applied.
    std::uint32_t timeline = 0;
    // Serial of the latest command of any kind it has applied.
    std::uint32_t applied = 0;
    // The read position (clip frames) at a mixer frame: the end of the latest block, or where
    // the clip ran out.
    std::int64_t mixerFrame = 0;
    double clipFrame = 0.0;
    // Where the current run (from the latest start, seek or resume) began.
    std::int64_t runMixerFrame = 0;
    double runClipFrame = 0.0;
    // Clip frames per mixer frame.
    double step = 1.0;
};

// The voice's clip position (unwrapped clip frames) heard at a mixer frame: never before its run
// began (the device is still playing what came before) and never past what has been mixed.
double clipFrameHeardAt(const VoiceSnapshot& voice, double audibleMixerFrame);

} // namespace Corvane::Velomir::Platform
