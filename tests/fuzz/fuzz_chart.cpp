// Feeds arbitrary bytes to the chart parser. Besides crashes and sanitizer reports it traps when a
// parsed chart breaks the parser's promises, or when on small inputs the field scanners disagree
// with the regular expressions they replace.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>

#include "notes/SMParseMain.h"

using Corvane::Velomir::Notes::SMParseMain;
using Corvane::Velomir::Notes::SMParseResult;
using Corvane::Velomir::Notes::SongNote;

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void CompareWithRegex(const std::string& text, const std::regex& pattern,
                      std::optional<std::string_view> (*scan)(std::string_view)) {
    std::smatch match;
    const bool found = std::regex_search(text, match, pattern);
    const std::optional<std::string_view> scanned = scan(text);
    Check(found == scanned.has_value());
    if (found)
        Check(scanned->data() - text.data() == match.position(1) &&
              scanned->size() == static_cast<std::size_t>(match.length(1)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SMParseResult result = SMParseMain::ParseSMChart(text);
    if (result) {
        const auto& notes = result.chart->notes;
        Check(result.error.empty());
        Check(result.chart->bpm > 0.0f && std::isfinite(result.chart->bpm) &&
              std::isfinite(result.chart->offset));
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const SongNote& note = notes[i];
            Check(std::isfinite(note.time) && std::isfinite(note.length));
            Check(note.pos >= 0 && note.pos <= 3);
            Check(note.type >= 0 && note.type <= 2);
            Check(note.type == 2 ? note.length >= 0.0 : note.length == 0.0);
            Check(i == 0 || notes[i - 1].time <= note.time);
        }
    } else {
        Check(!result.error.empty() && result.error.find('\n') == std::string::npos);
    }

    // The backtracking engine recurses per character; keep its inputs small.
    if (size <= 512) {
        static const std::regex tempo("#BPMS:0=(.+);\r\n");
        static const std::regex offset("#OFFSET:(.+);\r\n");
        static const std::regex block(":\r\n([\\d,\\s]+)\r\n;");
        CompareWithRegex(text, tempo, &SMParseMain::FindTempo);
        CompareWithRegex(text, offset, &SMParseMain::FindOffset);
        CompareWithRegex(text, block, &SMParseMain::FindNoteBlock);
    }
    return 0;
}
