/*
 * Checks how judged notes are sorted into bands and counted, and how a record is then drawn as a
 * plot over the song's time. The first test needs only a record: Reset makes room, Add takes
 * notes, and Counts and LastTime are read back. The plot test builds an AccuracyPlot in a scene,
 * hands it records with SetRecord, and reads its axis, tick objects and label arguments.
 */
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/ui/LocalizedText.h"
#include "scoring/AccuracyPlot.h"
#include "scoring/AccuracyRecord.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::ScoreSystem {
namespace {

using Platform::LocalizedText;
using Platform::SceneObject;

TEST(AccuracyRecord, HitsFallInTheJudgementsBandsAtTheirBounds) {
    const float unmeasured = std::numeric_limits<float>::infinity();
    struct Case {
        float distance;
        bool hit;
        AccuracyBand band;
    } cases[] = {
        {0.0f, true, AccuracyBand::Perfect}, {14.0f, true, AccuracyBand::Perfect},
        {14.01f, true, AccuracyBand::Great}, {16.0f, true, AccuracyBand::Great},
        {16.5f, true, AccuracyBand::Good},   {18.0f, true, AccuracyBand::Good},
        {3.0f, false, AccuracyBand::Miss},   {unmeasured, false, AccuracyBand::Miss},
    };
    AccuracyRecord record;
    record.Reset(std::size(cases));
    // A moved buffer would show that Add had to allocate while notes were coming in.
    const JudgedNote* storage = record.Notes().data();
    int index = 0;
    for (const Case& c : cases) {
        // The braces evaluate left to right, so the time already sees the raised index: the first
        // note is at 0.5 s and the eighth at 4.0 s, which is the LastTime expected below.
        JudgedNote note{index++, 0.5f * static_cast<float>(index), c.distance, c.hit};
        EXPECT_EQ(AccuracyRecord::BandOf(note), c.band) << c.distance << (c.hit ? " hit" : " missed");
        record.Add(note);
    }
    EXPECT_EQ(record.Notes().data(), storage) << "the room made at set-up takes every note";
    EXPECT_EQ(record.Counts(), (AccuracyCounts{2, 2, 2, 2}));
    EXPECT_FLOAT_EQ(record.LastTime(), 4.0f);
    record.Reset(0);
    EXPECT_EQ(record.Counts().Total(), 0) << "a new level starts empty";
}

class AccuracyPlotTest : public Testing::EngineTest {};

TEST_F(AccuracyPlotTest, TheTimeAxisCoversTheSongAndTheLabelsCarryTheCounts) {
    SceneObject& frame = engine.createObject("Frame");
    AccuracyPlot& plot = AccuracyPlot::Create(frame);
    AccuracyRecord record;
    record.Reset(3);
    record.Add({0, 2.0f, 3.0f, true});
    record.Add({1, 50.0f, 15.0f, true});
    record.Add({2, 90.0f, 30.0f, false});
    plot.SetRecord(record, 133.0f);
    EXPECT_FLOAT_EQ(plot.TimeSpan(), 133.0f);
    // 133 s in steps of 20 s is 6.65 steps, so ticks stand at 0, 20 and so on to 120; the next,
    // 140, would lie past the end.
    EXPECT_FLOAT_EQ(plot.TimeStep(), 20.0f) << "at most eight steps across";
    int ticks = 0;
    for (int i = 0; i < AccuracyPlot::k_MaxTimeTicks; ++i)
        ticks += plot.object().find("Time" + std::to_string(i))->activeSelf();
    EXPECT_EQ(ticks, 7) << "0 to 120 s";
    using Args = std::vector<std::string>;
    EXPECT_EQ(plot.object().find("Great")->getComponent<LocalizedText>()->arguments(), Args{"1"});
    EXPECT_EQ(plot.object().find("Miss")->getComponent<LocalizedText>()->arguments(), Args{"1"});
    EXPECT_FALSE(plot.object().find("Empty")->activeSelf());

    // A flight cut short keeps the song's length on its axis; one that outlasts it stretches it.
    record.Add({3, 140.0f, 1.0f, true});
    plot.SetRecord(record, 133.0f);
    EXPECT_GT(plot.TimeSpan(), 140.0f);
    const Platform::Rect area{{0.0f, 0.0f}, {100.0f, 240.0f}};
    EXPECT_EQ(AccuracyPlot::PointOf(area, 0.0f, AccuracyRecord::k_GoodBound, 100.0f),
              glm::vec2(0.0f, 200.0f));
    // 200 s on a 100 s span would be x = 200, and a distance of 99 would lie past the upper bound,
    // so both coordinates stop at the corner (100, 240).
    EXPECT_EQ(AccuracyPlot::PointOf(area, 200.0f, 99.0f, 100.0f), glm::vec2(100.0f, 240.0f))
        << "kept inside the area";

    plot.SetRecord(AccuracyRecord{});
    EXPECT_TRUE(plot.object().find("Empty")->activeSelf()) << "an empty flight says so";
}

} // namespace
} // namespace Corvane::Velomir::ScoreSystem
