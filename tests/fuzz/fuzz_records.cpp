// Feeds arbitrary bytes to the reader of a song's note records (the holder's JSON file). Besides
// crashes and sanitizer reports it traps when a holder it accepts breaks the reader's promises:
// every volume a finite float, every sound family one of the sixteen.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "notes/NoteToKeyBoardMap.h"
#include "platform/core/Log.h"

using Corvane::Velomir::Notes::NoteToKeyBoardMap;

namespace {
void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A rejection is logged each time; the fuzzer's speed is in the parse, not the console.
    Corvane::Velomir::Platform::Log::setMinimumLevel(Corvane::Velomir::Platform::LogLevel::Error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto holder =
        NoteToKeyBoardMap::FromJson(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    Check(holder.has_value() || !error.empty());
    if (!holder)
        return 0;
    Check(std::isfinite(holder->defVol));
    for (const auto& record : holder->noteRecords) {
        Check(std::isfinite(record.vol));
        Check(static_cast<int>(record.noteSoundType) >= 0 && static_cast<int>(record.noteSoundType) <= 15);
    }
    return 0;
}
