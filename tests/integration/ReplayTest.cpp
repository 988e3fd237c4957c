// Replays through the real executable: a flight's journal flown again gives exactly the result of
// the flight it recorded, in both control modes, and changes nothing saved; a damaged or foreign
// journal is refused; the journal folder keeps the last 20 flights and every level's best.
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "integration/VelomirProcess.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "replay/JournalFolder.h"
#include "replay/WatchRequest.h"
#include "scoring/ScoreSystem.h"
#include "shop/H_Book.h"
#include "shop/H_ShopGameSetting.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

namespace fs = std::filesystem;
using Platform::SceneObject;
using Testing::runVelomir;
using Testing::simulateVelomir;
using Testing::Streams;
using Testing::TempDir;

// The result without the fields that differ between a flight and its replay: the time it took, and
// whether it was saved (a replay saves nothing).
nlohmann::json Result(nlohmann::json json) {
    json.erase("wallSeconds");
    json.erase("saved");
    return json;
}

nlohmann::json Replayed(const fs::path& journal) {
    Testing::VelomirRun run = runVelomir("replay " + journal.string() + " --headless", Streams::StdoutOnly);
    EXPECT_EQ(run.status, 0) << run.output;
    auto json = nlohmann::json::parse(run.output, nullptr, false);
    EXPECT_TRUE(json.is_object()) << run.output;
    return json;
}

std::vector<std::uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::size_t Lines(const fs::path& file) {
    std::ifstream in(file);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

TEST(Replays, AFlightFlownAgainFromItsJournalGivesExactlyItsResultInBothControlModes) {
    struct Flight {
        const char* name;
        const char* arguments;
    };
    const Flight flights[] = {
        {"autoplay", "--autoplay"},
        {"revived", "--autoplay --miss-between 20:45 --on-fail revive"},
        {"failed", "--autoplay --miss-between 20:200"},
    };
    for (const char* control : {"gyro", "stick"})
        for (const Flight& flight : flights) {
            SCOPED_TRACE(std::string(flight.name) + ", " + control);
            TempDir data;
            nlohmann::json flown =
                simulateVelomir("--level 0 --seed 5 --control " + std::string(control) + " " +
                                flight.arguments + " --data-dir " + data.path().string());
            // The flights are what they say they are.
            const std::string name = flight.name;
            if (name == "autoplay") {
                EXPECT_TRUE(flown["success"].get<bool>());
            } else if (name == "revived") {
                EXPECT_GT(flown["revives"].get<int>(), 0);
            } else {
                EXPECT_FALSE(flown["success"].get<bool>());
            }
            auto journal = Replay::LastFlight(data.path());
            ASSERT_TRUE(journal);
            const std::size_t events = Lines(data / "analytics.jsonl");
            const auto saved = fs::last_write_time(data / "prefs.db");

            EXPECT_EQ(Result(Replayed(*journal)), Result(flown));
            // Watching wrote nothing: no progress, no analytics, no journal of its own.
            EXPECT_EQ(Lines(data / "analytics.jsonl"), events);
            EXPECT_EQ(fs::last_write_time(data / "prefs.db"), saved);
            EXPECT_EQ(Replay::StoredFlights(data.path()).size(), 1u);
        }
}

TEST(Replays, AJournalCutShortOfAnotherVersionWithAFlippedByteOrForeignIsRefused) {
    TempDir data;
    simulateVelomir("--level 0 --autoplay --miss-between 20:200 --data-dir " + data.path().string());
    auto journal = Replay::LastFlight(data.path());
    ASSERT_TRUE(journal);
    const std::vector<std::uint8_t> good = Bytes(*journal);
    ASSERT_GT(good.size(), 100u);

    struct Damage {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    std::vector<std::uint8_t> version = good;
    version[8] = 2;
    std::vector<std::uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    std::vector<std::uint8_t> foreign = Bytes(fs::path(VELOMIR_SOURCE_ASSETS) / "charts/song0.sm");
    const Damage damages[] = {
        {"cut short", cut, "cut short"},
        {"wrong version", version, "version 2"},
        {"flipped byte", flipped, "checksum does not match"},
        {"foreign", foreign, "not a flight journal"},
        {"empty", {}, "not a flight journal"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const fs::path file = data / "damaged.vjr";
        Write(file, damage.bytes);
        Testing::VelomirRun run = runVelomir("replay " + file.string() + " --headless");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("is refused: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(damage.reason), std::string::npos) << run.output;
        // Nothing was flown: no result line.
        EXPECT_EQ(run.output.find("\"totalScore\""), std::string::npos) << run.output;
    }
}

TEST(Replays, TheFolderKeepsTheLastTwentyFlightsAndEveryBest) {
    TempDir data;
    const std::string dir = " --data-dir " + data.path().string();
    // The first flight sets level 0's best; its journal is kept beside the flight's own.
    nlohmann::json best = simulateVelomir("--level 0 --autoplay" + dir);
    ASSERT_TRUE(best["success"].get<bool>());
    ASSERT_TRUE(fs::exists(Replay::BestFile(data.path(), 0)));
    // A worse flight of the level leaves the best's journal as it was.
    const std::vector<std::uint8_t> bestBytes = Bytes(Replay::BestFile(data.path(), 0));
    simulateVelomir("--level 0 --autoplay --miss-between 30:40" + dir);
    EXPECT_EQ(Bytes(Replay::BestFile(data.path(), 0)), bestBytes);

    // Nineteen more flights stored (a real journal under their numbers), then one more flown: the
    // oldest two give way, the best stays.
    const auto stored = Replay::StoredFlights(data.path());
    ASSERT_EQ(stored.size(), 2u);
    for (int n = 3; n <= 21; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "flight-%06d-level0.vjr", n);
        fs::copy_file(stored.back().file, Replay::JournalFolder(data.path()) / name);
    }
    simulateVelomir("--level 1" + dir);
    const auto kept = Replay::StoredFlights(data.path());
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_EQ(kept.front().number, 3);
    EXPECT_EQ(kept.back().number, 22);
    EXPECT_EQ(kept.back().level, 1);
    EXPECT_EQ(Result(Replayed(Replay::BestFile(data.path(), 0))), Result(best));
}

// Everything the data folder holds that watching must leave alone.
struct Saved {
    Platform::PreferenceValues preferences;
    std::size_t analytics = 0;
    std::size_t flights = 0;
    std::vector<std::uint8_t> best;
    bool operator==(const Saved&) const = default;
};

Saved SavedIn(const fs::path& data) {
    Saved saved;
    saved.preferences = Platform::PreferenceStore::open(data / "prefs.db")->values();
    saved.analytics = Lines(data / "analytics.jsonl");
    saved.flights = Replay::StoredFlights(data).size();
    saved.best = Bytes(Replay::BestFile(data, 0));
    return saved;
}

template <class F> bool RunUntil(App::GameSession& game, F condition, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0) && !condition(); ++frame)
        game.Frame();
    return condition();
}

TEST(Replays, WatchingFromTheResultPlaysTheFlightApartFromTheProgressAndTheBookOffersItsJournals) {
    TempDir data;
    const char* pictures = std::getenv("VELOMIR_TEST_PICTURES");
    App::SessionOptions options;
    options.presentation = pictures ? App::Presentation::Offscreen : App::Presentation::None;
    options.dataDir = data.path().string();
    options.language = "en-US";
    Replay::WatchRequest request;
    {
        options.autoplay = true;
        App::GameSession game(options);
        game.Boot();
        ASSERT_TRUE(game.StartLevel(0));
        ASSERT_TRUE(game.RunLevel(600.0).success);
        // The result's row is up with its watch button; pressing it asks for this flight.
        SceneObject* watch = GameManager::instance->m_scoreSystem->m_btns->find("WatchReplay");
        ASSERT_TRUE(watch && watch->activeInHierarchy());
        watch->getComponent<Platform::Button>()->click();
        ASSERT_TRUE(Replay::WatchRequested());
        request = *Replay::TakeWatchRequest();
        EXPECT_EQ(request.kind, Replay::WatchRequest::Kind::LastFlight);
        EXPECT_EQ(request.level, 0);
    }
    // The journal was written as the game ended.
    ASSERT_EQ(Replay::StoredFlights(data.path()).size(), 1u);
    const Saved before = SavedIn(data.path());
    ASSERT_GT(before.analytics, 0u);
    ASSERT_FALSE(before.best.empty());
    EXPECT_TRUE(App::WatchReplay(request, App::Options{}, App::Presentation::None, data.path()));
    EXPECT_TRUE(SavedIn(data.path()) == before)
        << "watching changed the saved progress, the record or the journals";

    // Back in the shop the book's page of level 0 offers its best and its last flight.
    options.autoplay = false;
    for (const char* language : {"en-US", "zh"}) {
        SCOPED_TRACE(language);
        options.language = language;
        App::GameSession game(options);
        game.Boot();
        game.OpenShop();
        ASSERT_TRUE(RunUntil(
            game, [] { return GameManager::instance->state == GameManager::GameState::InShop; }, 10.0));
        Platform::Engine& engine = game.engine();
        SceneObject* best = engine.find("ShopRoom/WorldButtons/WatchBest");
        SceneObject* last = engine.find("ShopRoom/WorldButtons/WatchLast");
        auto* book = engine.find("ShopRoom/Desk/LevelBookPlace/Book")->getComponent<H_Book>();
        ASSERT_TRUE(best && last && book);
        game.Frame();
        ASSERT_EQ(book->choosenPage, 0);
        EXPECT_TRUE(best->activeInHierarchy());
        EXPECT_TRUE(last->activeInHierarchy());
        if (pictures)
            game.SaveScreenshot(std::string(pictures) + "/replay_book_" + language + ".png");
        // The next level has nothing to watch.
        book->NextPage();
        ASSERT_TRUE(RunUntil(
            game, [&] { return book->gameSetting->choosenLevel == 1; }, 5.0));
        game.Frame();
        EXPECT_FALSE(best->activeInHierarchy());
        EXPECT_FALSE(last->activeInHierarchy());
    }
    Platform::Localization::setLanguage("en-US");
}

// A revive's video is owed to the next result, whatever is watched before it: the game rebuilt
// around the watching still owes it.
TEST(Replays, AReviveOwedBeforeWatchingIsStillOwedAtTheNextResult) {
    TempDir data;
    App::SessionOptions options;
    options.presentation = App::Presentation::None;
    options.dataDir = data.path().string();
    options.autoplay = true;
    // The owed video closes before its reward: a result that shows it earns nothing.
    options.ads = "close-early";
    options.missBetween = std::make_pair(16.0f, 24.0f);
    auto game = std::make_unique<App::GameSession>(options);
    game->Boot();
    ASSERT_TRUE(game->StartLevel(0));
    GameManager* gm = GameManager::instance;
    ScoreSystem::ScoreSystem* score = gm->m_scoreSystem.get();
    ASSERT_TRUE(RunUntil(
        *game, [&] { return score->RebornOffered(); }, 120.0));
    ASSERT_TRUE(score->m_rebornBtn->interactable());
    score->m_rebornBtn->click();
    ASSERT_TRUE(score->NeedPlayAds());
    ASSERT_TRUE(RunUntil(
        *game, [&] { return !score->object().activeSelf(); }, 5.0));
    // Home from the pause menu, then "Last flight" on the desk.
    gm->HandleClick();
    gm->ReturnHome();
    ASSERT_TRUE(RunUntil(
        *game, [&] { return game->engine().activeSceneName() == "Home"; }, 20.0));

    App::SessionOptions next = options;
    next.missBetween.reset();
    App::WatchFromGame(game, {Replay::WatchRequest::Kind::LastFlight, 0}, App::Options{}, next);
    ASSERT_TRUE(game);
    ASSERT_EQ(Replay::StoredFlights(data.path()).size(), 1u) << "the revived flight was there to watch";
    gm = GameManager::instance;
    ASSERT_TRUE(gm && gm->m_scoreSystem);
    EXPECT_TRUE(gm->m_scoreSystem->NeedPlayAds()) << "the debt outlives the game rebuilt for the watching";
    ASSERT_TRUE(RunUntil(
        *game, [&] { return gm->state == GameManager::GameState::InShop; }, 20.0));
    ASSERT_TRUE(game->StartLevel(0));
    App::LevelOutcome outcome = game->RunLevel(600.0);
    ASSERT_TRUE(outcome.success);
    EXPECT_EQ(outcome.nextLevel, "AdAborted") << "the owed video came first and closed before its reward";
    EXPECT_EQ(outcome.crystals, 0);
    EXPECT_FALSE(gm->m_scoreSystem->NeedPlayAds()) << "a shown result ends the debt";
}

// A flight begun owing a revive's video (its player revived, then left that level from the pause
// menu) shows the video before its result; one closed before its reward, or that cannot be shown,
// costs the result its crystals and the next level. The journal keeps the debt, so that the replay
// shows the video too and comes to the same result.
TEST(Replays, AFlightBegunOwingARevivesVideoReplaysToItsResult) {
    for (const char* ads : {"close-early", "error"}) {
        SCOPED_TRACE(ads);
        TempDir data;
        App::SessionOptions options;
        options.presentation = App::Presentation::None;
        options.dataDir = data.path().string();
        options.autoplay = true;
        options.ads = ads;
        nlohmann::json flown;
        {
            App::GameSession game(options);
            game.Boot();
            // Owing, as a game is that came home from a revived level (or took the debt over from one).
            game.Restore({.reviveVideoOwed = true});
            ASSERT_TRUE(game.StartLevel(0));
            App::LevelOutcome outcome = game.RunLevel(600.0);
            ASSERT_TRUE(outcome.success);
            EXPECT_FALSE(GameManager::instance->m_scoreSystem->NeedPlayAds())
                << "the result showed the video";
            flown = nlohmann::json::parse(App::OutcomeJson(0, outcome, game.engine().time().frameCount, 0.0));
        }
        EXPECT_EQ(flown["nextLevel"], "AdAborted");
        EXPECT_EQ(flown["crystals"], 0);
        auto journal = Replay::LastFlight(data.path());
        ASSERT_TRUE(journal);
        EXPECT_EQ(Result(Replayed(*journal)), Result(flown));
    }
}

// A flight whose sound clock wandered (as a sound card's does against the frames) replays on the
// clock it read, not on the replaying game's own: its replay gives exactly the flight's figures,
// and the same journal flown on the mixer's clock (its readings left out) does not.
TEST(Replays, AFlightReplaysOnTheSoundClockItReadNotOnTheReplaysOwn) {
    auto figures = [](const nlohmann::json& json) {
        nlohmann::json out;
        for (const char* key :
             {"success", "hits", "comboMax", "totalScore", "perfect", "great", "good", "miss"})
            out[key] = json[key];
        return out;
    };
    TempDir data;
    App::SessionOptions options;
    options.presentation = App::Presentation::None;
    options.dataDir = data.path().string();
    options.language = "en-US";
    options.autoplay = true;
    // The pilot steers clear of the notes after 20 s, so the flight fails where its clock says.
    options.missBetween = std::pair{20.0f, 200.0f};
    nlohmann::json flown;
    {
        App::GameSession game(options);
        game.Boot();
        auto* audio = game.engine().subsystem<Platform::AudioSystem>();
        ASSERT_TRUE(audio && audio->clockReadingsHook());
        // Late, on time, early by turns, a few frames each, and by far more than a sound card wanders:
        // what the flight's sounds read (and its journal notes) is not what the mixer alone gives,
        // and the pilot's steering (journaled as input) fits only that clock.
        auto journal = audio->clockReadingsHook();
        audio->setClockReadingsHook(
            [journal, frame = 0](std::vector<Platform::ClockReading>& readings) mutable {
                const double lag = (static_cast<double>((frame++ / 4) % 3) - 1.0) * 0.3;
                for (Platform::ClockReading& reading : readings)
                    reading.time = std::max(0.0, reading.time + lag);
                journal(readings);
            });
        ASSERT_TRUE(game.StartLevel(0));
        App::LevelOutcome o = game.RunLevel(600.0);
        ASSERT_TRUE(o.finished);
        flown = figures({{"success", o.success},
                         {"hits", o.hits},
                         {"comboMax", o.comboMax},
                         {"totalScore", o.totalScore},
                         {"perfect", o.perfect},
                         {"great", o.great},
                         {"good", o.good},
                         {"miss", o.miss}});
    }
    auto journal = Replay::LastFlight(data.path());
    ASSERT_TRUE(journal);
    EXPECT_EQ(figures(Replayed(*journal)), flown);

    std::string error;
    auto read = Replay::ReadJournal(*journal, error);
    ASSERT_TRUE(read) << error;
    ASSERT_FALSE(read->readings.empty());
    read->hasReadings = false;
    read->readings.clear();
    for (Replay::JournalFrame& frame : read->frames)
        frame.readingCount = 0;
    const fs::path steady = data / "steady.vjr";
    ASSERT_TRUE(Replay::WriteJournal(steady, *read, error)) << error;
    EXPECT_NE(figures(Replayed(steady)), flown);
}

// Frames a session runs from the level's start until the level is set up (its load ended).
int FramesUntilSetUp(const std::function<void()>& frame) {
    for (int frames = 1; frames < 2000; ++frames) {
        frame();
        if (GameManager::instance && GameManager::instance->state == GameManager::GameState::Playing)
            return frames;
    }
    return -1;
}

// A flight drawn as it was flown builds its scene in steps and puts it on the device before its load
// ends, frames later than a game that draws nothing: the replay, which draws nothing, still ends the
// level's load in the frame the flight's ended in, and flies from there frame for frame. Without
// those marks (older journals) its load ends as soon as its own build is done.
TEST(Replays, AFlightDrawnAsItFlewReplaysUndrawnFromTheFrameItsLoadEnded) {
    TempDir data;
    App::SessionOptions options;
    options.presentation = App::Presentation::Offscreen;
    options.drawEveryFrame = true;
    options.frameWidth = 320;
    options.frameHeight = 180;
    options.dataDir = data.path().string();
    options.language = "en-US";
    options.autoplay = true;
    options.missBetween = std::pair{20.0f, 200.0f};
    int flownSetUp = 0;
    App::LevelOutcome flown;
    {
        App::GameSession game(options);
        game.Boot();
        ASSERT_TRUE(game.StartLevel(0));
        flownSetUp = FramesUntilSetUp([&game] { game.Frame(); });
        flown = game.RunLevel(600.0);
        ASSERT_TRUE(flown.finished);
    }
    auto file = Replay::LastFlight(data.path());
    ASSERT_TRUE(file);
    std::string error;
    auto journal = Replay::ReadJournal(*file, error);
    ASSERT_TRUE(journal) << error;

    auto replaySetUp = [&](const Replay::FlightJournal& flight) {
        App::SessionOptions watch;
        watch.presentation = App::Presentation::None;
        watch.replay = &flight;
        App::GameSession game(watch);
        game.Boot();
        if (!game.BeginReplay())
            return -1;
        return FramesUntilSetUp([&game] { game.StepReplay(); });
    };
    EXPECT_EQ(replaySetUp(*journal), flownSetUp);
    EXPECT_EQ(Result(Replayed(*file))["totalScore"].get<int>(), flown.totalScore);

    int marked = 0;
    for (Replay::JournalFrame& frame : journal->frames)
        marked += std::exchange(frame.loadEnded, false) ? 1 : 0;
    EXPECT_EQ(marked, 1) << "the level's load, after the fade";
    const int early = replaySetUp(*journal);
    EXPECT_GT(early, 0);
    EXPECT_LT(early, flownSetUp) << "drawn, the flight's scene took frames to build and put on the device";
}

} // namespace
} // namespace Corvane::Velomir
