// `velomir chart`: what it prints for a chart and for a chart with a holder, and how it refuses.
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ChartText.h"
#include "support/EngineTest.h"

#include "app/ChartCommand.h"
#include "notes/SMParseMain.h"

namespace Corvane::Velomir::App {
namespace {

class ChartCommand : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        auto path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    int Run(const std::string& file, const std::optional<std::string>& records = std::nullopt) {
        out.str("");
        err.str("");
        return RunChartCommand(file, records, out, err);
    }

    Testing::TempDir dir;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ChartCommand, PrintsTempoOffsetAndNotesInTimeOrder) {
    const std::string chart =
        Write("c.sm", Testing::Chart("120", "0.1", {"0100", "1000", "2000", ",", "3000", "0001"}));
    ASSERT_EQ(Run(chart), 0) << err.str();
    EXPECT_TRUE(err.str().empty());
    auto json = nlohmann::json::parse(out.str());
    EXPECT_EQ(json["bpm"], 120.0);
    // The offset prints as written, not as the double nearest to the float.
    EXPECT_NE(out.str().find("\"offset\":0.1,"), std::string::npos) << out.str();
    ASSERT_EQ(json["notes"].size(), 4u);
    const auto& hold = json["notes"][2];
    EXPECT_EQ(hold["type"], 2);
    EXPECT_EQ(hold["pos"], 0);
    // Thirds of a 2 s measure, minus the offset, to full precision.
    const double third = 2.0 / 3.0;
    EXPECT_DOUBLE_EQ(hold["time"].get<double>(), 2 * third - static_cast<double>(0.1f));
    EXPECT_DOUBLE_EQ(hold["length"].get<double>(), 2.0 - 2 * third);
    EXPECT_EQ(json["notes"][0]["pos"], 1);
    EXPECT_EQ(json["notes"][3]["pos"], 3);
    EXPECT_EQ(json["notes"][3]["length"], 0.0);
}

TEST_F(ChartCommand, PrintsThePairedNotesWithAHolder) {
    const std::string chart = Write("c.sm", Testing::Chart("120", "0", {"1000", "2000", "3000", "0001"}));
    const std::string holder = Write("h.json", R"({"noteSoundTypePath": {"pitch": "bell"}, "noteRecords": [
        {"noteSoundType": "pitch", "note": "e4", "vol": 0.8},
        {"noteSoundType": "knock_light_slow", "note": "0", "vol": 1}]})");
    ASSERT_EQ(Run(chart, holder), 0) << err.str();
    auto json = nlohmann::json::parse(out.str());
    ASSERT_EQ(json.size(), 1u);
    ASSERT_EQ(json["notes"].size(), 2u);
    EXPECT_EQ(json["notes"][0],
              nlohmann::json::parse(
                  R"({"time": 0.0, "note": "e4", "noteSoundType": "pitch", "vol": 0.8, "length": 0.0})"));
    EXPECT_EQ(json["notes"][1]["noteSoundType"], "knock_light_slow");
    EXPECT_EQ(json["notes"][1]["time"], 0.5);
    EXPECT_EQ(json["notes"][1]["length"], 0.5);
}

// A chart far longer than the writer's buffer, at an odd tempo whose times need all their digits:
// every line is one note exactly as the JSON writer itself would print it, and none is lost
// between two pieces of output. A note name with characters to escape reads back as it was.
TEST_F(ChartCommand, LongChartsStreamEveryNoteInTheWritersOwnFormat) {
    std::string text = Testing::ChartHeader("133.7", "-0.013");
    for (int i = 0; i < 6000; ++i)
        text += std::string(i % 3 == 0 ? "1001" : "0100") + (i % 4 == 3 ? "\r\n,\r\n" : "\r\n");
    text += ";\r\n";
    const std::string chart = Write("long.sm", text);
    ASSERT_EQ(Run(chart), 0) << err.str();
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, R"({"bpm":133.7,"offset":-0.013,"notes":[)");
    std::size_t notes = 0;
    while (std::getline(lines, line) && line != "]}") {
        if (line.back() == ',')
            line.pop_back();
        EXPECT_EQ(nlohmann::ordered_json::parse(line).dump(), line);
        ++notes;
    }
    EXPECT_EQ(line, "]}");
    EXPECT_EQ(notes, 8000u);

    const std::string one = Write("one.sm", Testing::Chart("120", "0", {"1000"}));
    const std::string holder = Write("h.json", R"({"noteSoundTypePath": {"pitch": "bell"}, "noteRecords": [
        {"noteSoundType": "pitch", "note": "e\"4\\\n\u0001", "vol": 0.8}]})");
    ASSERT_EQ(Run(one, holder), 0) << err.str();
    EXPECT_EQ(nlohmann::json::parse(out.str())["notes"][0]["note"], "e\"4\\\n\u0001");
}

TEST_F(ChartCommand, RefusesWithOneLineAndStatusOne) {
    const std::string good = Write("good.sm", Testing::Chart("120", "0", {"1000"}));
    struct Refusal {
        std::string chart;
        std::optional<std::string> holder;
        const char* why;
    };
    const std::vector<Refusal> cases = {
        {Write("zero.sm", Testing::Chart("0", "0", {"1000"})), std::nullopt, "tempo must be a positive"},
        {Write("lf.sm", "#OFFSET:0;\n#BPMS:0=120;\n"), std::nullopt, "no tempo line"},
        {(dir / "missing.sm").string(), std::nullopt, "cannot be opened: No such file"},
        {good, (dir / "missing.json").string(), "cannot be opened: No such file"},
        // Too large to be a chart: refused before it is read; a device that never ends and a
        // folder are not regular files and are not read at all.
        {Write("huge.sm", std::string(Notes::SMParseMain::k_maxChartBytes + 1, '0')), std::nullopt,
         "bytes, more than the 4194304 bytes a chart may have"},
        {"/dev/zero", std::nullopt, "is a device, not a regular file"},
        {good, "/dev/zero", "is a device, not a regular file"},
        {dir.path().string(), std::nullopt, "is a folder, not a regular file"},
        {good, Write("bad.json", R"({"noteRecords": [{"noteSoundType": "harp"}]})"),
         "unknown sound family \"harp\""},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.chart);
        EXPECT_EQ(Run(c.chart, c.holder), 1);
        EXPECT_TRUE(out.str().empty());
        const std::string line = err.str();
        EXPECT_NE(line.find(c.why), std::string::npos) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    }
}

// A first note section that does not match the note-block pattern is passed over, as the format
// reads it (a chart may leave a block out), but the author is told which line to mend.
TEST_F(ChartCommand, NamesTheLineOfANoteBlockItPassesOver) {
    using namespace std::string_literals;
    const std::string header = Testing::ChartHeader("120", "0"); // the rows start on line 11
    struct Case {
        const char* label;
        std::string chart;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"a letter in a row", header + "1000\r\n01x0\r\n;\r\n", "line 12 holds \"x\""},
        {"a NUL", header + "1000\r\n,\r\n10\0"s + "0\r\n;\r\n", "line 13 holds \"\\x00\""},
        {"a byte 0xFF", header + "\xff" + "000\r\n;\r\n", "line 11 holds \"\\xff\""},
        {"no closing semicolon", header + "1000\r\n0100\r\n", "has no closing \";\""},
        {"a semicolon on the row's line", header + "1000\r\n0100;\r\n",
         "\";\" on line 12 do not stand on lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(Run(Write("skipped.sm", c.chart)), 0) << err.str();
        EXPECT_EQ(nlohmann::json::parse(out.str())["notes"].size(), 0u);
        const std::string line = err.str();
        EXPECT_NE(line.find("warning: the note data of the first #NOTES section (line 5) is passed over"),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(c.why), std::string::npos) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    }
    // A well-formed chart says nothing.
    ASSERT_EQ(Run(Write("good.sm", Testing::Chart("120", "0", {"1000"}))), 0);
    EXPECT_TRUE(err.str().empty()) << err.str();
}

} // namespace
} // namespace Corvane::Velomir::App
