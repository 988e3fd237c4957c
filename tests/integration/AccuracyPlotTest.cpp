// The accuracy record of a real flight and its plot: every judged note is recorded once with the
// judgement's outcome, the counts per band agree with the hits and misses the flight reported, the
// result's details view shows the plot in both languages with every text inside its box, and
// `velomir simulate --plot` writes the same plot as a picture.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "integration/VelomirProcess.h"
#include "notes/H_NoteManager.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "scoring/AccuracyPlot.h"
#include "scoring/ScoreSystem.h"
#include "support/EngineTest.h"

#include <stb/stb_image.h>

namespace Corvane::Velomir {
namespace {

using namespace Platform;
using Testing::TempDir;

// Notes due in this span of level 0's song are dodged by the pilot: three misses, and the flight
// still ends well.
constexpr std::pair<float, float> kDodged{40.0f, 42.0f};

// One flight of level 0, from a booted session to its outcome, with tallies taken on the way to
// set against the accuracy record. The folder is declared before the session, so the session is
// destroyed first and the folder it writes to outlives it.
struct Flight {
    TempDir data;
    std::unique_ptr<App::GameSession> game;
    App::LevelOutcome outcome;
    // Raised by the scheduler's report callback that fly() installs, so it counts misses without
    // going through the score system.
    int missReports = 0;
    // The highest number of judged notes seen in any frame of the flight.
    int judged = 0;
    // The size of the chart as play begins, which the record's total has to reach.
    std::size_t chartNotes = 0;

    // Boots the game but starts no level; fly() does that. With no dodge span the pilot is given
    // nothing to miss, and an empty language names none for the session.
    Flight(App::Presentation presentation, std::optional<std::pair<float, float>> dodge,
           const char* language = "", glm::ivec2 screen = {1280, 720}) {
        App::SessionOptions options;
        options.presentation = presentation;
        options.dataDir = data.path().string();
        options.autoplay = true;
        options.missBetween = dodge;
        options.language = language;
        options.frameWidth = screen.x;
        options.frameHeight = screen.y;
        game = std::make_unique<App::GameSession>(options);
        game->Boot();
    }

    // Goes through the global game manager, so it needs a booted game.
    ScoreSystem::ScoreSystem& score() { return *GameManager::instance->m_scoreSystem; }

    // Returns void because the ASSERT macros need it. A fatal failure in here leaves only this
    // function, and the calling test goes on to its own checks.
    void fly() {
        ASSERT_TRUE(game->StartLevel(0));
        GameManager& gm = *GameManager::instance;
        for (int i = 0; i < 600 && gm.state != GameManager::GameState::Playing; ++i)
            game->Frame();
        // Fetched once the wait for play is over, because the notes are counted and the callback
        // is set on this very scheduler before the first of them is judged.
        auto* scheduler = gm.noteManager->getComponent<Notes::H_NoteManager>();
        ASSERT_NE(scheduler, nullptr);
        chartNotes = scheduler->notes.size();
        // The callback keeps a pointer to this Flight, so the object has to stay where it is while
        // the level runs.
        scheduler->onReport = [this](const Notes::H_NoteManager::Report& report) {
            missReports += report.kind == Notes::H_NoteManager::Report::Kind::MissNote;
        };
        // Frame by frame, to watch the judging before the level is cleared away.
        for (int frame = 0; frame < 60 * 600 && !score().ResultShown(); ++frame) {
            game->Frame();
            // Keeps the peak rather than the last value: if the count drops back when the level is
            // cleared, the full figure remains.
            judged = std::max(judged, game->JudgedNotes());
            // A revive offer would hold up the result that the loop waits for, so it is turned
            // down at once.
            if (score().RebornOffered())
                score().m_skipBtn->click();
        }
        outcome = game->Outcome();
        ASSERT_TRUE(outcome.finished);
    }
};

// Flies the level twice, without and with dodged notes, and compares the record with tallies that
// come from other places: the session's judged notes, the chart's size, the scheduler's miss
// reports and the flight's outcome.
TEST(AccuracyRecord, EveryJudgedNoteIsCountedOnceAndTheCountsMatchTheFlight) {
    struct Case {
        const char* name;
        std::optional<std::pair<float, float>> dodge;
    };
    for (const Case& c : {Case{"autoplay", std::nullopt}, Case{"with misses", kDodged}}) {
        SCOPED_TRACE(c.name);
        Flight flight(App::Presentation::None, c.dodge);
        flight.fly();
        const ScoreSystem::AccuracyRecord& record = flight.score().Accuracy();
        // The result's copy of the counts is compared with counts made afresh from the notes, so a
        // result stored too early would show here.
        const ScoreSystem::AccuracyCounts counts = flight.score().LastResult()->accuracy;
        EXPECT_EQ(counts, record.Counts());
        EXPECT_EQ(counts.Total(), flight.judged) << "one entry per judged note";
        EXPECT_EQ(counts.Total(), static_cast<int>(flight.chartNotes)) << "the whole level was flown";
        EXPECT_EQ(counts.Hits(), flight.outcome.hits);
        EXPECT_EQ(counts.miss, flight.missReports);
        EXPECT_EQ(flight.outcome.perfect + flight.outcome.great + flight.outcome.good + flight.outcome.miss,
                  counts.Total());
        // Starts below the first index, so note 0 passes. The comparison is strict, so a note
        // recorded twice fails just like one out of order.
        int previous = -1;
        for (const ScoreSystem::JudgedNote& note : record.Notes()) {
            EXPECT_GT(note.noteIndex, previous) << "in chart order, each note once";
            previous = note.noteIndex;
            if (note.hit)
                EXPECT_LE(note.distance, 18.0f) << "a hit lies within the hit area";
            else
                EXPECT_TRUE(c.dodge && note.time >= c.dodge->first && note.time <= c.dodge->second)
                    << "only dodged notes are missed, not the one at " << note.time;
        }
        // The dodged span must really cost something, or the second case would prove no more than
        // the first; it must also leave the flight a success.
        if (c.dodge) {
            EXPECT_GT(counts.miss, 0);
            EXPECT_TRUE(flight.outcome.success);
        } else {
            EXPECT_EQ(counts.miss, 0);
        }
    }
}

// Draws the frame and checks every text shown on the result screen against its box.
void ExpectTextsFit(Engine& engine, const std::string& where) {
    // Text sizes and boxes are read after the drawing, so that they belong to the state now on
    // screen.
    engine.subsystem<RenderSystem>()->renderNow();
    int checked = 0;
    for (Text* text : engine.findObjectsOfType<Text>()) {
        auto* rect = text->object().getComponent<RectTransform>();
        // Texts with no box, no content or no active object are passed over and do not add to the
        // count.
        if (!rect || text->text().empty() || !text->isActiveAndEnabled())
            continue;
        ++checked;
        const std::string label = where + ": " + text->object().name() + " \"" + text->text() + "\"";
        // One unit of slack absorbs rounding: in a box 200 wide a text of 200.8 passes and one of
        // 201.5 fails.
        EXPECT_LE(text->textSize().x, rect->size().x + 1.0f) << label << " is wider than its box";
        EXPECT_LE(text->textSize().y, rect->size().y + 1.0f) << label << " is taller than its box";
        EXPECT_EQ(text->missingGlyphs(), 0) << label;
    }
    // Guards against an empty pass: if the screen did not open, the loop would find little to
    // check and nothing would fail.
    EXPECT_GT(checked, 10) << where;
}

// Writes a picture only when the environment names a folder for it; an ordinary run saves nothing.
// The folder is not created here.
void KeepPicture(App::GameSession& game, const std::string& name) {
    if (const char* folder = std::getenv("VELOMIR_TEST_PICTURES"))
        game.SaveScreenshot(std::string(folder) + "/" + name + ".png");
}

// Dodges some notes so that the plot has misses to show, then goes from the result to the details
// and back through the buttons' own clicks.
TEST(AccuracyDetails, TheResultOpensThePlotInBothLanguagesAndGoesBack) {
    struct Case {
        const char* language;
        glm::ivec2 screen;
    };
    // The third case repeats Chinese on a wider screen, where the layout has other proportions.
    for (const Case& c : {Case{"en-US", {1280, 720}}, Case{"zh", {1280, 720}}, Case{"zh", {2340, 1080}}}) {
        const char* language = c.language;
        SCOPED_TRACE(std::string(language) + " " + std::to_string(c.screen.x));
        Flight flight(App::Presentation::Offscreen, kDodged, language, c.screen);
        flight.fly();
        Engine& engine = flight.game->engine();
        ScoreSystem::ScoreSystem& score = flight.score();
        // The details button is looked for only after five seconds of the result screen, when the
        // figures are due to stand.
        engine.runFor(5.0);
        ASSERT_TRUE(score.m_accuracyBtn->object().activeInHierarchy()) << "offered with the figures";
        ExpectTextsFit(engine, std::string(language) + " result");
        const std::string picture = std::string(language) + "-" + std::to_string(c.screen.x);
        KeepPicture(*flight.game, "result-" + picture);

        score.m_accuracyBtn->click();
        engine.runFor(0.5);
        ASSERT_TRUE(score.AccuracyShown());
        const ScoreSystem::AccuracyPlot& plot = *score.m_accuracyPlot;
        EXPECT_EQ(plot.Counts(), score.LastResult()->accuracy);
        EXPECT_GE(plot.TimeSpan(), GameManager::instance->LevelSeconds()) << "the whole song is on the axis";
        // The counts stand beside their bands, in the language of the run.
        SceneObject& area = plot.object();
        // The labels are found by name below the plot's own object. The expected words come from
        // the table of the current language, so the same check serves both languages.
        EXPECT_EQ(area.find("Miss")->getComponent<Text>()->text(),
                  Localization::format("accuracyMiss", {std::to_string(plot.Counts().miss)}));
        EXPECT_EQ(area.find("Perfect")->getComponent<Text>()->text(),
                  Localization::format("accuracyPerfect", {std::to_string(plot.Counts().perfect)}));
        ExpectTextsFit(engine, std::string(language) + " details");
        KeepPicture(*flight.game, "accuracy-" + picture);

        score.m_accuracyBackBtn->click();
        engine.runFor(0.2);
        EXPECT_FALSE(score.AccuracyShown());
        EXPECT_TRUE(score.m_retryBtn->object().activeInHierarchy()) << "back on the result";
        // The language belongs to Localization and not to the session, so it is put back by hand
        // before the next case.
        Localization::setLanguage("en-US");
    }
}

// Runs the executable in a process of its own and judges the plot by the file it leaves, counting
// pixels by colour instead of comparing with a stored picture.
TEST(AccuracyDetails, SimulateWritesThePlotAndItsCounts) {
    TempDir data;
    const std::string file = (data / "plot.png").string();
    nlohmann::json result = Testing::simulateVelomir("--level 0 --autoplay --miss-between 40:42 --plot " +
                                                     file + " --data-dir " + (data / "save").string());
    ASSERT_TRUE(result.contains("perfect")) << result.dump();
    // The three hit bands have to add up to the hits; misses are reported apart from them.
    EXPECT_EQ(result["perfect"].get<int>() + result["great"].get<int>() + result["good"].get<int>(),
              result["hits"].get<int>());
    EXPECT_GT(result["miss"].get<int>(), 0);
    int width = 0, height = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, which is why the loop
    // below steps four bytes a pixel.
    unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr) << file;
    // Perfect's green dots and the misses' red crosses are on it, over the dark backdrop.
    int green = 0, red = 0, light = 0;
    for (int i = 0; i < width * height; ++i) {
        // Each test adds 0 or 1. A pixel of (90, 200, 120) counts as green, (220, 60, 60) as red
        // and (230, 230, 230) as light, while a dark one counts nowhere.
        const unsigned char* p = pixels + 4 * i;
        green += p[1] > 180 && p[0] < 130 && p[2] < 150;
        red += p[0] > 200 && p[1] < 110 && p[2] < 110;
        light += p[0] > 180 && p[1] > 180 && p[2] > 180;
    }
    stbi_image_free(pixels);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    // The floors are a number of marks times the pixels expected of each: 190 dots of 20 make
    // 3800, and 3 crosses of 10 make 30.
    EXPECT_GT(green, 190 * 20) << "a dot for every hit";
    EXPECT_GT(red, 3 * 10) << "a cross for every miss";
    EXPECT_GT(light, 500) << "the axes and their labels";
}

} // namespace
} // namespace Corvane::Velomir
