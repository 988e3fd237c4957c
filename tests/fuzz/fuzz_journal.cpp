// Feeds arbitrary bytes to the flight-journal reader. The first byte picks how: 0 hands the rest over
// as a file; anything else packs the rest as a journal's body inside a sound header with a right
// checksum, so that the body's decoder is reached as often as the file checks. Besides crashes and
// sanitizer reports it traps when a journal it accepts breaks the reader's promises (its frames
// and events agree, its presses are in order and inside the flight, its values are numbers) or
// does not come back the same once written again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include <zlib.h>

#include "replay/FlightJournal.h"

using namespace Corvane::Velomir::Replay;

namespace {
void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

std::vector<std::uint8_t> Wrapped(std::span<const std::uint8_t> body) {
    uLongf stored = compressBound(static_cast<uLong>(body.size()));
    std::vector<std::uint8_t> file(20 + stored + 4);
    if (compress2(file.data() + 20, &stored, body.data(), static_cast<uLong>(body.size()), 1) != Z_OK)
        return {};
    file.resize(20 + stored + 4);
    const char magic[] = "VLMRJRNL";
    for (int i = 0; i < 8; ++i)
        file[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(magic[i]);
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(8, FlightJournal::kVersion);
    put(12, static_cast<std::uint32_t>(stored));
    put(16, static_cast<std::uint32_t>(body.size()));
    put(file.size() - 4,
        static_cast<std::uint32_t>(crc32(0L, file.data(), static_cast<uInt>(file.size() - 4))));
    return file;
}

void CheckPromises(const FlightJournal& j) {
    std::size_t events = 0;
    for (std::size_t i = 0; i < j.frames.size(); ++i) {
        const JournalFrame& f = j.frames[i];
        Check(f.firstEvent == events);
        Check(std::isfinite(f.step) && f.step >= 0.0 && std::isfinite(f.now));
        Check(j.eventsOf(i).size() == f.eventCount);
        events += f.eventCount;
    }
    Check(events == j.events.size());
    for (const auto& e : j.events)
        Check(std::isfinite(e.position.x) && std::isfinite(e.position.y) && std::isfinite(e.value.x) &&
              std::isfinite(e.value.y) && std::isfinite(e.value.z));
    for (std::size_t i = 0; i < j.presses.size(); ++i) {
        Check(j.presses[i].frame < j.frames.size());
        Check(i == 0 || j.presses[i - 1].frame <= j.presses[i].frame);
    }
    Check(j.level >= 0 && j.level <= 9);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    std::vector<std::uint8_t> file =
        data[0] == 0 ? std::vector<std::uint8_t>(rest.begin(), rest.end()) : Wrapped(rest);
    std::string error;
    auto journal = DecodeJournal(file, error);
    Check(journal.has_value() || !error.empty());
    if (!journal)
        return 0;
    CheckPromises(*journal);
    // Written again and read back, it is the same journal.
    std::vector<std::uint8_t> again = EncodeJournal(*journal);
    auto back = DecodeJournal(again, error);
    Check(back.has_value());
    Check(EncodeJournal(*back) == again);
    return 0;
}
