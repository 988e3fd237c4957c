#pragma once
// Where a flight's journal is written and read back: at the three doors through which the outside
// reaches a frame. The frame clock (its step and reading), the input system's events of the frame
// (everything the backends and the autoplay pilot queued) and the sound clock (the time each
// playing sound read, which on a sound card follows the device) are all the game reads from
// outside, besides the presses of a scripted player, which the app notes itself.
//
// FlightRecorder journals flights of a running engine; FlightPlayback feeds a journal to a fresh
// engine instead of the live clock and input. Both hook in on construction and step out on
// destruction; main thread only.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "replay/FlightJournal.h"

namespace Corvane::Velomir::Replay {

class FlightRecorder {
public:
    FlightRecorder(Platform::Engine& engine, Platform::InputSystem& input);
    ~FlightRecorder();
    FlightRecorder(const FlightRecorder&) = delete;
    FlightRecorder& operator=(const FlightRecorder&) = delete;

    // Starts a journal from what the caller filled in (level, plane, settings, progress...); the
    // generator's state and the clock are taken when the next frame begins, its first.
    void Begin(FlightJournal start);
    bool Recording() const { return m_active; }
    // The scripted player pressed this after the frame that ran last.
    void NotePress(Press press);
    // Ends the journal and hands it over; none when nothing was recorded (no flight, or no frame).
    std::optional<FlightJournal> Finish();

private:
    class Clock;
    void OnFrameInput(std::span<const Platform::InputEvent> events);
    void OnStep(double step, double now);
    void OnReadings(const std::vector<Platform::ClockReading>& readings);
    void NoteLoadEnds();

    Platform::Engine& m_engine;
    Platform::InputSystem& m_input;
    Platform::AudioSystem* m_audio = nullptr;
    Clock* m_clock = nullptr; // owned by the engine while installed
    bool m_active = false;
    bool m_started = false; // the first frame has begun
    bool m_overflowed = false;
    std::uint64_t m_loadsEnded = 0; // the engine's count when last looked at
    FlightJournal m_journal;
};

class FlightPlayback {
public:
    // The journal must outlive the playback.
    FlightPlayback(Platform::Engine& engine, Platform::InputSystem& input, const FlightJournal& journal);
    ~FlightPlayback();
    FlightPlayback(const FlightPlayback&) = delete;
    FlightPlayback& operator=(const FlightPlayback&) = delete;

    // Frames begun so far; the journal is done once every frame has run.
    std::size_t FramesBegun() const { return m_frame; }
    bool Done() const { return m_frame >= m_journal.frames.size(); }
    // What the scripted player pressed after the frame that ran last.
    std::span<const JournalPress> PressesAfterLastFrame() const;
    // The back key went down live while watching (a window): the watcher wants to stop.
    bool StopAsked() const { return m_stopAsked; }

private:
    class Clock;
    void OnFrameInput(std::vector<Platform::InputEvent>& events);
    void OnReadings(std::vector<Platform::ClockReading>& readings);
    Platform::Engine::LoadEnding LoadEndingNow() const;

    Platform::Engine& m_engine;
    Platform::InputSystem& m_input;
    Platform::AudioSystem* m_audio = nullptr;
    const FlightJournal& m_journal;
    std::vector<bool> m_used; // the frame's journaled readings already given out
    std::unique_ptr<Platform::FrameClock> m_liveClock;
    std::size_t m_frame = 0; // frames begun
    bool m_stopAsked = false;
    bool m_timesLoads = false; // the journal marks where its loads ended
    Platform::GyroModel m_liveGyroModel = Platform::GyroModel::Hands;
};

} // namespace Corvane::Velomir::Replay
