// The chart combiner: pairing a chart with its records, the XML it writes, and the names it refuses.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "ChartText.h"
#include "support/EngineTest.h"

#include "app/AuthorCommand.h"
#include "notes/NoteToKeyBoardMap.h"
#include "notes/tools/H_CombineList.h"

namespace Corvane::Velomir::Notes {
namespace {

using Platform::LogLevel;
namespace fs = std::filesystem;

// A chart of `count` taps at 120 BPM, four rows to a measure: one every 0.5 s from 0.
std::string TapChart(int count) {
    // Rows divide their measure evenly, so the half second between taps holds only while a measure
    // has four rows. A separator follows a full measure unless it is the last, and a short last
    // one is padded: 121 taps leave one row in the 31st measure, which gets three blank ones.
    std::string text = Testing::ChartHeader("120", "0");
    for (int i = 0; i < count; ++i) {
        text += "1000\r\n";
        if (i % 4 == 3 && i + 1 < count)
            text += ",\r\n";
    }
    for (int i = count; i % 4 != 0; ++i)
        text += "0000\r\n";
    return text + ";\r\n";
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A directory is walked in no fixed order, so the names are sorted before they are compared.
// Subfolders are listed but not entered, and a missing folder throws.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CombineList : public Testing::EngineTest {
protected:
    // The combiner with a holder of `records` records on one work object.
    H_CombineList& Make(const std::string& chart, std::vector<NoteRecord> records) {
        // Holder and combiner share one object, and the combiner is given the holder's address, so
        // the holder must stay in place while the combiner is used.
        Platform::SceneObject& work = engine.createObject("CombineList");
        auto& holder = work.addComponent<NoteToKeyBoardMap>();
        holder.noteRecords = std::move(records);
        auto& combiner = work.addComponent<H_CombineList>();
        combiner.smFileTxt = chart;
        combiner.noteToKeyBoardMapComponent = &holder;
        combiner.dataFolder = data.path();
        return combiner;
    }
    static std::vector<NoteRecord> Records(int count) {
        return std::vector<NoteRecord>(static_cast<std::size_t>(count),
                                       NoteRecord{NoteSoundType::pitch, "c4", 1.0f});
    }

    Testing::TempDir data;
};

TEST_F(CombineList, DifferentCountsCombineNothingAndWriteNothing) {
    H_CombineList& combiner = Make(TapChart(121), Records(120));
    EXPECT_FALSE(combiner.Combine());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "数量不等"));
    EXPECT_FALSE(log.contains(LogLevel::Info, "Combine!!"));
    EXPECT_TRUE(combiner.notes.empty());

    // The command stops there too: no file appears in the data folder.
    const fs::path chart = data / "c.sm", records = data / "r.json";
    // The temporary stream closes at the end of its statement, so the file is complete before the
    // command opens it. Binary mode keeps the CR LF ends that the chart parser searches for.
    std::ofstream(chart, std::ios::binary) << TapChart(121);
    std::string json = R"({"noteRecords": [)";
    for (int i = 0; i < 120; ++i)
        json += std::string(i ? "," : "") + R"({"note": "c4"})";
    std::ofstream(records) << json + "]}";
    const fs::path out = data / "out";
    std::ostringstream err;
    EXPECT_EQ(App::RunCombineCommand(chart.string(), records.string(), "song", out.string(), err), 1);
    EXPECT_NE(err.str().find("121 notes"), std::string::npos) << err.str();
    // Listing throws on a missing folder, so this also needs the output folder to exist after the
    // refusal.
    EXPECT_TRUE(Listing(out).empty());
}

TEST_F(CombineList, PairsChartTimesWithRecordSoundsAndWritesThemInOrder) {
    // Records pair with notes by position: the fourth tap, at 3 x 0.5 = 1.5 s, takes the fourth
    // record's sound and name. The records differ from one another, so a swap would show.
    H_CombineList& combiner = Make(TapChart(4), {{NoteSoundType::pitch, "e4", 0.5f},
                                                 {NoteSoundType::knock_light_fast, "0", 1.0f},
                                                 {NoteSoundType::Timpani, "g3", 1.0f},
                                                 {NoteSoundType::pitch_pure_piano, "c4", 0.8f}});
    ASSERT_TRUE(combiner.Combine());
    EXPECT_TRUE(log.contains(LogLevel::Info, "Combine!!"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "4,4"));
    ASSERT_EQ(combiner.notes.size(), 4u);
    EXPECT_FLOAT_EQ(combiner.notes[3].time, 1.5f);
    EXPECT_EQ(combiner.notes[3].note, "c4");
    EXPECT_EQ(combiner.notes[3].noteSoundType, NoteSoundType::pitch_pure_piano);
    EXPECT_FLOAT_EQ(combiner.notes[0].vol, 0.5f);
    EXPECT_EQ(combiner.notes[0].length, 0.0f);

    combiner.PrintNoteTime();
    EXPECT_TRUE(log.contains(LogLevel::Info, "1.5"));

    ASSERT_TRUE(combiner.WriteToXml("song0"));
    const fs::path file = data / "song0.xml";
    EXPECT_TRUE(log.contains(LogLevel::Info, "Combine complete:" + file.string()));
    const std::string xml = ReadText(file);
    // Sound kinds are written as their numbers, so renumbering the enum would change the meaning
    // of exported files. The tag closes right after the note name: the 0.5 volume of the first
    // record is not written.
    const std::string expected[] = {R"(<song>)",
                                    R"(<note time="0" soundType="0" note="e4"/>)",
                                    R"(<note time="0.5" soundType="2" note="0"/>)",
                                    R"(<note time="1" soundType="15" note="g3"/>)",
                                    R"(<note time="1.5" soundType="13" note="c4"/>)",
                                    R"(</song>)"};
    // The search for a part starts where the last one ended, so parts that are present but in the
    // wrong order fail.
    std::size_t at = 0;
    for (const std::string& part : expected) {
        std::size_t found = xml.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " in order in\n" << xml;
        at = found + part.size();
    }
    // Only the finished file is left: no temporary beside it.
    EXPECT_EQ(Listing(data.path()), std::vector<std::string>{"song0.xml"});
}

TEST_F(CombineList, RefusesEmptyExistingAndEscapingNames) {
    H_CombineList& combiner = Make(TapChart(1), Records(1));
    ASSERT_TRUE(combiner.Combine());
    std::ofstream(data / "taken.xml") << "the author's own file";
    fs::create_directories(data / "sub");

    // Separators of either kind, an absolute path and pairs of dots are refused, even in x..y,
    // which would not leave the folder. The name with a NUL is built with its length, since
    // otherwise it would end at nul and lose the case it stands for.
    const std::string names[] = {"",
                                 "taken",
                                 "../outside",
                                 "sub/inner",
                                 "/tmp/velomir-absolute",
                                 "a\\b",
                                 "..",
                                 "x..y",
                                 std::string("nul\0l", 5),
                                 "line\nbreak"};
    for (const std::string& name : names) {
        log.clear();
        EXPECT_FALSE(combiner.WriteToXml(name)) << name;
        // The warning repeats the name as given, so the expected text joins strings; a path join
        // would drop the folder in front of an absolute name.
        EXPECT_TRUE(
            log.contains(LogLevel::Warning, "Wrong path:" + data.path().string() + "/" + name + ".xml"))
            << name;
    }
    EXPECT_EQ(ReadText(data / "taken.xml"), "the author's own file");
    EXPECT_FALSE(fs::exists(data.path().parent_path() / "outside.xml"));
    EXPECT_FALSE(fs::exists("/tmp/velomir-absolute.xml"));
    EXPECT_TRUE(fs::is_empty(data / "sub"));
    EXPECT_EQ(Listing(data.path()), (std::vector<std::string>{"sub", "taken.xml"}));
}

TEST_F(CombineList, AFolderThatCannotBeWrittenIsAnErrorNotASuccess) {
    H_CombineList& combiner = Make(TapChart(1), Records(1));
    ASSERT_TRUE(combiner.Combine());
    // Combine has already filled the notes, so the folder is what makes the write fail here. The
    // writer does not create it, and the failure is logged as an error, where a refused name is a
    // warning.
    combiner.dataFolder = data / "missing";
    EXPECT_FALSE(combiner.WriteToXml("song"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "H_CombineList: cannot create a file in"));
    EXPECT_FALSE(log.contains(LogLevel::Info, "Combine complete:"));
}

TEST_F(CombineList, TheCommandWritesAShippedSongsExport) {
    const fs::path assets = VELOMIR_SOURCE_ASSETS;
    std::ostringstream err;
    ASSERT_EQ(App::RunCombineCommand((assets / "charts/song0.sm").string(),
                                     (assets / "songs/song0.json").string(), "song0", data.path().string(),
                                     err),
              0)
        << err.str();
    const std::string xml = ReadText(data / "song0.xml");
    EXPECT_NE(xml.find(R"(<note time=")"), std::string::npos);
    // A second export under the same name is refused and leaves the first one.
    EXPECT_EQ(App::RunCombineCommand((assets / "charts/song0.sm").string(),
                                     (assets / "songs/song0.json").string(), "song0", data.path().string(),
                                     err),
              1);
    EXPECT_EQ(ReadText(data / "song0.xml"), xml);
}

} // namespace
} // namespace Corvane::Velomir::Notes
