/*
 * Measures how far the player's taps fall from the beat and turns that into an audio offset.
 * StartTaps plays a loop of music and ticks, update turns presses into taps, and OnTap stores each
 * one's signed distance in seconds to its nearest beat. When enough are in, Finish asks
 * ProposeOffset for a steady value and moves the phase from Tapping to Proposed, where it can be
 * adjusted and saved, or to Uneven, where only a retry or cancel is left. The phase decides what
 * ShowPhase displays and which buttons act.
 */
#include "settings/AudioCalibration.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "settings/Setting.h"

namespace Corvane::Velomir::Settings {

using namespace Platform;

namespace {

// Indexed by the number of the phase in ShowPhase, so the order must be that of the Phase enum:
// tapping, proposed, uneven.
constexpr const char* kHintTerms[] = {"calibrationHint", "calibrationResult", "calibrationUneven"};

// Needs a sorted list that is not empty. An even count takes the mean of the middle two: 10, 20,
// 30, 40 gives 25.
double Median(const std::vector<double>& sorted) {
    const std::size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
}

// The quartile by linear interpolation between the closest ranks.
double Quantile(const std::vector<double>& sorted, double q) {
    // Four values with q = 0.25 give position 0.75: three quarters of the way from the first to
    // the second. The list must be sorted and not empty.
    const double position = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    // Keeps the upper neighbour inside the list when the position is the last element.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (position - static_cast<double>(below));
}

} // namespace

// The sign goes into the choice of term and the figure is given without it: -30 becomes
// "calibrationEarly" with "30". Zero has its own term and no figure.
AudioCalibration::OffsetWords AudioCalibration::DescribeOffset(int milliseconds) {
    if (milliseconds == 0)
        return {"calibrationOnTime", {}};
    return {milliseconds > 0 ? "calibrationLate" : "calibrationEarly",
            {std::to_string(std::abs(milliseconds))}};
}

// Example with a beat of 0.5 s and taps at 0.02, 0.03, 0.03, 0.04, 0.05 and 0.30: the median is
// 0.035, so 0.30 is dropped as more than 0.125 away. The quartiles of the rest are 0.03 and 0.04,
// the fences 0.015 and 0.055, and all five stay. Their spread of 0.01 is under a sixth of a beat,
// so the result is their median, 0.03 s late.
std::optional<double> AudioCalibration::ProposeOffset(std::vector<double> offsets, double beatSeconds) {
    const std::size_t total = offsets.size();
    if (total < 4)
        return std::nullopt;
    // Sorted once is enough: erasing keeps the order, so the later medians and quartiles still get
    // a sorted list. The list is a copy, and the caller's stays in tap order.
    std::sort(offsets.begin(), offsets.end());
    // A tap a quarter beat or more from the rest was a tap on the wrong beat or a slip.
    const double centre = Median(offsets);
    std::erase_if(offsets, [&](double x) { return std::abs(x - centre) > 0.25 * beatSeconds; });
    if (offsets.size() < 4)
        return std::nullopt;
    const double q1 = Quantile(offsets, 0.25);
    const double q3 = Quantile(offsets, 0.75);
    const double fence = 1.5 * (q3 - q1);
    std::erase_if(offsets, [&](double x) { return x < q1 - fence || x > q3 + fence; });
    // The total is the count before anything was dropped: of 12 taps at least 6 must survive, or
    // the proposal would rest on a minority.
    if (offsets.size() < 4 || 2 * offsets.size() < total)
        return std::nullopt;
    // Taps that keep no steady distance to the beat tell nothing about the device.
    if (Quantile(offsets, 0.75) - Quantile(offsets, 0.25) > beatSeconds / 6.0)
        return std::nullopt;
    return Median(offsets);
}

void AudioCalibration::awake() {
    if (m_minusBtn)
        m_minusBtn->onClick.addListener([this] { OnMinus(); });
    if (m_plusBtn)
        m_plusBtn->onClick.addListener([this] { OnPlus(); });
    if (m_saveBtn)
        m_saveBtn->onClick.addListener([this] { Save(); });
    if (m_cancelBtn)
        m_cancelBtn->onClick.addListener([this] { Cancel(); });
    if (m_retryBtn)
        m_retryBtn->onClick.addListener([this] { Retry(); });
    // The count and the offset are figures in a sentence: written again whenever the language
    // changes.
    if (m_countText)
        LocalizedText::attach(*m_countText, "calibrationTaps").setOnLocalize([this] { ShowCount(); });
    if (m_offsetText)
        LocalizedText::attach(*m_offsetText, "calibrationLate").setOnLocalize([this] { ShowOffset(); });
}

void AudioCalibration::Open() {
    object().setActive(true);
    // The opener is told before the loop starts to play.
    if (onOpened)
        onOpened();
    StartTaps();
}

void AudioCalibration::Retry() {
    StartTaps();
}

void AudioCalibration::StartTaps() {
    m_offsets.clear();
    // A negative tapsNeeded would turn into a huge size in the cast, hence the floor at zero.
    m_offsets.reserve(static_cast<std::size_t>(std::max(tapsNeeded, 0)));
    m_phase = Phase::Tapping;
    m_proposedMs = 0;
    // The loop is built once and reused by every retry, so later changes to the music, the gains
    // or the bar count do not reach it.
    if (!m_loop)
        BuildLoop();
    if (m_source && m_loop) {
        m_source->setClip(m_loop);
        m_source->setLoop(true);
        // The loop has to start at zero, on a beat, because OnTap reads the beats straight off
        // this clock.
        m_source->setTime(0.0);
        m_source->play();
    }
    ShowPhase();
}

// One clip of the loop with its ticks mixed in at the exact samples of the beats, so the ticks
// and the music can never drift apart and the loop's own clock counts the beats.
void AudioCalibration::BuildLoop() {
    // The format of the loop when there is no usable music; otherwise the music's own, so its
    // samples are copied without resampling.
    int rate = 44100;
    int channels = 1;
    if (music && music->decodeNow() && !music->failed()) {
        rate = music->sampleRate();
        channels = music->channels();
    } else {
        Log::warning("The calibration has no home music; its ticks play alone");
    }
    const double beat = beatSeconds();
    const int beats = std::max(loopBars, 1) * 4;
    // One bar at 0.5 s a beat and 44100 Hz is 4 * 0.5 * 44100 = 88200 frames.
    const auto frames = static_cast<std::int64_t>(std::llround(beats * beat * rate));
    std::vector<float> pcm(static_cast<std::size_t>(frames * channels), 0.0f);
    if (music && music->decoded()) {
        // Longer music is cut at the loop's end; shorter music leaves silence, as the buffer
        // starts at zero.
        const std::int64_t available = std::min(frames, music->frames());
        for (std::int64_t f = 0; f < available; ++f)
            for (int c = 0; c < channels; ++c)
                pcm[static_cast<std::size_t>(f * channels + c)] = musicGain * music->sample(f, c);
    }
    // The tick as its own clip, resampled to the music's rate; without one, a short decaying tone.
    std::vector<float> click;
    if (tick && tick->decodeNow() && !tick->failed() && tick->frames() > 0) {
        // Source frames per output frame: a 48000 Hz tick in a 44100 Hz loop advances by about
        // 1.088, which keeps its pitch and length.
        const double step = static_cast<double>(tick->sampleRate()) / rate;
        // Stops before the last frame because the interpolation also reads frame i + 1. Only the
        // tick's first channel is used; the mix below puts it on all channels of the loop.
        for (double position = 0.0; position < static_cast<double>(tick->frames() - 1); position += step) {
            const auto i = static_cast<std::int64_t>(position);
            const double frac = position - static_cast<double>(i);
            click.push_back(
                static_cast<float>(tick->sample(i, 0) * (1.0 - frac) + tick->sample(i + 1, 0) * frac));
        }
    } else {
        Log::warning("The calibration has no tick sound; it plays a plain one");
        // 40 ms of tone. By then the decay has gone through five time constants and is below one
        // percent, so the end makes no click of its own.
        const int length = rate / 25;
        for (int i = 0; i < length; ++i) {
            const double t = static_cast<double>(i) / rate;
            click.push_back(static_cast<float>(0.8 * std::sin(2.0 * 3.14159265358979 * 1900.0 * t) *
                                               std::exp(-t / 0.008)));
        }
    }
    for (int b = 0; b < beats; ++b) {
        // The bar's first beat a little louder, so the player can count the bars.
        const float gain = tickGain * (b % 4 == 0 ? 1.0f : 0.7f);
        // Each start is computed from the beat number and rounded by itself; adding up a rounded
        // beat length would let the error grow over the loop.
        const auto start = static_cast<std::int64_t>(std::llround(b * beat * rate));
        // A tick that reaches past the end of the loop is cut off there.
        for (std::size_t i = 0; i < click.size() && start + static_cast<std::int64_t>(i) < frames; ++i)
            for (int c = 0; c < channels; ++c) {
                float& out =
                    pcm[static_cast<std::size_t>((start + static_cast<std::int64_t>(i)) * channels + c)];
                // Music and tick together can exceed full scale, so the sum is limited to the
                // sample range.
                out = std::clamp(out + gain * click[i], -1.0f, 1.0f);
            }
    }
    m_loop = AudioClip::fromSamples("calibration_loop", channels, rate, std::move(pcm));
}

void AudioCalibration::update() {
    const double beat = beatSeconds();
    const double clock = m_source ? m_source->time() : 0.0;
    if (m_beatLight) {
        // Bright on the beat, fading over its first fifth.
        const double since = m_phase == Phase::Tapping ? std::fmod(clock, beat) : beat;
        // With a beat of 0.5 s the glow lasts 0.1 s: 0.05 s after the beat it is 0.5. Outside the
        // tapping phase the time is set to a whole beat, which gives 0.
        const float glow = static_cast<float>(std::clamp(1.0 - since / (0.2 * beat), 0.0, 1.0));
        m_beatLight->setColor({1.0f, 0.84f, 0.35f, 0.25f + 0.75f * glow});
        m_beatLight->transform().setLocalScale(glm::vec3(0.8f + 0.25f * glow));
    }
    if (m_phase != Phase::Tapping)
        return;
    auto* input = engine().subsystem<InputSystem>();
    if (!input)
        return;
    // Every press this frame is one tap: each new finger (the mouse is a finger on desktop), the
    // space bar and a controller's A button. A press on the cancel button is not a tap.
    int presses = 0;
    for (const Touch& touch : input->touches())
        if (touch.phase == TouchPhase::Began && !OverCancel(touch.position))
            ++presses;
    if (input->keyDown(Key::Space))
        ++presses;
    if (input->controllerButtonDown(ControllerButton::A))
        ++presses;
    // The phase is tested again for each press because OnTap may finish the measurement: if two
    // fingers land together and the first completes the count, the second is not recorded.
    for (int i = 0; i < presses && m_phase == Phase::Tapping; ++i)
        OnTap();
}

// Corners 0 and 2 are taken as the smallest and largest x and y, so the button must not be
// rotated; its edges count as inside. A missing or inactive button covers nothing.
bool AudioCalibration::OverCancel(glm::vec2 point) const {
    if (!m_cancelBtn || !m_cancelBtn->isActiveAndEnabled())
        return false;
    auto* rect = m_cancelBtn->object().getComponent<RectTransform>();
    if (!rect)
        return false;
    const auto corners = rect->worldCorners();
    return point.x >= corners[0].x && point.x <= corners[2].x && point.y >= corners[0].y &&
           point.y <= corners[2].y;
}

void AudioCalibration::OnTap() {
    // Without a running loop there is no clock to measure a tap against.
    if (!m_source || !m_source->isPlaying())
        return;
    // The tap against its nearest beat on the loop's clock, between half a beat early and half a
    // beat late; the loop starts on a beat, so its wrap is a beat too.
    const double beat = beatSeconds();
    const double clock = m_source->time();
    // With a beat of 0.5 s, a tap at 1.53 is nearest to beat 3 and gives +0.03, late; one at 1.96
    // is nearest to beat 4 and gives -0.04, early.
    m_offsets.push_back(clock - std::round(clock / beat) * beat);
    ShowCount();
    if (taps() >= tapsNeeded)
        Finish();
}

void AudioCalibration::Finish() {
    if (m_source)
        m_source->stop();
    const std::optional<double> offset = ProposeOffset(m_offsets, beatSeconds());
    if (!offset) {
        // The proposed value stays at the zero set by StartTaps, and Save does nothing in this
        // phase.
        m_phase = Phase::Uneven;
        Log::info("Audio calibration: the taps were too uneven to propose an offset");
    } else {
        m_phase = Phase::Proposed;
        // Seconds become whole milliseconds, 0.03 to 30, held to the range the setting allows.
        m_proposedMs = std::clamp(static_cast<int>(std::lround(*offset * 1000.0)), Setting::s_minAudioOffset,
                                  Setting::s_maxAudioOffset);
        Log::info("Audio calibration proposes " + std::to_string(m_proposedMs) + " ms from " +
                  std::to_string(taps()) + " taps");
    }
    ShowPhase();
}

// Steps stop at the limits of the setting, so whatever Save later stores stays within the same
// range Finish keeps to.
void AudioCalibration::OnMinus() {
    if (m_phase != Phase::Proposed)
        return;
    m_proposedMs = std::max(m_proposedMs - k_stepMs, Setting::s_minAudioOffset);
    ShowOffset();
}

void AudioCalibration::OnPlus() {
    if (m_phase != Phase::Proposed)
        return;
    m_proposedMs = std::min(m_proposedMs + k_stepMs, Setting::s_maxAudioOffset);
    ShowOffset();
}

void AudioCalibration::Save() {
    if (m_phase != Phase::Proposed)
        return;
    // The setting is written here alone; every other way out leaves the old offset in force.
    Setting::SetAudioOffset(m_proposedMs);
    Close();
}

void AudioCalibration::Cancel() {
    Close();
}

void AudioCalibration::Close() {
    // Only hides the object. Stopping the loop and telling the owner are the work of onDisable.
    object().setActive(false);
}

void AudioCalibration::onDisable() {
    if (m_source)
        m_source->stop();
    if (onClosed)
        onClosed();
}

// Sets every phase-dependent control from the phase alone, so it can be called after any change of
// phase without regard to what was shown before.
void AudioCalibration::ShowPhase() {
    const bool proposed = m_phase == Phase::Proposed;
    for (const Ref<SceneObject>& row : m_resultRows)
        if (row)
            row->setActive(proposed);
    if (m_countText)
        m_countText->object().setActive(m_phase == Phase::Tapping);
    if (m_beatLight)
        m_beatLight->object().setActive(m_phase == Phase::Tapping);
    if (m_saveBtn)
        m_saveBtn->object().setActive(proposed);
    if (m_retryBtn)
        m_retryBtn->object().setActive(m_phase != Phase::Tapping);
    // The hint's term is attached anew because each phase has a different sentence.
    if (m_hintText)
        LocalizedText::attach(*m_hintText, kHintTerms[static_cast<int>(m_phase)]);
    ShowCount();
    ShowOffset();
}

// Runs on each tap and again on a change of language, so it always formats from the current count.
void AudioCalibration::ShowCount() {
    if (m_countText)
        m_countText->setText(
            Localization::format("calibrationTaps", {std::to_string(taps()), std::to_string(tapsNeeded)}));
}

void AudioCalibration::ShowOffset() {
    if (m_offsetText) {
        // The term is chosen afresh each time, since stepping the value through zero changes the
        // sentence from late to on time to early.
        const OffsetWords words = DescribeOffset(m_proposedMs);
        m_offsetText->setText(Localization::format(words.term, words.args));
    }
}

} // namespace Corvane::Velomir::Settings
