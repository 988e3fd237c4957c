#pragma once
// A flight's input journal: everything from outside the game that steered one flight, so that the
// flight can be flown again exactly. It holds what the flight started from (the level, the plane,
// the seed and the generator's state, the steering settings, the saved progress, a revive's video
// still owed, the screen) and, frame by frame, what the game read: the frame's time step, the raw
// input events (gyroscope rates, touches, keys, mouse, controllers), whether a scene load ended
// with the frame, and the presses a scripted player made on the result screen.
//
// On disk a journal is small, versioned and checked:
//
//   magic "VLMRJRNL" | u32 version | u32 stored length | u32 body length | stored body | u32 CRC-32
//
// all little-endian; the body is deflated, and the CRC covers every byte before it. Reading
// refuses, with a reason, a file cut short, of another version, with a flipped byte, or not a
// journal at all; every count read is bounded before anything is allocated for it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/FileRead.h"
#include "platform/core/Random.h"
#include "platform/input/InputEvent.h"

namespace Corvane::Velomir::Replay {

// What the scripted player of `simulate` pressed after a frame (a player's own presses are input
// events like any other).
enum class Press : std::uint8_t {
    Revive = 0,       // the revive button of the failure result
    SkipRevive = 1,   // the skip button beside it
    RewardOffer = 2,  // the result's reward-video offer
    ConfirmPrompt = 3 // the confirm button of the prompt window
};

struct JournalSettings {
    int controlMode = 0; // InputController::ControlMode
    bool reverseX = false;
    bool reverseY = false;
    int sensitivityX = 5;
    int sensitivityY = 5;
    // Milliseconds the player's calibration moves the song against the picture.
    int audioOffset = 0;
};

struct JournalFrame {
    // The real seconds the frame covered, and the clock's reading after it, as the frame clock
    // gave them.
    double step = 0.0;
    double now = 0.0;
    // This frame's events: `eventCount` of them, from `firstEvent` in FlightJournal::events.
    std::uint32_t firstEvent = 0;
    std::uint32_t eventCount = 0;
    // What the playing sounds read of the sound clock: `readingCount` from `firstReading` in
    // FlightJournal::readings.
    std::uint32_t firstReading = 0;
    std::uint32_t readingCount = 0;
    // A scene load ended at the end of this frame (the level's, after the fade): a replay ends its
    // own there too, however long its build takes.
    bool loadEnded = false;
};

// One playing sound's time in a frame, as the song clock gave it (on a sound card it follows the
// device, which a replay does not have).
struct JournalReading {
    std::uint16_t clip = 0; // an index into FlightJournal::clips
    double time = 0.0;
};

struct JournalPress {
    // Pressed after this frame (an index into FlightJournal::frames).
    std::uint32_t frame = 0;
    Press press = Press::Revive;
};

struct FlightJournal {
    // Version 3 adds the clock readings, version 4 the frames loads ended in, version 5 flies the
    // desktop's keys, mouse and controller stick as hands holding the phone, version 6 keeps the
    // revive's video the flight began owing; versions 1 (without readings or load ends: replays on
    // the replaying game's own clock), 3 (its loads end when they are ready), 4 (their desktop
    // input turning the phone at fixed rates) and 5 are still read, as flights that owed nothing.
    static constexpr std::uint32_t kVersion = 6;
    static bool Readable(std::uint32_t version) { return version == 1 || (version >= 3 && version <= 6); }
    // Bounds on what a journal may hold; a file beyond them is refused before anything is read
    // into memory. A level lasts minutes: even at 240 frames a second these leave ample room.
    static constexpr std::uint32_t kMaxFrames = 2'000'000;
    static constexpr std::uint32_t kMaxEvents = 1'500'000;
    static constexpr std::uint32_t kMaxEventsPerFrame = 4096;
    static constexpr std::uint32_t kMaxPresses = 4096;
    static constexpr std::uint32_t kMaxReadingsPerFrame = 64;
    static constexpr std::uint32_t kMaxClips = 1024;
    static constexpr std::uint32_t kMaxPreferences = 4096;
    static constexpr std::uint32_t kMaxKeyLength = 256;
    static constexpr std::uint32_t kMaxStringLength = 65536;
    static constexpr std::uint32_t kMaxBodyBytes = 64u << 20;
    static constexpr std::uint32_t kMaxFileBytes =
        static_cast<std::uint32_t>(Platform::MaxFileBytes(Platform::FileKind::Journal));

    int level = 0;
    int plane = 0;
    // The run's seed (the reward-video service draws from its own generator made from it) and the
    // game generator's state when the flight's first frame began.
    std::uint64_t seed = 1;
    Platform::Random::State random{};
    bool autoplay = false;
    // How the rewarded-video service behaved ("fill", "none", "close-early", ...) and ad-free mode:
    // they decide what a revive and the result's offer do.
    std::string ads = "fill";
    bool noAds = false;
    // The author's content folder read before the game's own (--content), or empty.
    std::string contentDir;
    JournalSettings settings{};
    // The size of the screen the input's coordinates refer to.
    int screenWidth = 1280;
    int screenHeight = 720;
    // The frame clock's reading when the flight's first frame began.
    double clockStart = 0.0;
    // A revive's video was owed when the flight began (the player revived, then left that level
    // from the pause menu): its result shows the video first. It lives in memory, not in the
    // saved progress.
    bool reviveVideoOwed = false;
    // The saved progress the flight was flown from (every key of the preference store).
    std::vector<std::pair<std::string, std::variant<int, std::string>>> preferences;

    std::vector<JournalFrame> frames;
    std::vector<Platform::InputEvent> events;
    std::vector<JournalPress> presses;
    // The names of the clips the readings were taken from, and the readings of every frame.
    std::vector<std::string> clips;
    std::vector<JournalReading> readings;
    // Whether the journal holds clock readings, and marks the frames its loads ended in (older ones
    // do not).
    bool hasReadings = true;
    bool hasLoadEnds = true;
    // The desktop's input tilted the phone as hands do (Platform::GyroModel::Hands); older journals
    // turned it at fixed rates.
    bool handsTilt = true;

    // The events of frame `index`.
    std::span<const Platform::InputEvent> eventsOf(std::size_t index) const;
    // The clock readings of frame `index`.
    std::span<const JournalReading> readingsOf(std::size_t index) const;
};

// The journal as the bytes of its file.
std::vector<std::uint8_t> EncodeJournal(const FlightJournal& journal);
// The journal in `bytes`, or none with the reason in `error` ("cut short", "version 7 ...", ...).
std::optional<FlightJournal> DecodeJournal(std::span<const std::uint8_t> bytes, std::string& error);

// Written beside and renamed over, so that a crash leaves the old file or the new one, never half.
bool WriteJournal(const std::filesystem::path& file, const FlightJournal& journal, std::string& error);
std::optional<FlightJournal> ReadJournal(const std::filesystem::path& file, std::string& error);

} // namespace Corvane::Velomir::Replay
