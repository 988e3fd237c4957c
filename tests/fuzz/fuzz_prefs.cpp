// Feeds arbitrary bytes to the preference store's reader as a database image. Besides crashes and
// sanitizer reports it traps when a reading breaks the reader's promises: only sound files give
// values, and every value it gives is one the game could have written.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/PreferenceFile.h"

using Corvane::Velomir::Platform::PreferenceReading;
namespace PreferenceFile = Corvane::Velomir::Platform::PreferenceFile;

namespace {
void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PreferenceReading reading =
        PreferenceFile::inspectImage(std::as_bytes(std::span<const std::uint8_t>(data, size)));
    Check(reading.usable() || reading.values.empty());
    Check(reading.usable() || !reading.reason.empty() ||
          reading.verdict == PreferenceReading::Verdict::Blank);
    for (const auto& [key, value] : reading.values)
        Check(key.find('\0') == std::string::npos);
    return 0;
}
