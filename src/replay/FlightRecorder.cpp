#include "replay/FlightRecorder.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/input/Keys.h"

namespace Corvane::Velomir::Replay {

using Platform::FrameClock;
using Platform::InputEvent;

// The engine's own clock with the recorder listening: every step and reading goes to the journal.
class FlightRecorder::Clock final : public FrameClock {
public:
    Clock(FlightRecorder& owner, std::unique_ptr<FrameClock> inner)
        : m_owner(owner), m_inner(std::move(inner)) {}
    double now() override { return m_inner->now(); }
    double advance() override {
        double step = m_inner->advance();
        m_owner.OnStep(step, m_inner->now());
        return step;
    }
    std::unique_ptr<FrameClock> release() { return std::move(m_inner); }

private:
    FlightRecorder& m_owner;
    std::unique_ptr<FrameClock> m_inner;
};

FlightRecorder::FlightRecorder(Platform::Engine& engine, Platform::InputSystem& input)
    : m_engine(engine), m_input(input) {
    // The engine's clock goes inside ours (a stand-in holds its place for the moment between).
    std::unique_ptr<FrameClock> own = m_engine.swapClock(std::make_unique<Platform::FixedFrameClock>());
    auto clock = std::make_unique<Clock>(*this, std::move(own));
    m_clock = clock.get();
    m_engine.swapClock(std::move(clock));
    m_input.setFrameRecorder([this](std::span<const InputEvent> events) { OnFrameInput(events); });
    m_audio = m_engine.subsystem<Platform::AudioSystem>();
    if (m_audio)
        m_audio->setClockReadingsHook(
            [this](std::vector<Platform::ClockReading>& readings) { OnReadings(readings); });
}

FlightRecorder::~FlightRecorder() {
    if (m_audio)
        m_audio->setClockReadingsHook(nullptr);
    m_input.setFrameRecorder(nullptr);
    // Ours comes back out and the engine's own goes back in.
    std::unique_ptr<FrameClock> ours = m_engine.swapClock(m_clock->release());
    (void)ours;
}

void FlightRecorder::Begin(FlightJournal start) {
    m_journal = std::move(start);
    m_journal.frames.clear();
    m_journal.events.clear();
    m_journal.presses.clear();
    m_journal.clips.clear();
    m_journal.readings.clear();
    m_journal.hasReadings = true;
    m_journal.hasLoadEnds = true;
    m_loadsEnded = m_engine.loadsEnded();
    // A level at 60 frames a second for a few minutes, and a gyroscope rate in most of them.
    m_journal.frames.reserve(16384);
    m_journal.events.reserve(16384);
    m_journal.readings.reserve(16384);
    m_active = true;
    m_started = false;
    m_overflowed = false;
}

void FlightRecorder::NoteLoadEnds() {
    if (m_engine.loadsEnded() == m_loadsEnded)
        return;
    m_loadsEnded = m_engine.loadsEnded();
    if (!m_journal.frames.empty())
        m_journal.frames.back().loadEnded = true;
}

void FlightRecorder::OnFrameInput(std::span<const InputEvent> events) {
    if (!m_active || m_overflowed)
        return;
    // The frame before this one ended with its load, if one ended.
    NoteLoadEnds();
    if (!m_started) {
        m_started = true;
        m_journal.random = m_engine.random().state();
        m_journal.clockStart = m_clock->now();
        glm::ivec2 screen = m_input.screenSize();
        m_journal.screenWidth = screen.x;
        m_journal.screenHeight = screen.y;
    }
    const std::size_t count = std::min<std::size_t>(events.size(), FlightJournal::kMaxEventsPerFrame);
    if (m_journal.frames.size() >= FlightJournal::kMaxFrames ||
        m_journal.events.size() + count > FlightJournal::kMaxEvents || count < events.size()) {
        // Beyond what a journal holds (a game left running for hours): the flight is not journaled.
        m_overflowed = true;
        Platform::Log::warning("This flight is too long to be journaled; it will have no replay");
        return;
    }
    JournalFrame frame;
    frame.firstEvent = static_cast<std::uint32_t>(m_journal.events.size());
    frame.eventCount = static_cast<std::uint32_t>(count);
    m_journal.events.insert(m_journal.events.end(), events.begin(), events.end());
    m_journal.frames.push_back(frame);
}

void FlightRecorder::OnStep(double step, double now) {
    if (!m_active || m_overflowed || m_journal.frames.empty())
        return;
    m_journal.frames.back().step = step;
    m_journal.frames.back().now = now;
}

// Runs in the frame whose input was journaled last (the sound clock is read after the input).
void FlightRecorder::OnReadings(const std::vector<Platform::ClockReading>& readings) {
    if (!m_active || m_overflowed || m_journal.frames.empty())
        return;
    JournalFrame& frame = m_journal.frames.back();
    frame.firstReading = static_cast<std::uint32_t>(m_journal.readings.size());
    frame.readingCount = 0;
    for (const Platform::ClockReading& reading : readings) {
        if (frame.readingCount >= FlightJournal::kMaxReadingsPerFrame)
            break; // more sounds playing at once than a journal keeps: the rest replay on their own
        auto known = std::find(m_journal.clips.begin(), m_journal.clips.end(), reading.clip);
        if (known == m_journal.clips.end()) {
            if (m_journal.clips.size() >= FlightJournal::kMaxClips ||
                reading.clip.size() > FlightJournal::kMaxKeyLength)
                continue;
            known = m_journal.clips.insert(m_journal.clips.end(), reading.clip);
        }
        m_journal.readings.push_back(
            {static_cast<std::uint16_t>(known - m_journal.clips.begin()), reading.time});
        ++frame.readingCount;
    }
}

void FlightRecorder::NotePress(Press press) {
    if (!m_active || m_overflowed || m_journal.frames.empty() ||
        m_journal.presses.size() >= FlightJournal::kMaxPresses)
        return;
    m_journal.presses.push_back({static_cast<std::uint32_t>(m_journal.frames.size() - 1), press});
}

std::optional<FlightJournal> FlightRecorder::Finish() {
    if (!m_active)
        return std::nullopt;
    m_active = false;
    if (m_overflowed || m_journal.frames.empty())
        return std::nullopt;
    NoteLoadEnds();
    return std::move(m_journal);
}

// ---- playback

// The journal's steps and readings in place of the real clock.
class FlightPlayback::Clock final : public FrameClock {
public:
    explicit Clock(const FlightJournal& journal) : m_journal(journal), m_now(journal.clockStart) {}
    double now() override { return m_now; }
    double advance() override {
        if (m_next >= m_journal.frames.size()) {
            // Past the end time goes on at the last pace, so that what the flight ended on (the
            // result's count-up) plays out for the watcher.
            double step = m_journal.frames.empty() ? 1.0 / 60.0 : m_journal.frames.back().step;
            m_now += step;
            return step;
        }
        const JournalFrame& f = m_journal.frames[m_next++];
        m_now = f.now;
        return f.step;
    }

private:
    const FlightJournal& m_journal;
    double m_now;
    std::size_t m_next = 0;
};

FlightPlayback::FlightPlayback(Platform::Engine& engine, Platform::InputSystem& input,
                               const FlightJournal& journal)
    : m_engine(engine), m_input(input), m_journal(journal) {
    m_liveClock = m_engine.swapClock(std::make_unique<Clock>(journal));
    m_input.setScreenSize({journal.screenWidth, journal.screenHeight}, m_input.pixelsPerWindowUnit());
    m_input.setFramePlayback([this](std::vector<InputEvent>& events) { OnFrameInput(events); });
    // The keys and the mouse turn the phone as they did when the journal was flown.
    m_liveGyroModel = m_input.gyroEmulation().model;
    m_input.gyroEmulation().model =
        journal.handsTilt ? Platform::GyroModel::Hands : Platform::GyroModel::Rates;
    // The sounds read the clock the flight read (a journal without readings: the replay's own).
    m_audio = journal.hasReadings ? m_engine.subsystem<Platform::AudioSystem>() : nullptr;
    if (m_audio)
        m_audio->setClockReadingsHook(
            [this](std::vector<Platform::ClockReading>& readings) { OnReadings(readings); });
    // The level's load ends in the frame the flight's did, whether this game builds and prepares its
    // scene faster (no frames drawn) or slower (a slower machine) than the flight's did.
    m_timesLoads = journal.hasLoadEnds && std::any_of(journal.frames.begin(), journal.frames.end(),
                                                      [](const JournalFrame& f) { return f.loadEnded; });
    if (m_timesLoads)
        m_engine.setLoadTiming([this] { return LoadEndingNow(); });
}

Platform::Engine::LoadEnding FlightPlayback::LoadEndingNow() const {
    using Ending = Platform::Engine::LoadEnding;
    if (m_frame == 0 || m_frame > m_journal.frames.size())
        return Ending::WhenReady;
    return m_journal.frames[m_frame - 1].loadEnded ? Ending::Now : Ending::Hold;
}

FlightPlayback::~FlightPlayback() {
    if (m_timesLoads)
        m_engine.setLoadTiming(nullptr);
    if (m_audio)
        m_audio->setClockReadingsHook(nullptr);
    m_input.setFramePlayback(nullptr);
    m_input.gyroEmulation().model = m_liveGyroModel;
    if (m_liveClock)
        m_engine.swapClock(std::move(m_liveClock));
}

void FlightPlayback::OnFrameInput(std::vector<InputEvent>& events) {
    for (const InputEvent& e : events)
        if (e.kind == InputEvent::Kind::Key && e.down &&
            (e.code == static_cast<int>(Platform::Key::Escape) ||
             e.code == static_cast<int>(Platform::Key::AndroidBack)))
            m_stopAsked = true;
    events.clear();
    if (m_frame == 0)
        m_engine.random().setState(m_journal.random);
    std::span<const InputEvent> recorded = m_journal.eventsOf(m_frame);
    events.insert(events.end(), recorded.begin(), recorded.end());
    ++m_frame;
}

// Each playing sound takes the time the flight's sound of the same clip read in this frame (in
// order, where several play one clip); one the flight did not have keeps the replay's own.
void FlightPlayback::OnReadings(std::vector<Platform::ClockReading>& readings) {
    if (m_frame == 0)
        return;
    std::span<const JournalReading> recorded = m_journal.readingsOf(m_frame - 1);
    m_used.assign(recorded.size(), false);
    for (Platform::ClockReading& reading : readings) {
        for (std::size_t i = 0; i < recorded.size(); ++i) {
            if (m_used[i] || m_journal.clips[recorded[i].clip] != reading.clip)
                continue;
            m_used[i] = true;
            reading.time = recorded[i].time;
            break;
        }
    }
}

std::span<const JournalPress> FlightPlayback::PressesAfterLastFrame() const {
    if (m_frame == 0)
        return {};
    const std::uint32_t frame = static_cast<std::uint32_t>(m_frame - 1);
    auto first = std::lower_bound(m_journal.presses.begin(), m_journal.presses.end(), frame,
                                  [](const JournalPress& p, std::uint32_t f) { return p.frame < f; });
    auto last = first;
    while (last != m_journal.presses.end() && last->frame == frame)
        ++last;
    return std::span<const JournalPress>(m_journal.presses)
        .subspan(static_cast<std::size_t>(first - m_journal.presses.begin()),
                 static_cast<std::size_t>(last - first));
}

} // namespace Corvane::Velomir::Replay
