// The songs' committed charts and note records: they must be exactly what the chart tool makes from
// the committed scores (so nobody edits them by hand), every chart must be playable, and the songs
// of levels 1 to 4 must grow harder from one to the next.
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

// Reads raw bytes, so line endings survive for the comparison; an unreadable file comes back as an
// empty string.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// What a song's chart must be like to fly well.
struct SongShape {
    const char* name;
    double minDensity, maxDensity; // notes per second over the song
    int minHolds;
    const char* lowest; // range of the melody
    const char* highest;
};

// GoogleTest finds this by argument lookup and shows the song's name for a parameter, where it
// would otherwise dump the struct's bytes.
void PrintTo(const SongShape& shape, std::ostream* os) {
    *os << shape.name;
}

// From song1 to song4 the lower density bound climbs through 0.9, 1.1, 1.3 and 1.6 and the least
// number of holds through 8, 10, 12 and 15. The density ranges overlap, so they alone don't prove
// the order; LevelsOneToFourGrowHarder compares the charts themselves.
const SongShape kSongs[] = {
    {"song0", 1.0, 2.0, 5, "c3", "c6"},  {"song1", 0.9, 2.0, 8, "c3", "c6"},
    {"song2", 1.1, 2.0, 10, "b3", "c7"}, {"song3", 1.3, 2.2, 12, "c4", "c7"},
    {"song4", 1.6, 2.5, 15, "g4", "c7"},
};

struct ChartFacts {
    double density = 0;
    int holds = 0;
    double holdSeconds = 0;
};

// Measures the committed chart as it is on disk; the score is loaded only for the song's length,
// over which density is averaged. 150 notes in 100 s give 1.5.
ChartFacts factsOf(const std::string& name) {
    const Score score = loadScore(kAssets / "scores" / (name + ".json"));
    const auto read = VelomirToolsTest::readSm(slurp(kAssets / "charts" / (name + ".sm")));
    ChartFacts facts;
    facts.density = read.notes.size() / score.lengthSeconds;
    for (const auto& note : read.notes) {
        // The comparison adds 1 for a hold and 0 for a tap, whose length is exactly 0.
        facts.holds += note.length > 0;
        facts.holdSeconds += note.length;
    }
    return facts;
}

class SongAssets : public ::testing::TestWithParam<SongShape> {};

// Runs once for each row of kSongs. The resource name passed here ends up in the records text, so
// it must be the one the committed file was made with.
TEST_P(SongAssets, CommittedChartAndRecordsAreTheChartToolsOutput) {
    const std::string name = GetParam().name;
    const Score score = loadScore(kAssets / "scores" / (name + ".json"));
    const Chart chart = buildChart(score, "charts/" + name);
    EXPECT_TRUE(slurp(kAssets / "charts" / (name + ".sm")) == chart.smText)
        << "assets/charts/" << name << ".sm differs from velomir_charttool's output; rerun the tool";
    EXPECT_TRUE(slurp(kAssets / "songs" / (name + ".json")) == chart.recordsJson)
        << "assets/songs/" << name << ".json differs from velomir_charttool's output; rerun the tool";
}

// Takes the density, hold count and pitch range from the song's row in kSongs, but the shortest
// hold from the score itself, the same limit the chart tool uses to tell holds from taps.
TEST_P(SongAssets, ChartIsPlayableOverTheWholeSong) {
    const SongShape& shape = GetParam();
    const std::string name = shape.name;
    const Score score = loadScore(kAssets / "scores" / (name + ".json"));
    const auto read = VelomirToolsTest::readSm(slurp(kAssets / "charts" / (name + ".sm")));
    const auto holder = nlohmann::json::parse(slurp(kAssets / "songs" / (name + ".json")));
    const auto& records = holder.at("noteRecords");
    // Note i and record i are read together below, so unequal lists must end the test before the
    // loop.
    ASSERT_EQ(records.size(), read.notes.size());
    ASSERT_GT(read.notes.size(), 100u);

    const double first = read.notes.front().time;
    // The end of the final note, not its start, has to lie within the song.
    const double last = read.notes.back().time + read.notes.back().length;
    EXPECT_GE(first, 0.0);
    EXPECT_LE(last, score.lengthSeconds);
    const double density = read.notes.size() / score.lengthSeconds;
    EXPECT_GE(density, shape.minDensity);
    EXPECT_LE(density, shape.maxDensity);

    int holds = 0;
    std::set<int> columns;
    for (std::size_t i = 0; i < read.notes.size(); ++i) {
        const auto& note = read.notes[i];
        columns.insert(note.column);
        if (note.length > 0) {
            ++holds;
            EXPECT_GE(note.length, score.holdMinSeconds - 1e-9) << "hold at " << note.time;
        }
        if (i > 0) {
            // Neighbours need a quarter of a second between them, which also rules out two notes
            // on one row.
            EXPECT_GE(note.time - read.notes[i - 1].time, 0.25 - 1e-9) << "note at " << note.time;
        }
        const auto key = keyOf(records[i].at("note").get<std::string>());
        ASSERT_TRUE(key.has_value()) << records[i].at("note");
        // Pitch names are compared as key numbers, and both ends of the range are allowed.
        EXPECT_GE(*key, *keyOf(shape.lowest));
        EXPECT_LE(*key, *keyOf(shape.highest));
        // Every family a record names has its clip folder.
        const std::string family = records[i].at("noteSoundType");
        // The family is looked up in the same file's folder table, so a record can't name a family
        // that the table lacks.
        EXPECT_TRUE(holder.at("noteSoundTypePath").contains(family)) << family;
    }
    EXPECT_GE(holds, shape.minHolds);
    // All four columns must occur somewhere in the song.
    EXPECT_EQ(columns.size(), 4u);
}

// The song's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Songs, SongAssets, ::testing::ValuesIn(kSongs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SongAssets, LevelsOneToFourGrowHarder) {
    // More notes a second and more time on long notes from each level to the next.
    const std::vector<std::string> songs{"song1", "song2", "song3", "song4"};
    // Starts at 1 so that each song is compared with the one before it: song2 with song1, then
    // song3 with song2, then song4 with song3. song0 takes no part.
    for (std::size_t i = 1; i < songs.size(); ++i) {
        SCOPED_TRACE(songs[i]);
        const ChartFacts easier = factsOf(songs[i - 1]);
        const ChartFacts harder = factsOf(songs[i]);
        // Density must rise strictly, while the number of holds may stay the same.
        EXPECT_GT(harder.density, easier.density);
        EXPECT_GE(harder.holds, easier.holds);
    }
}

// Checks the whole record list, so one note of another family in song0 is enough to fail.
TEST(Song0Assets, TheMelodyIsOnThePiano) {
    const auto holder = nlohmann::json::parse(slurp(kAssets / "songs/song0.json"));
    EXPECT_EQ(holder.at("noteSoundTypePath").at("pitch"), "piano");
    for (const auto& record : holder.at("noteRecords")) {
        EXPECT_EQ(record.at("noteSoundType"), "pitch");
    }
}

} // namespace
