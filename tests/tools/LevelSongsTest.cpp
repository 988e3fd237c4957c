// The songs of the later levels: each committed chart and record set is exactly the chart tool's
// output for its score, fits its level (the level's length minus the four-second lead-in), and
// keeps within what the note engine can show and judge.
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

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

struct LevelSong {
    int index;
    double levelSeconds;
    double minDensity, maxDensity; // notes per second
};

class LevelSongs : public ::testing::TestWithParam<LevelSong> {};

TEST_P(LevelSongs, ChartAndRecordsAreTheToolsOutputAndFitTheLevel) {
    const LevelSong& level = GetParam();
    const std::string name = "song" + std::to_string(level.index);
    const Score score = loadScore(kAssets / "scores" / (name + ".json"));
    const Chart chart = buildChart(score, "charts/" + name);
    const std::string smText = slurp(kAssets / "charts" / (name + ".sm"));
    const std::string recordsText = slurp(kAssets / "songs" / (name + ".json"));
    EXPECT_TRUE(smText == chart.smText)
        << name << ".sm differs from velomir_charttool's output; rerun the tool";
    EXPECT_TRUE(recordsText == chart.recordsJson)
        << name << ".json differs from velomir_charttool's output; rerun the tool";

    EXPECT_DOUBLE_EQ(score.lengthSeconds, level.levelSeconds - 4.0)
        << "the song fills its level after the lead-in";
    const auto read = VelomirToolsTest::readSm(smText);
    const auto holder = nlohmann::json::parse(recordsText);
    const auto& records = holder.at("noteRecords");
    ASSERT_EQ(records.size(), read.notes.size());
    ASSERT_FALSE(read.notes.empty());
    EXPECT_GE(read.notes.front().time, 0.0);
    EXPECT_LE(read.notes.back().time + read.notes.back().length, score.lengthSeconds);
    const double density = static_cast<double>(read.notes.size()) / score.lengthSeconds;
    EXPECT_GE(density, level.minDensity);
    EXPECT_LE(density, level.maxDensity);

    // The note engine shows at most 20 unjudged rings and pools 64 note objects; a note stays in
    // flight for the 3 s the marker runs ahead plus the 3 s a judged ring lingers.
    std::size_t inFlight = 0;
    std::set<std::string> families;
    int holds = 0;
    for (std::size_t i = 0, j = 0; i < read.notes.size(); ++i) {
        while (read.notes[j].time < read.notes[i].time - 6.0) {
            ++j;
        }
        inFlight = std::max(inFlight, i - j + 1);
        holds += read.notes[i].length > 0;
        if (i > 0) {
            EXPECT_GE(read.notes[i].time - read.notes[i - 1].time, 0.25 - 1e-6)
                << "note at " << read.notes[i].time;
        }
        families.insert(records[i].at("noteSoundType").get<std::string>());
        ASSERT_TRUE(keyOf(records[i].at("note").get<std::string>())) << records[i].at("note");
    }
    EXPECT_LE(inFlight, 40u);
    EXPECT_GE(holds, 5);
    EXPECT_GE(families.size(), 3u) << "melody on one family, accents on others";
}

// Level lengths from the catalogue; difficulty climbs to level 7, then the festive and the exotic
// level ease off.
INSTANTIATE_TEST_SUITE_P(Levels5To9, LevelSongs,
                         ::testing::Values(LevelSong{5, 142, 1.6, 2.2}, LevelSong{6, 190, 2.0, 2.6},
                                           LevelSong{7, 179, 2.2, 2.8}, LevelSong{8, 105, 1.2, 1.8},
                                           LevelSong{9, 180, 1.4, 2.0}),
                         [](const auto& info) { return "song" + std::to_string(info.param.index); });

double densityOf(int index) {
    const std::string name = "song" + std::to_string(index);
    const Score score = loadScore(kAssets / "scores" / (name + ".json"));
    return VelomirToolsTest::readSm(slurp(kAssets / "charts" / (name + ".sm"))).notes.size() /
           score.lengthSeconds;
}

TEST(LevelSongOrder, DifficultyClimbsToLevelSevenThenEasesOff) {
    EXPECT_LT(densityOf(5), densityOf(6));
    EXPECT_LT(densityOf(6), densityOf(7));
    EXPECT_LT(densityOf(8), densityOf(7)) << "the festive level is not the hardest";
    EXPECT_LT(densityOf(9), densityOf(7)) << "nor the exotic one";
}

} // namespace
