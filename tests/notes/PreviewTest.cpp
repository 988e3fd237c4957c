// The chart preview: SMParseMain placed in a scene plays its song and shows each chart note on its
// label as the note falls due, one note a frame at most.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChartText.h"
#include "notes/SMParseMain.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/Text.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Notes {
namespace {

using namespace Platform;
using Testing::Chart;

// Runs SMParseMain in a small scene and watches its label frame by frame. build() puts a silent
// song and the preview on one object and a Text on another, then hands over the chart text and the
// label before a frame runs. Parsed notes wait in aha, and each leaves it when the clock reaches
// startTime plus its own time, replacing the label's text. The last test needs no scene and checks
// only how that text is formatted.
class PreviewTest : public Testing::EngineTest {
protected:
    SMParseMain* preview = nullptr;
    AudioSource* song = nullptr;
    Text* label = nullptr;

    void SetUp() override { addSubsystems({.audio = AudioSystemOptions{}}); }

    // An empty optional stands for a preview that was given no chart at all.
    void build(std::optional<std::string> chart) {
        SceneObject& object = engine.createObject("SMParse");
        // Eight seconds of silence, longer than the four seconds the timing test runs, so the song
        // cannot end during it.
        song = &object.addComponent<AudioSource>(
            AudioClip::fromSamples("song", 1, 8000, std::vector<float>(8000 * 8, 0.0f)));
        preview = &object.addComponent<SMParseMain>();
        preview->smData = std::move(chart);
        label = &engine.createObject("Label").addComponent<Text>();
        preview->tm = label;
    }
};

TEST_F(PreviewTest, ShowsEachNoteWhenItFallsDueAndAtMostOneAFrame) {
    // 120 beats a minute: a 2 s measure. A tap at 0, a chord of two taps at 2.5, a 1 s hold at 3.0.
    build(Chart("120.000", "0.000",
                {"1000", "0000", "0000", "0000", ",", "0000", "0110", "2000", "0000", ",", "3000", "0000",
                 "0000", "0000"}));
    engine.runFor(1.0);
    EXPECT_EQ(preview->fileTagNameToFunction.at("BPMS"), "0");
    EXPECT_TRUE(song->isPlaying());
    const float startTime = preview->startTime;
    EXPECT_NEAR(startTime, 1.0 / 60.0, 1e-6) << "the clock of the first frame";
    EXPECT_EQ(label->text(), "Pos:0\nType:1\nTime: 0\n Length:0");
    // The chart holds four notes; the tap at 0 has been shown and the other three are not yet due.
    ASSERT_EQ(preview->aha.size(), 3u);

    // Every change of the label, with the clock of its frame.
    struct Change {
        double at;
        std::string text;
    };
    // Comparing texts is enough to catch each note, because no two successive notes here print the
    // same text.
    std::vector<Change> changes;
    while (engine.time().time < 4.0) {
        std::string before = label->text();
        engine.frame();
        if (label->text() != before)
            changes.push_back({engine.time().time, label->text()});
    }
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].text, "Pos:1\nType:1\nTime: 2.5\n Length:0");
    EXPECT_EQ(changes[1].text, "Pos:2\nType:1\nTime: 2.5\n Length:0");
    // Four rows share a 2 s measure, 0.5 s each: the hold opens at 3.0 and its end row falls at
    // 4.0, hence a length of 1.
    EXPECT_EQ(changes[2].text, "Pos:0\nType:2\nTime: 3\n Length:1");
    constexpr double frame = 1.0 / 60.0;
    EXPECT_NEAR(changes[1].at - changes[0].at, frame, 1e-9) << "the chord's second note a frame later";
    // The chord's second note is left out, since the limit of one note a frame makes it a frame
    // late.
    for (auto [change, due] : {std::pair{changes[0], 2.5}, std::pair{changes[2], 3.0}}) {
        EXPECT_GE(change.at, startTime + due) << change.text;
        // One frame earlier the clock was still short of the due time.
        EXPECT_LT(change.at - frame, startTime + due)
            << "shown in the first frame it is due: " << change.text;
    }
    EXPECT_TRUE(preview->aha.empty());
}

TEST_F(PreviewTest, ARejectedOrMissingChartShowsNothingButStillPlays) {
    for (std::optional<std::string> chart :
         {std::optional<std::string>(), std::optional<std::string>("#TITLE:x;\r\n")}) {
        build(chart);
        engine.runFor(0.5);
        EXPECT_TRUE(preview->aha.empty());
        EXPECT_EQ(label->text(), "");
        EXPECT_TRUE(song->isPlaying());
        // Clears the scene for the next round. The fixture's pointers are stale from here until
        // build() sets them again.
        engine.destroyAllObjects();
    }
    EXPECT_TRUE(log.contains(LogLevel::Error, "SMParse"));
}

TEST(PreviewTextTest, WritesValuesInTheirShortestForm) {
    // The arguments are type, time, position and length, an order that differs from the printed
    // one. Whole values print without a decimal point, so 0.0 becomes 0.
    EXPECT_EQ(SMParseMain::PreviewText(SongNote(0, -0.25, 3, 0.0)), "Pos:3\nType:0\nTime: -0.25\n Length:0");
    EXPECT_EQ(SMParseMain::PreviewText(SongNote(1, 2.0 / 3.0, 0, 0.0)),
              "Pos:0\nType:1\nTime: 0.6666666666666666\n Length:0");
}

} // namespace
} // namespace Corvane::Velomir::Notes
