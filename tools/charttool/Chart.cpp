/*
 * Turns a score into the text of a StepMania chart and a matching JSON list of note records.
 * buildChart has placeNotes give every melody note a column and a fixed order, then passes that
 * one list to smText and recordsJson, so the note at a given position in the chart and the record
 * at that position describe the same melody note. Placed notes point back into the score's melody,
 * so the score must outlive any use of those pointers. A score that can't be laid out ends in a
 * ScoreError.
 */
#include "charttool/Chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

namespace Corvane::Velomir::Tools {

namespace {

// Slack for beats, seconds and row positions alike, since fractions such as a third of a beat are
// not exact in a double.
constexpr double kEpsilon = 1e-6;
// Row counts StepMania editors use; the smallest that puts every event of a measure on a row wins.
constexpr std::array<int, 10> kRowCounts{4, 8, 12, 16, 24, 32, 48, 64, 96, 192};

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Header values end at ";" and fields start at ":", so neither may appear inside one.
std::string headerValue(std::string value) {
    for (auto& c : value) {
        if (c == ';' || c == ':' || c == '\r' || c == '\n' || c == '#') {
            c = ' ';
        }
    }
    return value;
}

// One digit to be written into the grid. The beat counts from the start of its measure, not of the
// song; a hold makes two events, which may lie in different measures.
struct Event {
    double beat;
    int column;
    char digit;
};

std::vector<ChartNote> placeNotes(const Score& score) {
    std::vector<ChartNote> notes;
    std::array<double, kColumns> busyThrough{};
    // Far before any real beat, so every column starts out free.
    busyThrough.fill(-1e9);
    double rowBeat = -1e9;
    std::array<bool, kColumns> usedInRow{};
    for (const auto& note : score.melody) {
        if (std::abs(note.beat - rowBeat) > kEpsilon) {
            rowBeat = note.beat;
            usedInRow.fill(false);
        }
        const double seconds = note.beats * score.secondsPerBeat();
        // Length in seconds decides, not in beats. With a limit of 1.2 s and 0.5 s per beat, a
        // note of 2 beats (1.0 s) becomes a tap and one of 3 beats (1.5 s) a hold.
        const double holdBeats = seconds >= score.holdMinSeconds - kEpsilon ? note.beats : 0.0;
        // Columns follow the pitch so a melody's contour spreads over all four; a column is taken
        // while a hold runs in it up to and including its tail row.
        int column = -1;
        // Starts at the key modulo 4 and wraps around: key 62 tries columns 2, 3, 0, 1. The strict
        // comparison keeps a hold's tail row taken, so after a hold from beat 4 to 8 a note at
        // beat 8 must go elsewhere; in the same column its digit would collide with the tail.
        for (int step = 0; step < kColumns; ++step) {
            const int candidate = (note.key + step) % kColumns;
            if (!usedInRow[candidate] && busyThrough[candidate] < note.beat - kEpsilon) {
                column = candidate;
                break;
            }
        }
        // Running holds take up columns as well as the notes of the current beat.
        if (column < 0) {
            throw ScoreError("more than four notes at once at beat " + std::to_string(note.beat));
        }
        usedInRow[column] = true;
        // A tap adds 0 and so blocks its column for its own beat only.
        busyThrough[column] = note.beat + holdBeats;
        notes.push_back({note.beat, holdBeats, column, &note});
    }
    // Puts the notes in the order a reader of the chart meets them: by row, then from left to
    // right. Keys 63 and 64 on one beat get columns 3 and 0, so they must swap here or their
    // records would go to each other's notes.
    std::stable_sort(notes.begin(), notes.end(), [](const ChartNote& a, const ChartNote& b) {
        if (std::abs(a.beat - b.beat) > kEpsilon) {
            return a.beat < b.beat;
        }
        return a.column < b.column;
    });
    return notes;
}

// Sorts heads, taps and tails into measures first, because the row count of a measure depends on
// all its events, and only then writes the grids.
std::string noteData(const std::vector<ChartNote>& notes) {
    std::map<long, std::vector<Event>> measures;
    long lastMeasure = 0;
    const auto add = [&](double beat, int column, char digit) {
        if (beat < -kEpsilon) {
            throw ScoreError("a note before beat 0 cannot be charted");
        }
        // The slack is added before rounding down so that a beat of 7.9999999 counts as the start
        // of measure 2. Without it the event would stay in measure 1 and round to a row past the
        // end of that grid.
        const long measure = static_cast<long>(std::floor((beat + kEpsilon) / kBeatsPerChartMeasure));
        measures[measure].push_back({beat - measure * kBeatsPerChartMeasure, column, digit});
        lastMeasure = std::max(lastMeasure, measure);
    };
    for (const auto& note : notes) {
        add(note.beat, note.column, note.hold() ? '2' : '1');
        if (note.hold()) {
            add(note.beat + note.beats, note.column, '3');
        }
    }
    std::string out;
    // Measures without events are written too, since a reader finds a measure's time by counting
    // the commas before it. operator[] creates them empty, and an empty one fits the first
    // candidate, giving four rows of zeros.
    for (long measure = 0; measure <= lastMeasure; ++measure) {
        const auto& events = measures[measure];
        int rows = 0;
        // An event at beat 1.5 lands on row 1.5 of 4, which doesn't fit, then on row 3 of 8, which
        // does. One at a third of a beat needs 12 rows, where it falls on row 1.
        for (int candidate : kRowCounts) {
            const bool fits = std::all_of(events.begin(), events.end(), [&](const Event& event) {
                const double row = event.beat * candidate / kBeatsPerChartMeasure;
                return std::abs(row - std::round(row)) < kEpsilon;
            });
            if (fits) {
                rows = candidate;
                break;
            }
        }
        if (rows == 0) {
            throw ScoreError("a note in measure " + std::to_string(measure) +
                             " lies between the rows of a 192-row measure");
        }
        std::vector<std::string> grid(rows, std::string(kColumns, '0'));
        for (const auto& event : events) {
            // The position is a whole number within kEpsilon by now; rounding matters because a
            // plain cast would turn 2.9999999 into row 2.
            const auto row = static_cast<int>(std::lround(event.beat * rows / kBeatsPerChartMeasure));
            grid[row][event.column] = event.digit;
        }
        // Commas stand between measures, so none follows the last one.
        if (measure > 0) {
            out += ",\r\n";
        }
        for (const auto& row : grid) {
            out += row + "\r\n";
        }
    }
    return out + ";\r\n";
}

// Every header line goes through the helper that adds CR LF, and noteData ends its own rows the
// same way, so the whole file has one kind of line ending.
std::string smText(const Score& score, const std::vector<ChartNote>& notes) {
    std::string sm;
    const auto line = [&](const std::string& text) { sm += text + "\r\n"; };
    line("#TITLE:" + headerValue(score.title) + ";");
    line("#SUBTITLE:;");
    line("#ARTIST:" + headerValue(score.artist) + ";");
    line("#TITLETRANSLIT:;");
    line("#SUBTITLETRANSLIT:;");
    line("#ARTISTTRANSLIT:;");
    line("#CREDIT:velomir_charttool;");
    line("#BANNER:;");
    line("#BACKGROUND:;");
    line("#CDTITLE:;");
    line("#MUSIC:" + headerValue(score.name) + ".ogg;");
    // The game reads the offset and the tempo up to the last ";" of their lines, and the tempo only
    // when its first beat is the plain integer 0.
    line("#OFFSET:" + fixed(score.offset, 6) + ";");
    line("#SAMPLESTART:0.000000;");
    line("#SAMPLELENGTH:" + fixed(std::min(15.0, score.lengthSeconds), 6) + ";");
    line("#SELECTABLE:YES;");
    line("#BPMS:0=" + fixed(score.bpm, 3) + ";");
    line("#STOPS:;");
    line("#NOTES:");
    line("     dance-single:");
    line("     :");
    line("     Medium:");
    line("     5:");
    // This colon closes the last field before the notes, so the rows must follow directly.
    line("     0.000000,0.000000,0.000000,0.000000,0.000000:");
    return sm + noteData(notes);
}

// The text is put together by hand to fix its layout and key order, one record to a line, while
// each value from the score passes through json's dump for quoting and escaping.
std::string recordsJson(const Score& score, const std::vector<ChartNote>& notes,
                        const std::string& resource) {
    using nlohmann::json;
    std::string out = "{\n";
    out += "  \"name\": " + json(score.name).dump() + ",\n";
    out += "  \"smFileObjResoucesName\": " + json(resource).dump() + ",\n";
    out += "  \"noteSoundTypePath\": {";
    for (std::size_t i = 0; i < score.folders.size(); ++i) {
        out += (i ? ", " : "") + json(score.folders[i].first).dump() + ": " +
               json(score.folders[i].second).dump();
    }
    out += "},\n";
    out += "  \"defType\": " + json(score.family).dump() + ", \"defNote\": " + json(score.defNote).dump() +
           ", \"defVol\": 1.0,\n";
    out += "  \"noteRecords\": [";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // Goes through the placed notes, not the score's melody, to keep the chart's order.
        const ScoreNote& note = *notes[i].source;
        out += (i ? ",\n" : "\n");
        out += "    {\"noteSoundType\": " + json(note.family).dump() +
               ", \"note\": " + json(note.pitch).dump() + ", \"vol\": " + json(note.vol).dump() + "}";
    }
    // With no notes the bracket closes on its own line, giving "[]".
    out += notes.empty() ? "]\n" : "\n  ]\n";
    return out + "}\n";
}

} // namespace

// The notes must be placed first, as both texts are made from them. An empty resourceName falls
// back to "charts/" and the score's name.
Chart buildChart(const Score& score, const std::string& resourceName) {
    Chart chart;
    chart.notes = placeNotes(score);
    chart.smText = smText(score, chart.notes);
    chart.recordsJson =
        recordsJson(score, chart.notes, resourceName.empty() ? "charts/" + score.name : resourceName);
    return chart;
}

} // namespace Corvane::Velomir::Tools
