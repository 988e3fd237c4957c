// The player's own music through the game: `velomir import` of real recordings (tests/music/data),
// and of held tones, each flown to SSS by the autopilot with `simulate --song`, outside the designers'
// economy (no crystals, no unlocks) but with its best kept under the song's id; a song whose audio has gone
// is refused with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/GameSession.h"
#include "app/ImportCommand.h"
#include "flow/GameManager.h"
#include "flow/ProgressStore.h"
#include "integration/VelomirProcess.h"
#include "music/SongAnalysis.h"
#include "music/SongImport.h"
#include "platform/audio/AudioFile.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

namespace fs = std::filesystem;
using Testing::TempDir;

// The ".." parts are folded as text, without asking the disk: a test data folder of /a/b/c gives
// /a/music/data.
const fs::path kMusic = (fs::path(VELOMIR_TEST_DATA) / ".." / ".." / "music" / "data").lexically_normal();

// Clicks on the beat at 120 a minute and, every 5 s, a tone held for 4 s: long notes as long as the
// chart allows, whose trails must be whole by the time their heads come.
fs::path HeldTones(const fs::path& file) {
    // Thirty seconds of mono sound, 661500 samples, all starting at zero because the loop adds to
    // them.
    constexpr int kRate = 22050;
    std::vector<float> samples(30 * kRate);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // At 120 a minute a beat falls every 60 / 120 = 0.5 s. A click lasts 4 ms, about 88
        // samples, and flips its sign on every sample.
        if (std::fmod(t, 0.5) < 0.004)
            samples[i] += (i % 2 ? 0.5f : -0.5f);
        // Tones start at 3, 8, 13, 18, 23 and 28 s, the last one cut to 2 s by the end of the
        // file. A click over a tone peaks at 0.5 + 0.3 = 0.8, below full scale, so the sum does
        // not clip.
        if (t >= 3.0 && std::fmod(t - 3.0, 5.0) < 4.0)
            samples[i] += 0.3f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 523.25 * t));
    }
    // This has to be EXPECT: a fatal ASSERT returns without a value, which does not compile in a
    // function that returns a path.
    EXPECT_TRUE(Platform::writeAudioFile(file, samples, 1, kRate, Platform::AudioFileFormat::Wav16));
    return file;
}

TEST(ImportedSongTest, EveryImportedSongIsFlownToSSSAndPaysNothing) {
    if (!Music::AnalysisAvailable())
        GTEST_SKIP() << "built without the analysis library";
    TempDir data;
    const std::string files =
        (kMusic / "frontiers.ogg").string() + " " + (kMusic / "machine_wars.ogg").string() + " " +
        (kMusic / "time_to_strike.ogg").string() + " " + HeldTones(data / "held.wav").string();
    // Standard output alone is captured because each of its lines is parsed as JSON below; a log
    // line mixed in would make the parser throw.
    Testing::VelomirRun imported =
        Testing::runVelomir("import " + files + " --difficulty hard --data-dir " + data.path().string(),
                            Testing::Streams::StdoutOnly);
    ASSERT_EQ(imported.status, 0) << imported.output;
    std::istringstream lines(imported.output);
    std::string line;
    int songs = 0;
    while (std::getline(lines, line)) {
        nlohmann::json song = nlohmann::json::parse(line);
        ASSERT_TRUE(song.contains("id")) << line;
        SCOPED_TRACE(song["title"].get<std::string>());
        EXPECT_GT(song["notes"].get<int>(), 10);
        EXPECT_GE(song["seconds"].get<double>(), 24.0);
        ++songs;
        // The flight runs in a process of its own and finds the song by its id in the data folder
        // the import wrote to, so both commands must be given the same one.
        nlohmann::json flight = Testing::simulateVelomir("--song " + song["id"].get<std::string>() +
                                                         " --autoplay --data-dir " + data.path().string());
        EXPECT_EQ(flight["grade"], "SSS");
        EXPECT_EQ(flight["hits"], song["notes"]);
        // A song without long notes could meet this with 0 on both sides, so the held tones must
        // also prove below that they have some.
        EXPECT_EQ(flight["longAddition"], flight["longMaxAddition"]);
        if (song["title"] == "held") {
            // Four of the six tones are enough, which leaves room for the shortened last one.
            EXPECT_GE(song["longNotes"].get<int>(), 4);
        }
        // All four flights share one data folder, so a balance still at 0 after the last shows
        // that none of them paid.
        EXPECT_EQ(flight["crystals"], 0);
        EXPECT_EQ(flight["balance"], 0);
        EXPECT_EQ(flight["nextLevel"], "DontExist");
        EXPECT_EQ(flight["saved"], true);
    }
    // Without this count an import that printed nothing would skip the loop and pass.
    EXPECT_EQ(songs, 4);
}

TEST(ImportedSongTest, ItsBestIsKeptUnderItsIdAndTheLevelsAreUntouched) {
    if (!Music::AnalysisAvailable())
        GTEST_SKIP() << "built without the analysis library";
    TempDir data;
    Music::ImportResult imported =
        Music::ImportSong(kMusic / "frontiers.ogg", Music::Difficulty::Normal, data.path());
    ASSERT_TRUE(imported.song) << imported.refusal;
    App::SessionOptions options;
    options.presentation = App::Presentation::None;
    options.dataDir = data.path().string();
    options.autoplay = true;
    App::GameSession game(options);
    game.Boot();
    std::string why;
    // The order matters: the song is set up on the engine of a booted game, and it has to be in
    // place before the custom level that plays it is started.
    ASSERT_TRUE(App::SetUpImportedSong(game.engine(), imported.song->id, data.path().string(), why)) << why;
    ASSERT_TRUE(game.StartLevel(GameManager::kCustomLevel));
    App::LevelOutcome outcome = game.RunLevel(120.0);
    ASSERT_TRUE(outcome.finished);
    ProgressStore progress = GameManager::instance->Progress();
    auto best = progress.SongBest(imported.song->id);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->totalScore, outcome.totalScore);
    // The autopilot misses nothing, so the hits kept must equal the notes counted at import.
    EXPECT_EQ(best->hits, imported.song->notes);
    for (int level = 0; level < 10; ++level)
        EXPECT_FALSE(progress.Best(level)) << "level " << level << " got the song's best";
    EXPECT_EQ(progress.SelectedLevel(), 0) << "the book would open on a level that is not one";
}

TEST(ImportedSongTest, ASongThatCannotBeFlownIsRefusedWithItsReason) {
    if (!Music::AnalysisAvailable())
        GTEST_SKIP() << "built without the analysis library";
    TempDir data, music;
    // The recording is copied to a folder of the test's own, so that it can be moved away below
    // without touching the shared test data.
    fs::copy_file(kMusic / "time_to_strike.ogg", music / "track.ogg");
    Music::ImportResult imported =
        Music::ImportSong(music / "track.ogg", Music::Difficulty::Easy, data.path());
    ASSERT_TRUE(imported.song) << imported.refusal;
    // The import stays in the data folder while its audio leaves the path it was imported from,
    // which is the state the first case needs.
    fs::rename(music / "track.ogg", music / "moved.ogg");
    struct Case {
        std::string arguments;
        const char* says;
    } cases[] = {
        {"simulate --song " + imported.song->id, "is no longer at"},
        {"simulate --song 0123456789abcdef", "no imported song"},
        {"simulate --song ../../etc", "not a song id"},
        {"simulate --autoplay", "--level or --song"},
    };
    // Each case uses the data folder of the import: the first must get as far as the missing
    // audio, while the second shows that an id of the right form is still refused when nothing was
    // imported under it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Testing::VelomirRun run = Testing::runVelomir(c.arguments + " --data-dir " + data.path().string());
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

} // namespace
} // namespace Corvane::Velomir
