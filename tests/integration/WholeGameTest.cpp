// The whole game from a fresh data folder, as the demo plays it: boot, the intro, home, the shop, a
// level flown by the autoplay pilot, its result and on to the next level, with a frame of every
// screen written as it goes.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/core/PreferenceStore.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

std::string run(const std::string& arguments, int& status) {
    std::string command = std::string(VELOMIR_BINARY) + " " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        output += buffer.data();
    int code = pclose(pipe);
    status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    return output;
}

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

TEST(WholeGame, TheDemoPlaysFromBootThroughTheIntroHomeAndShopIntoALevelAndOn) {
    Testing::TempDir data;
    std::filesystem::path shots = data / "frames";
    int status = -1;
    std::string log = run("--headless --autoplay --seconds 400 --data-dir " + data.path().string() +
                              " --screenshot-every 10 " + shots.string(),
                          status);
    ASSERT_EQ(status, 0) << log;
    std::vector<std::string> scenes = scenesOf(log);
    std::vector<std::string> start(scenes.begin(), scenes.begin() + std::min<std::size_t>(scenes.size(), 9));
    EXPECT_EQ(start, (std::vector<std::string>{"Boot", "piantou0", "piantou1", "piantou2", "piantou_wenzi",
                                               "piantou3", "Home", "Shop", "H_Test4"}))
        << log;
    EXPECT_NE(log.find("Result of level 0: completed"), std::string::npos) << log;
    // On from the result, through its buttons: the next level when its song exists and the grade
    // unlocked it, else the same level again. A result screen without its buttons leaves the demo
    // waiting there.
    if (log.find("on the result") != std::string::npos) {
        bool nextSong =
            std::filesystem::exists(std::filesystem::path(VELOMIR_SOURCE_ASSETS) / "songs/song1.json");
        ASSERT_GE(scenes.size(), 10u) << log;
        EXPECT_EQ(scenes[9], nextSong ? "SenLin_Night" : "H_Test4") << log;
    } else {
        EXPECT_EQ(scenes.size(), 9u) << log;
    }

    std::string analytics = slurp(data / "analytics.jsonl");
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
    int status = -1;
    std::string arguments = "--headless --seconds 6 --data-dir " + data.path().string();
    std::string log = run(arguments, status);
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(scenesOf(log), (std::vector<std::string>{"Boot", "Home"})) << log;
    log = run(arguments + " --force-intro", status);
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(scenesOf(log), (std::vector<std::string>{"Boot", "piantou0"})) << log;
}

} // namespace
} // namespace Corvane::Velomir
