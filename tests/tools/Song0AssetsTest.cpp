// Song 0's committed chart and note records: they must be exactly what the chart tool makes from the
// committed score (so nobody edits them by hand), and the chart must be playable.
#include "SmReader.h"
#include "charttool/Chart.h"
#include "charttool/Pitch.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace {

using namespace Corvane::Velomir::Tools;

const std::filesystem::path kAssets = VELOMIR_SOURCE_ASSETS;

// Binary mode keeps CR LF as it is on disk, which the exact comparison and readSm both need. A
// file that can't be opened gives an empty string, so the comparison fails or the reader throws.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Builds the chart again in memory and compares whole texts, so a single changed byte in either
// file fails. Comparing inside EXPECT_TRUE keeps a mismatch from printing both files.
TEST(Song0Assets, CommittedChartAndRecordsAreTheChartToolsOutput) {
    const Score score = loadScore(kAssets / "scores/song0.json");
    const Chart chart = buildChart(score, "charts/song0");
    EXPECT_TRUE(slurp(kAssets / "charts/song0.sm") == chart.smText)
        << "assets/charts/song0.sm differs from velomir_charttool's output; rerun the tool";
    EXPECT_TRUE(slurp(kAssets / "songs/song0.json") == chart.recordsJson)
        << "assets/songs/song0.json differs from velomir_charttool's output; rerun the tool";
}

TEST(Song0Assets, ChartIsPlayableOverTheWholeSong) {
    const Score score = loadScore(kAssets / "scores/song0.json");
    const auto read = VelomirToolsTest::readSm(slurp(kAssets / "charts/song0.sm"));
    const auto holder = nlohmann::json::parse(slurp(kAssets / "songs/song0.json"));
    const auto& records = holder.at("noteRecords");
    // Records belong to notes by position alone, and the loop below indexes both lists with one i,
    // so a difference in size must stop the test here.
    ASSERT_EQ(records.size(), read.notes.size());
    // Also guarantees that front() and back() below have a note to return.
    ASSERT_GT(read.notes.size(), 100u);
    EXPECT_EQ(holder.at("noteSoundTypePath").at("pitch"), "piano");

    const double first = read.notes.front().time;
    // A closing hold sounds past its start, so its length counts towards the end.
    const double last = read.notes.back().time + read.notes.back().length;
    EXPECT_GE(first, 0.0);
    EXPECT_LE(last, score.lengthSeconds);
    const double density = read.notes.size() / score.lengthSeconds;
    EXPECT_GE(density, 1.0);
    EXPECT_LE(density, 2.0);

    int holds = 0;
    std::set<int> columns;
    for (std::size_t i = 0; i < read.notes.size(); ++i) {
        const auto& note = read.notes[i];
        columns.insert(note.column);
        if (note.length > 0) {
            ++holds;
            EXPECT_GE(note.length, 1.2 - 1e-9) << "hold at " << note.time;
        }
        if (i > 0) {
            // Two notes at the same time have a gap of 0 and fail too, so the chart must be a
            // single line without chords. The 1e-9 absorbs rounding in the row times.
            EXPECT_GE(note.time - read.notes[i - 1].time, 0.25 - 1e-9) << "note at " << note.time;
        }
        const auto key = keyOf(records[i].at("note").get<std::string>());
        // Stops the test before an unreadable pitch name is dereferenced in the range checks.
        ASSERT_TRUE(key.has_value()) << records[i].at("note");
        EXPECT_GE(*key, *keyOf("c3"));
        EXPECT_LE(*key, *keyOf("c6"));
        EXPECT_EQ(records[i].at("noteSoundType"), "pitch");
    }
    EXPECT_GE(holds, 5);
    EXPECT_EQ(columns.size(), 4u);
}

} // namespace
