#pragma once
// Reads the parts of a StepMania chart the game needs: the one tempo, the offset and the first
// note block, and turns the block into time-ordered chart notes.
//
// The three fields are located as the first match of
//     "#BPMS:0=(.+);\r\n"     "#OFFSET:(.+);\r\n"     ":\r\n([\d,\s]+)\r\n;"
// (ECMAScript, greedy, first match wins). The scanners below give exactly the text a regular
// expression engine would, in one linear pass: a backtracking engine recurses once per character
// and runs out of stack on a note block of a few hundred kilobytes.
//
// Placed in a scene, SMParseMain is also a small preview for chart authors: it plays the song on
// its object's audio source and shows each chart note on a text label as it falls due, at most one
// a frame. The parser itself needs nothing but the engine's log; the component's part lives in
// SMParsePreview.cpp so that the parser builds on its own (the fuzz target compiles just this).
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notes/SongNote.h"
#include "platform/core/Component.h"
#include "platform/core/FileRead.h"

namespace Corvane::Velomir::Platform {
class AudioSource;
class Text;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Notes {

struct SMChart {
    float bpm = 0.0f;
    float offset = 0.0f;
    std::vector<SongNote> notes; // ascending time; a chord keeps its column order
};

// Either a chart or the reason it was rejected (one line, for a log or a terminal).
struct SMParseResult {
    std::optional<SMChart> chart;
    std::string error;
    // Set when the chart is read but its first note section's data is passed over because it does
    // not match the note-block pattern (a stray byte, a missing ";"): one line naming the line to
    // mend. Such a chart keeps its meaning (no notes, or the notes of a later section), as a chart
    // may leave a block out on purpose; the author is only told.
    std::string warning;
    explicit operator bool() const { return chart.has_value(); }
};

class SMParseMain : public Platform::Component {
public:
    // The largest chart a song may have. The longest songs' charts are a few tens of kilobytes; a
    // file far beyond this is not a chart, and parsing it would hold it in memory several times.
    static constexpr std::size_t k_maxChartBytes = Platform::MaxFileBytes(Platform::FileKind::Chart);
    // Every note must lie within a day of the song's start: beyond that a tempo or an offset is
    // not a song's, the times lose their precision in the notes' single-precision floats, and the
    // scheduler's counts of long-note points could overflow.
    static constexpr double k_maxNoteSeconds = 86400.0;

    // The chart's notes in time order, or nothing when the chart is rejected (the reason is logged).
    static std::optional<std::vector<SongNote>> ParseSM(std::string_view text);
    // The same parse, keeping tempo and offset and giving the reason of a rejection.
    static SMParseResult ParseSMChart(std::string_view text);

    // Group 1 of the first match of each field's pattern, or nothing when it does not match.
    static std::optional<std::string_view> FindTempo(std::string_view text);
    static std::optional<std::string_view> FindOffset(std::string_view text);
    static std::optional<std::string_view> FindNoteBlock(std::string_view text);
    // Why the data of the first "#NOTES:" section is not the note block found (`block`, nothing when
    // none matched), naming its line; nothing when it is, or when there is no such section.
    static std::optional<std::string> SkippedNoteData(std::string_view text,
                                                      std::optional<std::string_view> block);

    // A single-precision decimal as the charts write them: optional white space around, an optional
    // sign, digits with an optional decimal point, an optional exponent. Anything else gives nothing.
    // Values too large for a float give an infinity, values too small a zero.
    static std::optional<float> ParseInvariantFloat(std::string_view text);

    // --- the preview component
    // The chart text; nothing when the chart asset is missing.
    std::optional<std::string> smData;
    Platform::Ref<Platform::Text> tm;
    // The game clock when playback began.
    float startTime = 0.0f;
    Platform::Ref<Platform::AudioSource> _as;
    // The chart notes still to show, the next one first.
    std::deque<SongNote> aha;
    std::map<std::string, std::string> fileTagNameToFunction{{"BPMS", "0"}};

    // The label of one chart note: its column, type, time and length on four lines.
    static std::string PreviewText(const SongNote& note);

protected:
    void awake() override;
    void start() override;
    void update() override;
};

} // namespace Corvane::Velomir::Notes
