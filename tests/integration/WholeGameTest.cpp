// The whole game from a fresh data folder, as the demo plays it: boot, the intro, home, the shop, the
// tutorial it offers, a level flown by the autoplay pilot, its result and on to the next level, with
// a frame of every screen written as it goes.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "VelomirProcess.h"
#include "platform/core/PreferenceStore.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

// The scenes in the order the run entered them, from its "Scene NAME at T s" lines.
std::vector<std::string> scenesOf(const std::string& log) {
    std::vector<std::string> scenes;
    std::regex line(R"(Scene (\S+) at ([0-9.]+) s)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        scenes.push_back((*it)[1]);
    return scenes;
}

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(WholeGame, TheDemoPlaysFromBootThroughTheIntroHomeShopAndTutorialIntoALevelAndOn) {
    Testing::TempDir data;
    std::filesystem::path shots = data / "frames";
    Testing::VelomirRun run =
        Testing::runVelomir("--headless --autoplay --seconds 400 --data-dir " + data.path().string() +
                            " --screenshot-every 10 " + shots.string());
    const std::string& log = run.output;
    ASSERT_EQ(run.status, 0) << log;
    std::vector<std::string> scenes = scenesOf(log);
    // The first visit of the shop offers the tutorial; the demo takes it and comes back to the
    // shop (by night, the second visit) before the first level.
    const std::vector<std::string> expected{"Boot",          "piantou0",  "piantou1", "piantou2",
                                            "piantou_wenzi", "piantou3",  "Home",     "Shop",
                                            "SenLin",        "Shop_rian", "H_Test4"};
    std::vector<std::string> start(scenes.begin(), scenes.begin() + std::min(scenes.size(), expected.size()));
    EXPECT_EQ(start, expected) << log;
    EXPECT_NE(log.find("Result of level 0: completed"), std::string::npos) << log;
    // On from the result, through its buttons: the next level when its song exists and the grade
    // unlocked it, else the same level again.
    ASSERT_NE(log.find("on the result"), std::string::npos) << log;
    ASSERT_GT(scenes.size(), expected.size()) << log;
    EXPECT_EQ(scenes[expected.size()], "SenLin_Night") << log;

    std::string analytics = slurp(data / "analytics.jsonl");
    EXPECT_NE(analytics.find(R"("status":"Complete","progression":"step-11")"), std::string::npos)
        << analytics;
    EXPECT_NE(analytics.find("Level-0"), std::string::npos) << analytics;

    int frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shots))
        frames += entry.path().extension() == ".png";
    EXPECT_EQ(frames, 40);
}

TEST(WholeGame, TheIntroPlaysOnceAndAgainOnlyWhenForced) {
    Testing::TempDir data;
    // A player who has seen the intro.
    Platform::PreferenceStore::open(data / "prefs.db")->setInt("hasPlayedIntro", 1);
    std::string arguments = "--headless --seconds 6 --data-dir " + data.path().string();
    Testing::VelomirRun seen = Testing::runVelomir(arguments);
    ASSERT_EQ(seen.status, 0) << seen.output;
    EXPECT_EQ(scenesOf(seen.output), (std::vector<std::string>{"Boot", "Home"})) << seen.output;
    Testing::VelomirRun forced = Testing::runVelomir(arguments + " --force-intro");
    ASSERT_EQ(forced.status, 0) << forced.output;
    EXPECT_EQ(scenesOf(forced.output), (std::vector<std::string>{"Boot", "piantou0"})) << forced.output;
}

TEST(WholeGame, InTheShopTheDemoBuysTheCheapestAeroplaneItCanAffordAndFliesIt) {
    Testing::TempDir data;
    {
        auto prefs = Platform::PreferenceStore::open(data / "prefs.db");
        prefs->setInt("hasPlayedIntro", 1);
        prefs->setInt("coins", 1500);
    }
    Testing::VelomirRun run =
        Testing::runVelomir("--headless --autoplay --seconds 25 --data-dir " + data.path().string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Demo: buying aeroplane 1"), std::string::npos) << run.output;
    auto prefs = Platform::PreferenceStore::open(data / "prefs.db");
    EXPECT_EQ(prefs->getInt("flight1"), 1);
    EXPECT_EQ(prefs->getInt("flightSelect"), 1);
    EXPECT_EQ(prefs->getInt("coins"), 500);
    EXPECT_NE(run.output.find("Scene H_Test4"), std::string::npos) << "and then it flies" << run.output;
}

// A level the demo cannot start (its chart rejected, from a content folder laid over the game's own)
// is refused once: back in the shop the demo ends, failing, instead of asking for it again.
TEST(WholeGame, ALevelTheDemoCannotStartIsRefusedOnceAndEndsTheDemoInTheShop) {
    Testing::TempDir data, content;
    Platform::PreferenceStore::open(data / "prefs.db")->setInt("hasPlayedIntro", 1);
    std::filesystem::create_directories(content / "charts");
    std::ofstream(content / "charts/song0.sm", std::ios::binary)
        << "#OFFSET:0;\r\n#BPMS:0=1e-45;\r\n#NOTES:\r\n2000\r\n,\r\n3000\r\n;\r\n";
    // Bounded, so that a demo retrying for ever still ends the test.
    Testing::VelomirRun run =
        Testing::runVelomir("--headless --autoplay --seconds 300 --content " + content.path().string() +
                            " --data-dir " + data.path().string());
    const std::string& log = run.output;
    EXPECT_EQ(run.status, 1) << log;
    std::size_t refusals = 0;
    for (std::size_t at = log.find("the level is not started"); at != std::string::npos;
         at = log.find("the level is not started", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 1u) << log;
    EXPECT_NE(log.find("velomir: level 0 cannot be started"), std::string::npos) << log;
    std::vector<std::string> scenes = scenesOf(log);
    ASSERT_GE(scenes.size(), 2u) << log;
    EXPECT_EQ(scenes[scenes.size() - 2], "H_Test4") << log;
    EXPECT_EQ(scenes.back().rfind("Shop", 0), 0u) << "back in the shop: " << log;
}

} // namespace
} // namespace Corvane::Velomir
