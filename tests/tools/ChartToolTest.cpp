// The chart tool against a tiny score: what it writes must read back, with an independent reader,
// as the score's times, holds and sounds.
#include "SmReader.h"
#include "charttool/Chart.h"
#include "charttool/Pitch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace Corvane::Velomir::Tools;
using VelomirToolsTest::readSm;

// Ten melody entries give twelve notes, as the phrase holds three, at beats 2, 2 2/3 and 3 1/3.
// Among them are a long note ending where the next begins (4 + 3 = 7), a chord listed high note
// first (beat 8) and a jump to beat 17 that leaves beats 12 to 15 without a note. The read-back
// test finds notes by index, so a change here must be carried into its tables.
std::string tinyScore(double offset) {
    return R"({"name": "tiny", "title": "Tiny", "bpm": 120, "offset": )" + std::to_string(offset) +
           R"(, "lengthSeconds": 10,
      "folders": {"pitch": "piano", "knock_light_fast": "knock_light_fast"},
      "melody": [
        {"beat": 0, "beats": 1, "pitch": "c4"},
        {"beat": 0.5, "beats": 0.5, "pitch": "d4"},
        {"beat": 1.25, "beats": 0.25, "pitch": "e4"},
        {"beat": 2, "phrase": "f4:2/3 g4:2/3 a4:2/3"},
        {"beat": 4, "beats": 3, "pitch": "b3f"},
        {"beat": 7, "beats": 1, "pitch": "b3f"},
        {"beat": 8, "beats": 1, "pitch": "e4"},
        {"beat": 8, "beats": 1, "pitch": "c4"},
        {"beat": 9, "beats": 2, "pitch": "g4"},
        {"beat": 17, "beats": 1, "pitch": "c5", "family": "knock_light_fast", "vol": 0.5}
      ]})";
}

TEST(ChartTool, TinyScoreReadsBackAsItsTimesHoldsAndRecords) {
    // The same tables serve both offsets: only the offset line and the read times may differ.
    for (double offset : {0.0, 0.25}) {
        SCOPED_TRACE(offset);
        const Score score = parseScore(tinyScore(offset), "tiny");
        const Chart chart = buildChart(score);

        ASSERT_TRUE(VelomirToolsTest::onlyCrLf(chart.smText));
        const std::string offsetText = offset == 0 ? "0.000000" : "0.250000";
        // The leading line break makes sure the tag starts a line of its own.
        EXPECT_NE(chart.smText.find("\r\n#OFFSET:" + offsetText + ";\r\n"), std::string::npos);
        EXPECT_NE(chart.smText.find("\r\n#BPMS:0=120.000;\r\n"), std::string::npos);
        EXPECT_EQ(chart.smText.substr(chart.smText.size() - 3), ";\r\n");

        const auto read = readSm(chart.smText);
        EXPECT_DOUBLE_EQ(read.bpm, 120.0);
        // Beat b at 120 bpm falls at b / 2 seconds; triplets, sixteenths and an empty measure included.
        const std::vector<double> times{0, 0.25, 0.625, 1.0, 4.0 / 3, 5.0 / 3, 2.0, 3.5, 4.0, 4.0, 4.5, 8.5};
        // Only the three-beat b3f reads back as a hold, 3 / 2 = 1.5 s; the two-beat g4 at beat 9
        // has length 0 like the short notes.
        const std::vector<double> lengths{0, 0, 0, 0, 0, 0, 1.5, 0, 0, 0, 0, 0};
        // Notes at the same time are expected in order of pitch, so the chord written e4, c4 comes
        // out as c4, e4.
        const std::vector<std::string> pitches{"c4",  "d4",  "e4", "f4", "g4", "a4",
                                               "b3f", "b3f", "c4", "e4", "g4", "c5"};
        ASSERT_EQ(read.notes.size(), times.size());
        ASSERT_EQ(chart.notes.size(), times.size());
        const auto records = nlohmann::json::parse(chart.recordsJson).at("noteRecords");
        ASSERT_EQ(records.size(), times.size());
        for (std::size_t i = 0; i < times.size(); ++i) {
            SCOPED_TRACE(i);
            // A score time reads back less the offset: with 0.25, beat 0 falls at -0.25 s and beat
            // 17 at 8.25 s.
            EXPECT_NEAR(read.notes[i].time, times[i] - offset, 1e-9);
            EXPECT_NEAR(read.notes[i].length, lengths[i], 1e-9);
            EXPECT_EQ(read.notes[i].column, chart.notes[i].column);
            EXPECT_EQ(records[i].at("note"), pitches[i]);
        }
        // The note on the hold's tail row and the two notes of the chord each need their own column.
        EXPECT_NE(read.notes[6].column, read.notes[7].column);
        // Within the chord the lower pitch takes the lower column: c4 is note 8, e4 is note 9.
        EXPECT_LT(read.notes[8].column, read.notes[9].column);
        EXPECT_EQ(records[11].at("noteSoundType"), "knock_light_fast");
        EXPECT_DOUBLE_EQ(records[11].at("vol").get<double>(), 0.5);
    }
}

TEST(ChartTool, RecordHolderHasTheLoadersLayout) {
    const Score score = parseScore(tinyScore(0), "tiny");
    const auto holder = nlohmann::json::parse(buildChart(score, "charts/tiny_a").recordsJson);
    std::vector<std::string> keys;
    for (const auto& [key, value] : holder.items()) {
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    // Comparing the whole key list catches an extra or renamed key as well as a missing one.
    EXPECT_EQ(keys, (std::vector<std::string>{"defNote", "defType", "defVol", "name", "noteRecords",
                                              "noteSoundTypePath", "smFileObjResoucesName"}));
    EXPECT_EQ(holder.at("name"), "tiny");
    EXPECT_EQ(holder.at("smFileObjResoucesName"), "charts/tiny_a");
    EXPECT_EQ(holder.at("noteSoundTypePath"),
              nlohmann::json::parse(R"({"pitch": "piano", "knock_light_fast": "knock_light_fast"})"));
    EXPECT_EQ(holder.at("defType"), "pitch");
    EXPECT_EQ(holder.at("defNote"), "c4");
    // The JSON parser keeps integers and floats apart, so the volume must be written as 1.0; a
    // bare 1 would fail here.
    EXPECT_TRUE(holder.at("defVol").is_number_float());
    EXPECT_EQ(holder.at("defVol").get<double>(), 1.0);
    for (const auto& record : holder.at("noteRecords")) {
        EXPECT_EQ(record.size(), 3u);
        EXPECT_TRUE(isFamily(record.at("noteSoundType").get<std::string>()));
        EXPECT_TRUE(keyOf(record.at("note").get<std::string>()).has_value());
        EXPECT_TRUE(record.at("vol").is_number_float());
    }
    // With no second argument the chart path falls back to a default, here charts/tiny.
    EXPECT_EQ(nlohmann::json::parse(buildChart(score).recordsJson).at("smFileObjResoucesName"),
              "charts/tiny");
}

TEST(ChartTool, ScoresThatCannotBeChartedAreRefused) {
    // Wraps a melody in a common score frame. `extra` lands between the folders and the melody, so
    // it must begin with its own comma.
    const auto score = [](const std::string& melody, const std::string& extra = "") {
        return R"({"name": "bad", "bpm": 120, "lengthSeconds": 20, "folders": {"pitch": "piano"})" + extra +
               R"(, "melody": [)" + melody + "]}";
    };
    // At 120 bpm a beat lasts 0.5 s: c4:0.25 puts d4 only 0.125 s after c4, and two beats from
    // beat 39 end at 20.5 s in a song of 20 s.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"between rows", score(R"({"beat": 0.1, "beats": 1, "pitch": "c4"})")},
        {"upper case", score(R"({"beat": 0, "beats": 1, "pitch": "C4"})")},
        {"sharp", score(R"({"beat": 0, "beats": 1, "pitch": "c#4"})")},
        {"flat of a white key", score(R"({"beat": 0, "beats": 1, "pitch": "c1f"})")},
        {"closer than the minimum gap", score(R"({"beat": 0, "phrase": "c4:0.25 d4"})")},
        {"bar line off the measure", score(R"({"beat": 0, "phrase": "c4 d4 | e4"})")},
        {"five notes at once",
         score(R"({"beat": 0, "beats": 1, "pitch": "c4"}, {"beat": 0, "beats": 1, "pitch": "d4"},
             {"beat": 0, "beats": 1, "pitch": "e4"}, {"beat": 0, "beats": 1, "pitch": "f4"},
             {"beat": 0, "beats": 1, "pitch": "g4"})")},
        {"family without folder", score(R"({"beat": 0, "beats": 1, "pitch": "c4", "family": "Timpani"})")},
        {"unknown family", score(R"({"beat": 0, "beats": 1, "pitch": "c4", "family": "kazoo"})")},
        {"past the song's end", score(R"({"beat": 39, "beats": 2, "pitch": "c4"})")},
        {"unknown chord quality", score("", R"(, "chords": [{"beat": 0, "progression": "d3-blue"}])")},
        {"no tempo", R"({"name": "bad", "lengthSeconds": 20})"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        // Parsing and building share one expectation, so either stage may refuse the score, but
        // only with a ScoreError.
        EXPECT_THROW(buildChart(parseScore(text, "bad")), ScoreError);
    }
}

} // namespace
