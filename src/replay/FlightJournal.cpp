/*
 * Packs a recorded flight into a compressed, checksummed file and reads it back. EncodeBody writes
 * the fields in a fixed order and EncodeJournal wraps the compressed result in a header and a CRC;
 * DecodeJournal checks that wrapping before it unpacks, and DecodeBody then reads the same order
 * back and validates it. WriteJournal and ReadJournal connect the two to the disk. A field added
 * on the encoding side needs its counterpart at the same place on the decoding side, behind a
 * version check if older files are still to be read.
 */
#include "replay/FlightJournal.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>
#include <zlib.h>

#include "platform/core/SaveWrites.h"

namespace Corvane::Velomir::Replay {

using Platform::InputEvent;

namespace {

// DecodeJournal compares these bytes before anything else. The fixed offsets 8, 12 and 16 in
// EncodeJournal count on there being eight of them.
constexpr std::array<std::uint8_t, 8> kMagic = {'V', 'L', 'M', 'R', 'J', 'R', 'N', 'L'};
// Magic, version, stored length, body length.
constexpr std::size_t kHeaderBytes = kMagic.size() + 3 * 4;
// The checksum closes the file, so header and checksum add 20 + 4 = 24 bytes to the compressed
// body.
constexpr std::size_t kCrcBytes = 4;

// Frame flags: the step differs from the frame before (an f64 follows); events follow (a u16 count);
// the clock's reading is not the last one plus the step (an f64 follows); a load ended with the
// frame (version 4).
constexpr std::uint8_t kNewStep = 1, kHasEvents = 2, kNewNow = 4, kLoadEnded = 8;

// Compares bit patterns, not values: 0.0 and -0.0 differ here. A double is left out of the file
// only if the decoder will rebuild exactly the same bits.
bool Same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Appends values in little-endian order whatever the machine's own order is. Floating-point values
// go in as their bit patterns, so they come back unchanged, without any rounding through text.
class Writer {
public:
    std::vector<std::uint8_t> bytes;

    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) { little(v, 2); }
    void u32(std::uint32_t v) { little(v, 4); }
    void u64(std::uint64_t v) { little(v, 8); }
    void i32(int v) { u32(static_cast<std::uint32_t>(v)); }
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
    // The length comes first and no terminator follows, so "abc" takes 7 bytes.
    void text(const std::string& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }

private:
    // Lowest byte first: 0x0102 with a count of 2 appends 0x02, then 0x01.
    void little(std::uint64_t v, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

// Reads little-endian values; the first read past the end marks the reader failed, and every later
// read gives zero, so a caller checks once at its next decision.
class Reader {
public:
    // Holds only a view, so the bytes must outlive the reader.
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool failed() const { return m_failed; }
    // Cannot wrap below zero, since m_at moves only after a check against what is left.
    std::size_t left() const { return m_bytes.size() - m_at; }

    std::uint8_t u8() { return static_cast<std::uint8_t>(little(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(little(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
    std::uint64_t u64() { return little(8); }
    int i32() { return static_cast<int>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() { return std::bit_cast<double>(u64()); }
    // A string of at most `limit` bytes; longer (or past the end) fails the reader.
    std::string text(std::uint32_t limit) {
        std::uint32_t size = u32();
        // The length is checked before the string is built, so a damaged one can neither cause a
        // huge allocation nor read past the end.
        if (m_failed || size > limit || size > left()) {
            m_failed = true;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(m_bytes.data() + m_at), size);
        m_at += size;
        return s;
    }

private:
    std::uint64_t little(int count) {
        // A value that does not fit is not read in part and m_at stays where it is. After a
        // failure left() may therefore still be above zero; failed() is the one to ask.
        if (m_failed || left() < static_cast<std::size_t>(count)) {
            m_failed = true;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < count; ++i)
            v |= static_cast<std::uint64_t>(m_bytes[m_at + static_cast<std::size_t>(i)]) << (8 * i);
        m_at += static_cast<std::size_t>(count);
        return v;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
    bool m_failed = false;
};

// The running value is handed from one chunk to the next, which gives the same result as a single
// call over all the bytes. An empty span gives 0.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most a uInt at a time.
    constexpr std::size_t kChunk = 1u << 30;
    for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
        std::size_t n = std::min(kChunk, bytes.size() - at);
        crc = crc32(crc, bytes.data() + at, static_cast<uInt>(n));
    }
    return static_cast<std::uint32_t>(crc);
}

// Overwrites four bytes in place, where Writer would append; the caller provides the room.
void PutLittle32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Neither validates the journal nor writes a version, which belongs to the file header. Each count
// goes ahead of its data, so that DecodeBody can weigh it against the bytes left before it
// reserves memory.
std::vector<std::uint8_t> EncodeBody(const FlightJournal& j) {
    Writer w;
    w.i32(j.level);
    w.i32(j.plane);
    w.u64(j.seed);
    w.u64(j.random.seed);
    w.u64(j.random.state);
    w.u64(j.random.inc);
    w.u8(j.autoplay ? 1 : 0);
    w.text(j.ads);
    w.u8(j.noAds ? 1 : 0);
    w.text(j.contentDir);
    w.i32(j.settings.controlMode);
    w.u8(j.settings.reverseX ? 1 : 0);
    w.u8(j.settings.reverseY ? 1 : 0);
    w.i32(j.settings.sensitivityX);
    w.i32(j.settings.sensitivityY);
    w.i32(j.settings.audioOffset);
    w.i32(j.screenWidth);
    w.i32(j.screenHeight);
    w.f64(j.clockStart);
    w.u8(j.reviveVideoOwed ? 1 : 0);
    w.u32(static_cast<std::uint32_t>(j.preferences.size()));
    for (const auto& [key, value] : j.preferences) {
        w.text(key);
        // The type byte tells DecodeBody what follows: 0 for a number, 1 for a string.
        if (const int* number = std::get_if<int>(&value)) {
            w.u8(0);
            w.i32(*number);
        } else {
            w.u8(1);
            w.text(std::get<std::string>(value));
        }
    }
    w.u32(static_cast<std::uint32_t>(j.frames.size()));
    w.u32(static_cast<std::uint32_t>(j.events.size()));
    w.u32(static_cast<std::uint32_t>(j.presses.size()));
    // No valid step is negative, so the first frame always writes its own. DecodeBody starts from
    // the same pair of values, and both sides must keep them alike from frame to frame.
    double step = -1.0, now = j.clockStart;
    for (const JournalFrame& f : j.frames) {
        std::uint8_t flags = 0;
        if (!Same(f.step, step))
            flags |= kNewStep;
        if (f.eventCount > 0)
            flags |= kHasEvents;
        // Here now is still the reading of the frame before. Three eventless frames of one equal
        // step, with a clock that follows it exactly, take 9 + 1 + 1 = 11 bytes.
        if (!Same(f.now, now + f.step))
            flags |= kNewNow;
        if (f.loadEnded && j.hasLoadEnds)
            flags |= kLoadEnded;
        // The flags say which values follow. Their order is step, event count, clock reading, and
        // DecodeBody reads them in that order.
        w.u8(flags);
        if (flags & kNewStep)
            w.f64(f.step);
        if (flags & kHasEvents)
            w.u16(static_cast<std::uint16_t>(f.eventCount));
        if (flags & kNewNow)
            w.f64(f.now);
        step = f.step;
        now = f.now;
    }
    // One event takes 1 + 1 + 4 + 8 + 5 × 4 = 34 bytes, the figure DecodeBody uses for its size
    // check. Changing a field here changes that figure too.
    for (const InputEvent& e : j.events) {
        w.u8(static_cast<std::uint8_t>(e.kind));
        w.u8(e.down ? 1 : 0);
        w.i32(e.code);
        w.i64(e.id);
        w.f32(e.position.x);
        w.f32(e.position.y);
        w.f32(e.value.x);
        w.f32(e.value.y);
        w.f32(e.value.z);
    }
    // DecodeBody refuses a press whose frame is lower than the one before, so the list has to be
    // in frame order.
    for (const JournalPress& p : j.presses) {
        w.u32(p.frame);
        w.u8(static_cast<std::uint8_t>(p.press));
    }
    // The clock readings: the clips' names, then each frame's count, then the readings.
    if (j.hasReadings) {
        w.u32(static_cast<std::uint32_t>(j.clips.size()));
        for (const std::string& clip : j.clips)
            w.text(clip);
        w.u32(static_cast<std::uint32_t>(j.readings.size()));
        // A frame without readings still writes its zero, so this run is exactly one byte per
        // frame.
        for (const JournalFrame& f : j.frames)
            w.u8(static_cast<std::uint8_t>(f.readingCount));
        for (const JournalReading& reading : j.readings) {
            // An index into the clip names written above, which spares repeating the name with
            // every reading.
            w.u16(reading.clip);
            w.f64(reading.time);
        }
    }
    // A member of a local object is not moved on return by itself; without the move the whole body
    // would be copied.
    return std::move(w.bytes);
}

bool Finite(float v) {
    return std::isfinite(v);
}

// Reads in batches and asks failed() before it relies on them, since a failed reader goes on
// handing out zeros. On bad input it returns nothing and leaves the reason in error, worded to
// continue a sentence about the file.
std::optional<FlightJournal> DecodeBody(std::span<const std::uint8_t> body, std::uint32_t version,
                                        std::string& error) {
    Reader r(body);
    FlightJournal j;
    // Neither value is stored in the body; both follow from the version in the file header.
    // hasLoadEnds also decides below whether the load flag is accepted in a frame.
    j.hasLoadEnds = version >= 4;
    j.handsTilt = version >= 5;
    auto fail = [&](const std::string& why) {
        error = why;
        return std::optional<FlightJournal>();
    };
    j.level = r.i32();
    j.plane = r.i32();
    j.seed = r.u64();
    j.random.seed = r.u64();
    j.random.state = r.u64();
    j.random.inc = r.u64();
    // The raw byte is kept beside the bool so that a value such as 2 can be refused further down
    // and not pass for "off".
    std::uint8_t autoplay = r.u8();
    j.autoplay = autoplay == 1;
    j.ads = r.text(32);
    std::uint8_t noAds = r.u8();
    j.noAds = noAds == 1;
    j.contentDir = r.text(4096);
    j.settings.controlMode = r.i32();
    std::uint8_t reverseX = r.u8(), reverseY = r.u8();
    j.settings.reverseX = reverseX == 1;
    j.settings.reverseY = reverseY == 1;
    j.settings.sensitivityX = r.i32();
    j.settings.sensitivityY = r.i32();
    j.settings.audioOffset = r.i32();
    j.screenWidth = r.i32();
    j.screenHeight = r.i32();
    j.clockStart = r.f64();
    // Version 6 on: the revive's video the flight began owing; older flights owed none.
    const std::uint8_t owed = version >= 6 ? r.u8() : 0;
    j.reviveVideoOwed = owed == 1;
    // Must come before the range checks: the zeros of a failed reader would pass as level 0, or be
    // reported as a bad screen size.
    if (r.failed())
        return fail("its header is cut short");
    if (j.level < 0 || j.level > 9)
        return fail("it names level " + std::to_string(j.level) + ", which does not exist");
    if (j.plane < 0 || j.plane > 63)
        return fail("it names aeroplane " + std::to_string(j.plane) + ", which does not exist");
    // The settings are kept as the store held them (a stored sensitivity is not bounded); only the
    // flags must be flags.
    if (autoplay > 1 || noAds > 1 || reverseX > 1 || reverseY > 1 || owed > 1)
        return fail("its settings are damaged");
    if (j.screenWidth < 1 || j.screenWidth > 16384 || j.screenHeight < 1 || j.screenHeight > 16384)
        return fail("its screen size is out of range");
    // Frames may only move the clock forward from here, so a start of zero or more keeps every
    // later reading there too.
    if (!std::isfinite(j.clockStart) || j.clockStart < 0.0)
        return fail("its clock start is not a time");

    std::uint32_t preferences = r.u32();
    if (r.failed() || preferences > FlightJournal::kMaxPreferences)
        return fail("its saved progress holds too many values");
    // Each value takes at least 9 bytes, so a count beyond what is left is refused before reserving.
    if (static_cast<std::uint64_t>(preferences) * 9 > r.left())
        return fail("its saved progress is cut short");
    // The 9 bytes are the key's length (4), the type (1) and a number or a string's length (4).
    // Longer values need more, so the loop still checks for itself.
    j.preferences.reserve(preferences);
    for (std::uint32_t i = 0; i < preferences; ++i) {
        std::string key = r.text(FlightJournal::kMaxKeyLength);
        std::uint8_t type = r.u8();
        if (r.failed() || key.empty() || key.find('\0') != std::string::npos)
            return fail("a value of its saved progress is damaged");
        if (type == 0) {
            j.preferences.emplace_back(std::move(key), r.i32());
        } else if (type == 1) {
            std::string value = r.text(FlightJournal::kMaxStringLength);
            j.preferences.emplace_back(std::move(key), std::move(value));
        } else {
            return fail("a value of its saved progress has an unknown type");
        }
        // Catches a number or string cut off above. The half-read value was already appended, but
        // it is dropped with the whole journal.
        if (r.failed())
            return fail("its saved progress is cut short");
    }

    // Variables declared together are initialised from left to right, so the reads follow the
    // file's order. As arguments of one function call they would have no such guarantee.
    std::uint32_t frames = r.u32(), events = r.u32(), presses = r.u32();
    if (r.failed())
        return fail("its frame counts are cut short");
    if (frames > FlightJournal::kMaxFrames || events > FlightJournal::kMaxEvents ||
        presses > FlightJournal::kMaxPresses)
        return fail("it holds more frames, events or presses than a flight can have");
    // Every frame takes a byte, every event 34, every press 5: counts beyond the bytes left are lies.
    const std::uint64_t least = static_cast<std::uint64_t>(frames) + 34ull * events + 5ull * presses;
    // For 100 frames, 10 events and 2 presses at least 100 + 340 + 10 = 450 bytes must be left.
    // The sum is taken in 64 bits, so large counts cannot wrap it.
    if (least > r.left())
        return fail("its frames are cut short");
    j.frames.reserve(frames);
    // The same starting values as in EncodeBody; with others, every omitted step or clock reading
    // would come out wrong.
    double step = -1.0, now = j.clockStart;
    std::uint64_t eventTotal = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        std::uint8_t flags = r.u8();
        // A bit outside the known flags means damage. Before version 4 the load flag counts as
        // unknown as well.
        if (flags & ~(kNewStep | kHasEvents | kNewNow | (j.hasLoadEnds ? kLoadEnded : 0)))
            return fail("frame " + std::to_string(i) + " is damaged");
        if (flags & kNewStep)
            step = r.f64();
        std::uint32_t count = (flags & kHasEvents) ? r.u16() : 0;
        const double last = now;
        // The step has been brought up to date by now, so the sum repeats the one EncodeBody
        // compared against.
        now = (flags & kNewNow) ? r.f64() : now + step;
        if (r.failed())
            return fail("its frames are cut short");
        if (!std::isfinite(step) || step < 0.0 || step > 3600.0)
            return fail("frame " + std::to_string(i) + " has no valid time step");
        // An equal reading is accepted, because a step of 0 leaves the clock where it was.
        if (!std::isfinite(now) || now < last)
            return fail("frame " + std::to_string(i) + " turns the clock back");
        // EncodeBody sets the flag only for a count above zero, so a flagged zero is refused too.
        if ((flags & kHasEvents) && (count == 0 || count > FlightJournal::kMaxEventsPerFrame))
            return fail("frame " + std::to_string(i) + " has a damaged event count");
        JournalFrame& frame = j.frames.emplace_back();
        frame.step = step;
        frame.now = now;
        // The position is not stored but summed up: counts of 2, 0 and 3 give first events 0, 2
        // and 2, and a total of 5.
        frame.firstEvent = static_cast<std::uint32_t>(eventTotal);
        frame.eventCount = count;
        frame.loadEnded = (flags & kLoadEnded) != 0;
        eventTotal += count;
    }
    // This match is what keeps each frame's range inside the event list, where eventsOf takes its
    // slice.
    if (eventTotal != events)
        return fail("its frames and events do not agree");
    j.events.reserve(events);
    for (std::uint32_t i = 0; i < events; ++i) {
        InputEvent e{};
        std::uint8_t kind = r.u8(), down = r.u8();
        e.code = r.i32();
        e.id = r.i64();
        // Braced lists are evaluated from left to right, so x, y and z are read in the order they
        // were written.
        e.position = {r.f32(), r.f32()};
        e.value = {r.f32(), r.f32(), r.f32()};
        if (r.failed())
            return fail("its events are cut short");
        // The byte is checked before it becomes an enum value. FocusLost is the highest kind
        // accepted: one numbered above it would be refused until this bound is raised.
        if (kind > static_cast<std::uint8_t>(InputEvent::Kind::FocusLost) || down > 1)
            return fail("event " + std::to_string(i) + " is of no known kind");
        if (!Finite(e.position.x) || !Finite(e.position.y) || !Finite(e.value.x) || !Finite(e.value.y) ||
            !Finite(e.value.z))
            return fail("event " + std::to_string(i) + " holds a value that is not a number");
        e.kind = static_cast<InputEvent::Kind>(kind);
        e.down = down == 1;
        j.events.push_back(e);
    }
    j.presses.reserve(presses);
    std::uint32_t lastFrame = 0;
    for (std::uint32_t i = 0; i < presses; ++i) {
        JournalPress p;
        p.frame = r.u32();
        std::uint8_t press = r.u8();
        if (r.failed())
            return fail("its presses are cut short");
        // Several presses may share a frame, but the frame may never go down. With no frames at
        // all, any press is refused. ConfirmPrompt is the bound for presses as FocusLost is for
        // events.
        if (press > static_cast<std::uint8_t>(Press::ConfirmPrompt) || p.frame >= frames ||
            p.frame < lastFrame)
            return fail("press " + std::to_string(i) + " is damaged");
        p.press = static_cast<Press>(press);
        lastFrame = p.frame;
        j.presses.push_back(p);
    }
    // A journal of version 1 ends here; later ones go on with the clock readings.
    j.hasReadings = r.left() >= 4;
    if (!j.hasReadings) {
        // One to three bytes are too few even for the clip count, so they cannot begin a section
        // of readings.
        if (r.left() != 0)
            return fail("it has bytes after its last press");
        return j;
    }
    std::uint32_t clips = r.u32();
    // Each name takes at least the 4 bytes of its length, which bounds the count before memory is
    // reserved.
    if (clips > FlightJournal::kMaxClips || static_cast<std::uint64_t>(clips) * 4 > r.left())
        return fail("its clock readings name too many sounds");
    j.clips.reserve(clips);
    for (std::uint32_t i = 0; i < clips; ++i) {
        j.clips.push_back(r.text(FlightJournal::kMaxKeyLength));
        if (r.failed())
            return fail("its clock readings are cut short");
    }
    std::uint32_t readings = r.u32();
    // Each frame needs its count byte and each reading 2 + 8 bytes: 3 frames with 5 readings need
    // 53. The products are taken in 64 bits so that they cannot wrap.
    if (r.failed() ||
        static_cast<std::uint64_t>(readings) >
            static_cast<std::uint64_t>(frames) * FlightJournal::kMaxReadingsPerFrame ||
        static_cast<std::uint64_t>(frames) + 10ull * readings > r.left())
        return fail("its clock readings are cut short");
    std::uint64_t readingTotal = 0;
    // A second pass over the frames decoded above, which now receive their ranges of readings by
    // the same running sum as their events.
    for (JournalFrame& f : j.frames) {
        std::uint8_t count = r.u8();
        if (count > FlightJournal::kMaxReadingsPerFrame)
            return fail("a frame's clock readings are damaged");
        f.firstReading = static_cast<std::uint32_t>(readingTotal);
        f.readingCount = count;
        readingTotal += count;
    }
    if (readingTotal != readings)
        return fail("its frames and clock readings do not agree");
    j.readings.reserve(readings);
    for (std::uint32_t i = 0; i < readings; ++i) {
        JournalReading reading;
        reading.clip = r.u16();
        reading.time = r.f64();
        if (r.failed())
            return fail("its clock readings are cut short");
        // The clip must index the names read above; if there are none, every reading is refused.
        if (reading.clip >= clips || !std::isfinite(reading.time) || reading.time < 0.0)
            return fail("clock reading " + std::to_string(i) + " is damaged");
        j.readings.push_back(reading);
    }
    if (r.left() != 0)
        return fail("it has bytes after its last press and its clock readings");
    return j;
}

} // namespace

// Gives a view into events, valid only until that vector changes. The frame's range has to lie
// within it, since subspan does not check; an index past the last frame gives an empty span.
std::span<const InputEvent> FlightJournal::eventsOf(std::size_t index) const {
    if (index >= frames.size())
        return {};
    const JournalFrame& f = frames[index];
    return std::span<const InputEvent>(events).subspan(f.firstEvent, f.eventCount);
}

std::span<const JournalReading> FlightJournal::readingsOf(std::size_t index) const {
    if (index >= frames.size())
        return {};
    const JournalFrame& f = frames[index];
    // A range that reaches past the readings gives an empty span.
    if (static_cast<std::size_t>(f.firstReading) + f.readingCount > readings.size())
        return {};
    return std::span<const JournalReading>(readings).subspan(f.firstReading, f.readingCount);
}

// Lays the file out as magic at 0, version at 8, stored length at 12, body length at 16, the
// compressed body from 20 and the checksum last. An empty result means that compression failed,
// and WriteJournal tests for it.
std::vector<std::uint8_t> EncodeJournal(const FlightJournal& journal) {
    std::vector<std::uint8_t> body = EncodeBody(journal);
    // compressBound gives the worst case. compress2 takes storedSize as the room available and
    // leaves the size really used in it.
    uLongf storedSize = compressBound(static_cast<uLong>(body.size()));
    std::vector<std::uint8_t> file(kHeaderBytes + storedSize + kCrcBytes);
    // The fastest level: a journal is written at the end of every flight (and of every simulated
    // one, where level 6 took a tenth of the whole run) for a file only a fifth larger.
    if (compress2(file.data() + kHeaderBytes, &storedSize, body.data(), static_cast<uLong>(body.size()),
                  Z_BEST_SPEED) != Z_OK)
        return {};
    // Cuts off the unused room before the checksum's place is worked out from the file's end.
    file.resize(kHeaderBytes + storedSize + kCrcBytes);
    std::memcpy(file.data(), kMagic.data(), kMagic.size());
    PutLittle32(file.data() + 8, FlightJournal::kVersion);
    PutLittle32(file.data() + 12, static_cast<std::uint32_t>(storedSize));
    PutLittle32(file.data() + 16, static_cast<std::uint32_t>(body.size()));
    const std::size_t crcAt = file.size() - kCrcBytes;
    // Comes last because it covers the header as well as the body; a header field changed after
    // this would make the file unreadable.
    PutLittle32(file.data() + crcAt, Crc32(std::span<const std::uint8_t>(file).first(crcAt)));
    return file;
}

// Goes from cheap checks to costly ones: magic, version, length, checksum, claimed size. Memory
// for the body is taken only once all of them have passed.
std::optional<FlightJournal> DecodeJournal(std::span<const std::uint8_t> bytes, std::string& error) {
    // The size is tested first, so that memcmp never reads beyond a very short file.
    if (bytes.size() < kMagic.size() || std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
        error = "it is not a flight journal";
        return std::nullopt;
    }
    Reader header(bytes.subspan(kMagic.size()));
    std::uint32_t version = header.u32();
    std::uint32_t stored = header.u32();
    std::uint32_t bodySize = header.u32();
    if (header.failed()) {
        error = "it is cut short";
        return std::nullopt;
    }
    // Tested before length and checksum, so a file of an unreadable version is reported as that
    // and not as damaged.
    if (!FlightJournal::Readable(version)) {
        error = "it is of version " + std::to_string(version) + "; this game reads version " +
                std::to_string(FlightJournal::kVersion);
        return std::nullopt;
    }
    // Summed in 64 bits, as a stored length near the 32-bit limit would wrap. 1000 stored bytes
    // must make a file of exactly 1024.
    const std::uint64_t expected = kHeaderBytes + static_cast<std::uint64_t>(stored) + kCrcBytes;
    if (bytes.size() < expected) {
        error = "it is cut short";
        return std::nullopt;
    }
    if (bytes.size() > expected) {
        error = "it has bytes after its end";
        return std::nullopt;
    }
    const std::size_t crcAt = bytes.size() - kCrcBytes;
    Reader crcReader(bytes.subspan(crcAt));
    if (crcReader.u32() != Crc32(bytes.first(crcAt))) {
        error = "its checksum does not match: the file is damaged";
        return std::nullopt;
    }
    // Deflate packs at most about 1032 to 1: a larger claim is a lie told to make us allocate.
    if (bodySize > FlightJournal::kMaxBodyBytes ||
        bodySize > static_cast<std::uint64_t>(stored) * 1032 + 64) {
        error = "it claims a body larger than a flight can have";
        return std::nullopt;
    }
    // With 100 stored bytes, the limit above allows at most 100 × 1032 + 64 = 103264 bytes here.
    std::vector<std::uint8_t> body(bodySize);
    // Goes in as the room available and comes back as the bytes unpacked. A body shorter than the
    // header claims is refused as well, hence the comparison below.
    uLongf size = bodySize;
    int status = uncompress(body.data(), &size, bytes.data() + kHeaderBytes, stored);
    if (status != Z_OK || size != bodySize) {
        error = "its body cannot be unpacked";
        return std::nullopt;
    }
    return DecodeBody(body, version, error);
}

// Writes a neighbouring ".part" file first and renames it once it is complete, so a write that
// fails halfway leaves a journal already at that path as it was.
bool WriteJournal(const std::filesystem::path& file, const FlightJournal& journal, std::string& error) {
    std::vector<std::uint8_t> bytes = EncodeJournal(journal);
    if (bytes.empty()) {
        error = "the journal could not be packed";
        return false;
    }
    std::error_code ec;
    // A bare file name has no parent to create. If creating the directory fails, it shows when the
    // temporary file cannot be opened.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temporary = file;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes out what the stream still buffers, so that a write error shows in the test below.
        out.flush();
        if (!out) {
            error = "it could not be written to " + temporary.string();
            // Closed before removal, because some systems refuse to delete an open file.
            out.close();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    // The block above has ended and closed the stream, so the finished file is no longer held open
    // here.
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        // The message is built before the clean-up, since remove reuses ec and would overwrite the
        // reason.
        error = "it could not be put in place as " + file.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    // Reached only once the journal is in place under its final name.
    Platform::NoteSaveWritten();
    return true;
}

// Both ways of failing, reading the file and decoding it, end in the same form: no journal, and a
// reason in error.
std::optional<FlightJournal> ReadJournal(const std::filesystem::path& file, std::string& error) {
    std::string why;
    std::optional<std::string> text = Platform::ReadFile(file, Platform::FileKind::Journal, &why);
    if (!text) {
        error = "it " + why;
        return std::nullopt;
    }
    const std::vector<std::uint8_t> bytes(text->begin(), text->end());
    return DecodeJournal(bytes, error);
}

} // namespace Corvane::Velomir::Replay
