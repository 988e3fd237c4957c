// Levels 1 to 4 flown through the real executable and in process: the pilot reaches SSS every time
// and repeats itself exactly, nobody at the controls fails once the protected start is over, every
// chart note is judged once (its clip plays in chart order), and the frame at 30 s shows the
// level's own scene with its rings and the plane.
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

#include "app/GameSession.h"
#include "integration/VelomirProcess.h"
#include "notes/NoteToKeyBoardMap.h"
#include "notes/NoteUtility.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Resources.h"
#include "support/EngineTest.h"

#include <stb/stb_image.h>

namespace Corvane::Velomir {
namespace {

using Testing::TempDir;

nlohmann::json simulate(int level, const std::string& arguments) {
    TempDir data;
    return Testing::simulateVelomir("--level " + std::to_string(level) + " " + arguments + " --data-dir " +
                                    data.path().string());
}

class LevelFlight : public ::testing::TestWithParam<int> {};

TEST_P(LevelFlight, ThePilotFliesItToSSSAndRepeatsExactly) {
    nlohmann::json first = simulate(GetParam(), "--autoplay --seed 11");
    nlohmann::json second = simulate(GetParam(), "--autoplay --seed 11");
    EXPECT_TRUE(first["success"].get<bool>()) << first.dump();
    EXPECT_EQ(first["grade"], "SSS") << first.dump();
    EXPECT_EQ(first["completion"].get<double>(), 100.0) << first.dump();
    EXPECT_EQ(first["longAddition"], first["longMaxAddition"]) << first.dump();
    EXPECT_GT(first["longMaxAddition"].get<int>(), 0) << "the song has long notes";
    EXPECT_TRUE(first["failedAt"].is_null());
    first.erase("wallSeconds");
    second.erase("wallSeconds");
    EXPECT_EQ(first, second);
}

TEST_P(LevelFlight, WithoutAPilotItFailsAfterTheProtectedStart) {
    nlohmann::json result = simulate(GetParam(), "--seed 11");
    EXPECT_FALSE(result["success"].get<bool>()) << result.dump();
    ASSERT_TRUE(result["failedAt"].is_number()) << result.dump();
    EXPECT_GT(result["failedAt"].get<double>(), 15.0);
    EXPECT_EQ(result["hits"], 0);
}

TEST_P(LevelFlight, EveryChartNoteIsJudgedOnceAndPlaysItsClip) {
    TempDir data;
    App::SessionOptions options;
    options.presentation = App::Presentation::None;
    options.dataDir = data.path().string();
    options.autoplay = true;
    App::GameSession game(options);
    game.Boot();
    ASSERT_TRUE(game.StartLevel(GetParam()));
    App::LevelOutcome outcome = game.RunLevel(260.0);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.grade, "SSS");

    auto records = Notes::NoteToKeyBoardMap::FromJson(
        *Platform::Resources::loadText("songs/song" + std::to_string(GetParam())));
    ASSERT_TRUE(records);
    std::vector<std::string> expected;
    std::set<std::string> noteClips;
    for (const auto& record : records->noteRecords) {
        std::string path = Notes::NoteUtility::GetAudioPathByInfo(record, records->noteSoundTypePath);
        expected.push_back(path.substr(path.rfind('/') + 1));
        noteClips.insert(expected.back());
    }
    std::set<std::string> families;
    for (const auto& record : records->noteRecords)
        families.insert(std::string(Notes::NoteSoundTypeName(record.noteSoundType)));
    EXPECT_GE(families.size(), 2u) << "melody on one family, accents on another";
    std::vector<std::string> played;
    for (const auto& started : game.engine().subsystem<Platform::AudioSystem>()->startedClips())
        if (noteClips.count(started.name))
            played.push_back(started.name);
    EXPECT_EQ(played, expected);
}

// A pixel test of one class of colour.
using PixelTest = std::function<bool(int r, int g, int b)>;

struct SceneLook {
    int level;
    const char* what;
    PixelTest scene;   // the level's sky or ground
    double sceneShare; // at least this share of the frame
};

// Cyan light-texture rings; purple-and-gold dark-texture rings; the trainer's orange.
bool LightRing(int r, int g, int b) {
    return g > 170 && b > 170 && r < 140;
}
bool DarkRing(int r, int g, int b) {
    return r > 150 && b > 150 && g < 90;
}
// The trainer's orange body, however the level lights it (by day, at dusk, by moonlight).
bool Plane(int r, int g, int b) {
    return r > 90 && r > 2 * g && r > 2 * b;
}

const SceneLook kLooks[] = {
    {1, "night sky and forest", [](int r, int g, int b) { return r + g + b < 150 && b > r + 15; }, 0.5},
    {2, "red rock and dusk sky", [](int r, int g, int b) { return r > g + 40 && r > b + 10; }, 0.5},
    {3, "green forest under the morning haze", [](int r, int g, int b) { return g > r + 20 && g > b + 30; },
     0.3},
    // Rose and lavender cloud tops under a peach and orange sky; the canyon's rock is redder and
    // darker, with less blue in it.
    {4, "sunset clouds and sky",
     [](int r, int g, int b) { return r > g + 25 && r > 110 && (b > g || g > 120); }, 0.5},
};

void PrintTo(const SceneLook& look, std::ostream* os) {
    *os << "level " << look.level << ": " << look.what;
}

class LevelScreenshot : public ::testing::TestWithParam<SceneLook> {};

TEST_P(LevelScreenshot, TheFrameAtThirtySecondsShowsItsSceneRingsAndPlane) {
    const SceneLook& look = GetParam();
    TempDir data;
    std::string file = (data.path() / "frame.png").string();
    auto run = Testing::runVelomir("--headless --level " + std::to_string(look.level) +
                                   " --autoplay --seconds 30 --data-dir " + data.path().string() +
                                   " --screenshot " + file);
    ASSERT_EQ(run.status, 0) << run.output;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    int scene = 0, rings = 0, plane = 0;
    for (int i = 0; i < width * height; ++i) {
        const unsigned char* p = pixels + 4 * i;
        scene += look.scene(p[0], p[1], p[2]);
        rings += LightRing(p[0], p[1], p[2]) || DarkRing(p[0], p[1], p[2]);
        plane += Plane(p[0], p[1], p[2]);
    }
    stbi_image_free(pixels);
    EXPECT_GT(scene, look.sceneShare * width * height) << look.what;
    EXPECT_GT(rings, 200) << "rings in view";
    EXPECT_GT(plane, 12) << "the aeroplane in view";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelFlight, ::testing::Values(1, 2, 3, 4));
INSTANTIATE_TEST_SUITE_P(Levels, LevelScreenshot, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

} // namespace
} // namespace Corvane::Velomir
