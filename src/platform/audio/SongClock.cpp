/*
 * Turns the device's hand-over stamps into the frame being heard, and that frame into a voice's
 * clip position. DeviceClock::update adds the stamp to the fitted line, reads the line at the
 * present moment, subtracts the latency and lets the follower smooth the result. The line and the
 * follower both carry state from call to call, so updates must come in time order.
 * clipFrameHeardAt keeps no state and can serve any number of voices with the same heard frame.
 */
#include "platform/audio/SongClock.h"

#include <algorithm>
#include <cmath>

namespace Corvane::Velomir::Platform {

// For 48000 frames handed at 2.0 s and a rate of 48000, the answer at 2.01 s is 48480.
double framesAt(const DeviceStamp& stamp, double now, double framesPerSecond) {
    return static_cast<double>(stamp.framesHanded) + (now - stamp.seconds) * framesPerSecond;
}

// ---- StampLine

StampLine::StampLine(double nominalRate, double resetFrames, std::size_t window)
    : m_nominalRate(nominalRate), m_resetFrames(resetFrames),
      m_window(std::clamp<std::size_t>(window, 2, kMaxWindow)), m_rate(nominalRate) {}

void StampLine::reset() {
    m_count = 0;
    m_first = 0;
    m_offset = 0.0;
    m_rate = m_nominalRate;
}

void StampLine::add(const DeviceStamp& stamp) {
    if (m_count > 0) {
        const DeviceStamp& newest = at(m_count - 1);
        // The clock may be updated several times between hand-overs; repeats would fill the window
        // with a single point and leave no slope to fit.
        if (stamp.framesHanded == newest.framesHanded)
            return;
        bool backwards = stamp.framesHanded < newest.framesHanded || stamp.seconds < newest.seconds;
        if (backwards ||
            std::abs(static_cast<double>(stamp.framesHanded) - framesAt(stamp.seconds)) > m_resetFrames)
            reset();
    }
    // Slots wrap at kMaxWindow, not at m_window. With a window of 6 and m_first 0, the seventh
    // stamp moves m_first to 1 and lands in slot 6.
    if (m_count == m_window) {
        m_first = (m_first + 1) % kMaxWindow;
        --m_count;
    }
    m_stamps[(m_first + m_count) % kMaxWindow] = stamp;
    ++m_count;
    fit();
}

void StampLine::fit() {
    const DeviceStamp& newest = at(m_count - 1);
    // Set before the early returns, so that too few or bunched stamps leave a line through the
    // newest stamp at the nominal rate.
    m_offset = 0.0;
    m_rate = m_nominalRate;
    if (m_count < 2)
        return;
    // Coordinates relative to the newest stamp keep the sums small and exact enough.
    double sx = 0.0, sy = 0.0;
    for (std::size_t i = 0; i < m_count; ++i) {
        sx += at(i).seconds - newest.seconds;
        sy += static_cast<double>(at(i).framesHanded - newest.framesHanded);
    }
    const double n = static_cast<double>(m_count);
    const double mx = sx / n, my = sy / n;
    double sxx = 0.0, sxy = 0.0;
    for (std::size_t i = 0; i < m_count; ++i) {
        double dx = at(i).seconds - newest.seconds - mx;
        double dy = static_cast<double>(at(i).framesHanded - newest.framesHanded) - my;
        sxx += dx * dx;
        sxy += dx * dy;
    }
    // Stamps bunched within a millisecond say nothing about the pace yet.
    const double span = newest.seconds - at(0).seconds;
    if (span < 1e-3 || sxx <= 0.0)
        return;
    // Stamps 0.02 s and 960 frames apart give 48000. The clamp keeps a few odd stamps from
    // yielding a wild or negative pace; the offset is worked out from the clamped rate, so the
    // line still passes through the mean point.
    m_rate = std::clamp(sxy / sxx, 0.5 * m_nominalRate, 2.0 * m_nominalRate);
    m_offset = my - m_rate * mx;
}

double StampLine::framesAt(double now) const {
    if (m_count == 0)
        return 0.0;
    const DeviceStamp& newest = at(m_count - 1);
    return static_cast<double>(newest.framesHanded) + m_offset + m_rate * (now - newest.seconds);
}

// ---- ClockFollower

ClockFollower::ClockFollower(double snapFrames, double settleSeconds)
    : m_snap(snapFrames), m_settle(settleSeconds) {}

double ClockFollower::follow(double target, double now, double rate, double ceiling) {
    if (!m_started) {
        m_started = true;
        m_value = std::min(target, ceiling);
        m_last = now;
        return m_value;
    }
    // A clock reading earlier than the last counts as no time passed.
    const double dt = std::max(0.0, now - m_last);
    m_last = now;
    // The error is measured from where steady running would have arrived, so a target moving at
    // `rate` needs no correction. With a settle time of 0.02 s and dt 0.005 s, an error of 400
    // frames is taken up by 100.
    const double predicted = m_value + dt * rate;
    const double error = target - predicted;
    double next;
    if (error > m_snap)
        next = target; // far behind: jump to where the device is
    else if (error < -m_snap)
        next = m_value; // far ahead of a device that stalled: wait for it
    else
        next = predicted + error * std::min(1.0, m_settle > 0.0 ? dt / m_settle : 1.0);
    // The ceiling is applied first and the old value last, so a ceiling that drops below the old
    // value holds the output still instead of pulling it back.
    m_value = std::max(m_value, std::min(next, ceiling));
    return m_value;
}

// ---- DeviceClock

DeviceClock::DeviceClock(double nominalRate, double latencyFrames, double bufferFrames)
    : m_latency(latencyFrames), m_buffer(bufferFrames),
      m_line(nominalRate, std::max(4.0 * bufferFrames, 0.05 * nominalRate)),
      m_follower(0.05 * nominalRate, 0.02) {}

double DeviceClock::update(const DeviceStamp* latest, double now) {
    if (!latest)
        return m_follower.value();
    m_line.add(*latest);
    // Nothing past the last frame handed over can be heard yet: if the hand-overs stop, the clock
    // stops with them.
    const double handed = static_cast<double>(latest->framesHanded);
    // The line may run at most one buffer past the hand-over. With 48000 handed and buffer and
    // latency both 1024, the target stops at 49024 - 1024 = 48000.
    const double device = std::min(m_line.framesAt(now), handed + m_buffer);
    return m_follower.follow(device - m_latency, now, m_line.rate(), handed);
}

// ---- voices

double clipFrameHeardAt(const VoiceSnapshot& voice, double audibleMixerFrame) {
    // The snapshot lies at the end of the mixed block, so this usually counts back: clip frame
    // 5000 at mixer frame 10000 with step 0.5 gives 4500 at mixer frame 9000. A run that began at
    // 4800 raises that to 4800.
    double f = voice.clipFrame + (audibleMixerFrame - static_cast<double>(voice.mixerFrame)) * voice.step;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return std::clamp(f, voice.runClipFrame, std::max(voice.runClipFrame, voice.clipFrame));
}

} // namespace Corvane::Velomir::Platform
