// The song holder: its data file, its chart resource, pairing the chart with the records, and the
// deep child search the pause menu relies on.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ChartText.h"
#include "notes/NoteToKeyBoardMap.h"
#include "notes/NoteUtility.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Notes {
namespace {

using Platform::LogCapture;
using Platform::LogLevel;

// The top-level defaults (knock_light_fast, "c4", 0.5) differ on purpose from what an incomplete
// record gets. The third record names only its note, so the test can tell which set of defaults
// filled its other fields.
const char* const k_holder = R"({
  "name": "song0", "smFileObjResoucesName": "charts/two_difficulties",
  "noteSoundTypePath": {"pitch": "bell", "knock_light_fast": "woodblock"},
  "defType": "knock_light_fast", "defNote": "c4", "defVol": 0.5,
  "noteRecords": [
    {"noteSoundType": "pitch", "note": "e4", "vol": 1.0},
    {"noteSoundType": "knock_light_fast", "note": "x", "vol": 0.25},
    {"note": "g4"}
  ]})";

TEST(NoteToKeyBoardMap, ReadsTheHolderFile) {
    LogCapture capture;
    auto holder = NoteToKeyBoardMap::FromJson(k_holder);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->name, "song0");
    EXPECT_EQ(holder->smFileObjResoucesName, "charts/two_difficulties");
    EXPECT_EQ(holder->noteSoundTypePath.Get(NoteSoundType::pitch), "bell");
    EXPECT_EQ(holder->noteSoundTypePath.Get(NoteSoundType::knock_light_fast), "woodblock");
    EXPECT_FALSE(holder->noteSoundTypePath.Uses(NoteSoundType::Timpani));
    EXPECT_EQ(holder->defType, NoteSoundType::knock_light_fast);
    EXPECT_EQ(holder->defNote, "c4");
    // Exact comparison is fine here because 0.5, like 0.25 and 1.0 below, has an exact binary
    // form.
    EXPECT_EQ(holder->defVol, 0.5f);
    ASSERT_EQ(holder->noteRecords.size(), 3u);
    EXPECT_EQ(holder->noteRecords[1].noteSoundType, NoteSoundType::knock_light_fast);
    EXPECT_EQ(holder->noteRecords[1].note, "x");
    EXPECT_EQ(holder->noteRecords[1].vol, 0.25f);
    // A record's missing fields keep the record defaults.
    EXPECT_EQ(holder->noteRecords[2].noteSoundType, NoteSoundType::pitch);
    // 1.0 is the record's own default; had the holder's defVol been applied, this would read 0.5.
    EXPECT_EQ(holder->noteRecords[2].vol, 1.0f);
    EXPECT_EQ(NoteRecord{}.note, "0");
    // The capture was opened before parsing, so this also proves that a well-formed file logs
    // nothing at all, not even a warning.
    EXPECT_TRUE(capture.lines().empty());

    // The values carry over into a holder on a scene object.
    Platform::Engine engine;
    // The parsed holder is a plain value; passing it to addComponent builds the component from it,
    // so data read without an engine can later live in a scene.
    auto& onObject = engine.createObject("Song0").addComponent<NoteToKeyBoardMap>(*holder);
    EXPECT_EQ(onObject.noteRecords.size(), 3u);
    EXPECT_EQ(&onObject.object(), engine.find("Song0"));
}

// Each case pairs a text with a fragment of the message it must produce. The fragment has to name
// the offending field, with a zero-based index inside arrays, so that whoever edits a song file
// can find the spot.
TEST(NoteToKeyBoardMap, RejectsMalformedHolderFiles) {
    struct Bad {
        const char* json;
        const char* why;
    };
    // The cases run from broken syntax through wrong types to bad values. "Pitch" fails because
    // family names are case-sensitive, and 1e300 is valid JSON but too large for the float that
    // holds a volume.
    const std::vector<Bad> cases = {
        {"{\"name\": \"song0\",", "holder rejected"},
        {"[]", "expected an object"},
        {R"({"name": 3})", "name: expected a string"},
        {R"({"name": "s", "smFileObjResoucesName": null})", "holder \"s\" rejected: smFileObjResoucesName"},
        {R"({"noteSoundTypePath": ["piano"]})", "noteSoundTypePath: expected an object"},
        {R"({"noteSoundTypePath": {"piano": "piano"}})",
         "noteSoundTypePath.piano: unknown sound family \"piano\""},
        {R"({"noteSoundTypePath": {"pitch": 1}})", "noteSoundTypePath.pitch: expected a folder name"},
        {R"({"defType": "Pitch"})", "defType: unknown sound family"},
        {R"({"defVol": "loud"})", "defVol: expected a number"},
        {R"({"noteRecords": {}})", "noteRecords: expected an array"},
        {R"({"noteRecords": [{"note": "c4"}, 5]})", "noteRecords[1]: expected an object"},
        {R"({"noteRecords": [{"noteSoundType": "harp"}]})",
         "noteRecords[0].noteSoundType: unknown sound family"},
        {R"({"noteRecords": [{"noteSoundType": 0}]})",
         "noteRecords[0].noteSoundType: expected a sound family name"},
        {R"({"noteRecords": [{"note": 40}]})", "noteRecords[0].note: expected a string"},
        {R"({"noteRecords": [{"vol": 1e300}]})", "noteRecords[0].vol: number out of range"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh capture for each case keeps a message logged by an earlier one from satisfying
        // this one's check.
        LogCapture capture;
        std::string why;
        EXPECT_FALSE(NoteToKeyBoardMap::FromJson(c.json, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        // The reason goes to two places, the caller's string and the error log, and both must
        // carry the same fragment.
        EXPECT_TRUE(capture.contains(LogLevel::Error, c.why));
    }

    LogCapture capture;
    // A misspelt field name is not fatal: the holder still loads, without those records, and the
    // warning is the only sign of the typo. The call also shows that the error string may be
    // omitted.
    EXPECT_TRUE(NoteToKeyBoardMap::FromJson(R"({"noteRecord": []})"));
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "unknown field \"noteRecord\""));
}

// Resources rooted at the test data (and a scratch folder for charts made on the spot).
class SongPairing : public ::testing::Test {
protected:
    void SetUp() override {
        // The roots are static state shared by the whole process, so they are saved here and put
        // back in TearDown, which GoogleTest runs even when an ASSERT ends the test body early.
        m_savedRoots = Platform::Resources::roots();
        Platform::Resources::setRoots({scratch.path(), Testing::NotesData()});
    }
    void TearDown() override { Platform::Resources::setRoots(m_savedRoots); }

    // Takes the bare name: "hold" becomes charts/hold.sm under the scratch root, which a holder
    // then refers to as "charts/hold". The temporary stream closes at the end of the statement, so
    // the text is on disk before the chart is loaded.
    void WriteChart(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(scratch / "charts");
        std::ofstream(scratch / ("charts/" + name + ".sm"), std::ios::binary) << text;
    }

    // Makes records that differ from their neighbours in family, key and volume, so a shifted
    // pairing shows up. Keys start at index 39, which is "c4"; volumes run 0.5, 0.6, 0.7 and so
    // on.
    static NoteToKeyBoardMap Holder(const std::string& chart, std::size_t records) {
        NoteToKeyBoardMap holder;
        holder.name = "song0";
        holder.smFileObjResoucesName = chart;
        for (std::size_t i = 0; i < records; ++i)
            holder.noteRecords.push_back({i % 2 ? NoteSoundType::knock_heavy_fast : NoteSoundType::pitch,
                                          std::string(NoteUtility::keys[39 + i]),
                                          0.5f + 0.1f * static_cast<float>(i)});
        return holder;
    }

    // As a member, the scratch folder outlives TearDown, so the roots no longer point at it by the
    // time it is destroyed.
    Testing::TempDir scratch;
    LogCapture capture;

private:
    std::vector<std::filesystem::path> m_savedRoots;
};

TEST_F(SongPairing, RecordsTakeTheFirstChartNotesInTimeOrder) {
    // The chart has five notes: taps at 0.1 and 0.6, a 1.5 s hold at 1.1, taps at 2.1 and 3.1.
    NoteToKeyBoardMap holder = Holder("charts/two_difficulties", 3);
    ASSERT_TRUE(holder.smFile());
    std::vector<Note> notes = NoteUtility::NoteToKeyBoardMapToNotes(holder);
    ASSERT_EQ(notes.size(), 3u);
    const float times[] = {0.1f, 0.6f, 1.1f};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(notes[i].time, times[i]);
        EXPECT_EQ(notes[i].note, holder.noteRecords[i].note);
        EXPECT_EQ(notes[i].noteSoundType, holder.noteRecords[i].noteSoundType);
        EXPECT_EQ(notes[i].vol, holder.noteRecords[i].vol);
        // Pairing fills in only the musical data; the object and its note component stay empty
        // until the scheduler places the note.
        EXPECT_FALSE(notes[i].obj);
        EXPECT_FALSE(notes[i].hNote);
    }
    EXPECT_EQ(notes[0].length, 0.0f);
    EXPECT_FLOAT_EQ(notes[2].length, 1.5f);
    // Three records against five chart notes is a normal case: the last two taps are dropped
    // without a warning.
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SongPairing, AHoldKeepsItsLengthAndAChordItsColumnOrder) {
    // In this chart format 1 is a tap, 2 starts a hold and 3 ends it. At 120 beats per minute a
    // four-row measure has one row per beat, 0.5 s each. The hold starts on row 0 and ends on row
    // 5, the second row of the next measure, which gives 5 * 0.5 = 2.5 s.
    WriteChart("hold", Testing::Chart("120", "0",
                                      {"2001", "0000", "0000", "0000", ",", "0000", "3000", "0000", "0000"}));
    std::vector<Note> notes = NoteUtility::NoteToKeyBoardMapToNotes(Holder("charts/hold", 2));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].length, 2.5f); // the hold in column 0 comes first
    EXPECT_EQ(notes[1].length, 0.0f);
    EXPECT_EQ(notes[0].note, "c4");
}

TEST_F(SongPairing, AShortChartPairsWhatItHasAndWarns) {
    // Seven records meet five notes: the first five pair up, the last two records are left out,
    // and unlike surplus chart notes this is logged.
    std::vector<Note> notes = NoteUtility::NoteToKeyBoardMapToNotes(Holder("charts/two_difficulties", 7));
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_FLOAT_EQ(notes[4].time, 3.1f);
    EXPECT_TRUE(
        capture.contains(LogLevel::Warning, "\"charts/two_difficulties\" has 5 notes for 7 note records"));
}

TEST_F(SongPairing, AMissingOrRejectedChartGivesNoNotes) {
    EXPECT_TRUE(NoteUtility::NoteToKeyBoardMapToNotes(Holder("charts/nowhere", 3)).empty());
    EXPECT_TRUE(capture.contains(LogLevel::Error, "chart resource \"charts/nowhere\" is missing"));

    // The hold in column 0 is never closed, which rejects the whole chart rather than just that
    // note. The result is the same empty list as for a missing file, so only the log tells the two
    // apart.
    WriteChart("broken", Testing::Chart("120", "0", {"2000", "0000"}));
    EXPECT_TRUE(NoteUtility::NoteToKeyBoardMapToNotes(Holder("charts/broken", 3)).empty());
    EXPECT_TRUE(capture.contains(LogLevel::Error,
                                 "NoteToKeyBoardMap \"song0\": chart resource \"charts/broken\" "
                                 "rejected: hold in column 0"));
}

// The tree holds two objects of the same name: one three levels down under the first child, one
// two levels down under the second.
TEST(FindDeepChild, PrefersADirectChildThenSearchesDepthFirst) {
    Platform::Engine engine;
    auto& root = engine.createObject("Cameras");
    auto& container = engine.createObject("RealCameraContainer", &root.transform());
    auto& rig = engine.createObject("Rig", &container.transform());
    auto& deepAnchor = engine.createObject("PauseMenuAnchor", &rig.transform());
    auto& side = engine.createObject("Side", &root.transform());
    auto& shallowAnchor = engine.createObject("PauseMenuAnchor", &side.transform());

    // Depth-first through the children in order: the first child's subtree wins over a shallower
    // hit under a later child.
    EXPECT_EQ(NoteUtility::FindDeepChild(root, "PauseMenuAnchor"), &deepAnchor);
    EXPECT_EQ(NoteUtility::FindDeepChild(side, "PauseMenuAnchor"), &shallowAnchor);
    // A name may also be a slash-separated path, resolved from the starting object.
    EXPECT_EQ(NoteUtility::FindDeepChild(root, "RealCameraContainer/Rig"), &rig);
    EXPECT_EQ(NoteUtility::FindDeepChild(root.transform(), "Rig"), &rig.transform());
    EXPECT_EQ(NoteUtility::FindDeepChild(root, "Missing"), nullptr);
    // The search covers descendants only, so an object that bears the name itself is not its own
    // match.
    EXPECT_EQ(NoteUtility::FindDeepChild(deepAnchor, "PauseMenuAnchor"), nullptr);
}

// Inputs the fuzzer and the hostile tests produced stay here; each is read or rejected, never fatal.
TEST(NoteToKeyBoardMap, ReaderSurvivesTheFuzzerFindings) {
    const std::filesystem::path root = Testing::NotesData() / "../../fuzz";
    int replayed = 0;
    for (const char* folder : {"regressions/records", "corpus/records"}) {
        // Checked first because directory_iterator throws on a missing folder; this way a moved
        // corpus gives a plain test failure.
        ASSERT_TRUE(std::filesystem::is_directory(root / folder));
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            SCOPED_TRACE(entry.path().string());
            auto text = Platform::ReadFile(entry.path(), Platform::FileKind::NoteRecords);
            ASSERT_TRUE(text);
            std::string error;
            auto holder = NoteToKeyBoardMap::FromJson(*text, &error);
            // Exactly one of the two must hold: a holder with no error text, or no holder and a
            // reason. Either outcome is accepted for a given file.
            EXPECT_NE(holder.has_value(), !error.empty());
            ++replayed;
        }
    }
    // Guards against passing with nothing tested, since empty folders would skip the loop body
    // entirely.
    EXPECT_GE(replayed, 5);
}

} // namespace
} // namespace Corvane::Velomir::Notes
