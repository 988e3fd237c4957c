/*
 * Turns the text of a chart back into timed notes for the tests to measure, with a separate check
 * of its line endings. readSm takes the tempo and offset first, because no row can be given a time
 * without them, then flattens the note block into a list of timed rows and at last pairs each hold
 * head with the tail below it in its column. A missing header, a row of the wrong width or an
 * unpaired hold throws std::runtime_error.
 */
#pragma once
// A deliberately small, independent reader of the charts the chart tool writes: it knows only the
// few rules the game relies on (CR LF lines, "#BPMS:0=B;", "#OFFSET:O;", the first note block,
// four beats per measure, 1 tap / 2 hold head / 3 hold tail), so a fault in the writer shows here.
#include <cctype>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace VelomirToolsTest {

// Times and lengths are in seconds with the chart's offset already taken off; columns run from 0
// to 3.
struct ReadNote {
    double time;
    int column;
    double length; // 0 for a tap
};

struct ReadChart {
    double bpm = 0;
    double offset = 0;
    std::vector<ReadNote> notes; // reading order: measure, row, column
};

// Checks both directions, so a lone CR fails just as a lone LF does. Empty text passes.
inline bool onlyCrLf(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            return false;
        }
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            return false;
        }
    }
    return true;
}

inline ReadChart readSm(const std::string& text) {
    ReadChart chart;
    std::smatch match;
    // The dot matches neither CR nor LF, so the greedy group stays on its line and ends at the
    // last ";" there.
    if (!std::regex_search(text, match, std::regex("#BPMS:0=(.+);\r\n"))) {
        throw std::runtime_error("no tempo line");
    }
    chart.bpm = std::stod(match[1].str());
    if (!std::regex_search(text, match, std::regex("#OFFSET:(.+);\r\n"))) {
        throw std::runtime_error("no offset line");
    }
    chart.offset = std::stod(match[1].str());
    // The class admits only digits, commas and white space, so the search passes over the header
    // fields with their letters and dots and stops at the colon right before the rows.
    if (!std::regex_search(text, match, std::regex(":\r\n([\\d,\\s]+)\r\n;"))) {
        throw std::runtime_error("no note block");
    }
    const std::string block = match[1].str();
    struct Row {
        std::string digits;
        double time;
    };
    std::vector<Row> rows;
    // At 120 BPM a measure lasts 4 * 60 / 120 = 2 s.
    const double measureSeconds = 4 * 60.0 / chart.bpm;
    std::size_t start = 0;
    for (int measure = 0; start <= block.size(); ++measure) {
        // The last measure has no comma after it; find then gives npos, which min cuts down to the
        // block's end.
        const std::size_t comma = std::min(block.find(',', start), block.size());
        std::vector<std::string> runs;
        std::string run;
        // The loop runs one step past the measure's text so that its last row is stored even with
        // no white space behind it; the test i < comma comes first and keeps block[i] in range.
        for (std::size_t i = start; i <= comma; ++i) {
            if (i < comma && std::isdigit(static_cast<unsigned char>(block[i]))) {
                run += block[i];
            } else if (!run.empty()) {
                runs.push_back(run);
                run.clear();
            }
        }
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (runs[r].size() != 4) {
                throw std::runtime_error("row without four columns");
            }
            // A measure's rows share its time evenly. At 120 BPM with offset 0, row 3 of 8 in
            // measure 2 falls at 2 * 2 + 3 * 2 / 8 = 4.75 s.
            rows.push_back(
                {runs[r], measure * measureSeconds + r * measureSeconds / runs.size() - chart.offset});
        }
        start = comma + 1;
    }
    std::size_t tails = 0;
    std::size_t holds = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 4; ++c) {
            tails += rows[r].digits[c] == '3' ? 1 : 0;
            const char digit = rows[r].digits[c];
            if (digit == '1') {
                chart.notes.push_back({rows[r].time, c, 0.0});
            } else if (digit == '2') {
                std::optional<double> tail;
                // The search starts one row below the head and takes the nearest tail; a tap or
                // second head met before it throws, so two holds can't share a tail.
                for (std::size_t k = r + 1; k < rows.size() && !tail; ++k) {
                    if (rows[k].digits[c] == '3') {
                        tail = rows[k].time;
                    } else if (rows[k].digits[c] != '0') {
                        throw std::runtime_error("a note inside a hold's column");
                    }
                }
                if (!tail) {
                    throw std::runtime_error("hold without tail");
                }
                chart.notes.push_back({rows[r].time, c, *tail - rows[r].time});
                ++holds;
            } else if (digit != '0' && digit != '3') {
                throw std::runtime_error("unexpected column digit");
            }
        }
    }
    // Each hold has claimed a tail of its own by now, so a difference can only mean a '3' that no
    // head reached.
    if (tails != holds) {
        throw std::runtime_error("a hold tail without its head");
    }
    return chart;
}

} // namespace VelomirToolsTest
