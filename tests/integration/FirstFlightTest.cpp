/*
 * Flies level 0 from start to end and checks what comes out: the figures, the clips played, the
 * state of the controls and the colours of a picture. Some tests start the executable and read its
 * JSON or its screenshot; the others hold a session in this process, because they look at its
 * objects. Those boot the session, start the level and then let RunLevel carry it to its outcome.
 * Each run has a temporary data folder of its own, so no progress passes from one to the next.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "control/GyroController.h"
#include "control/Joystick.h"
#include "control/StickController.h"
#include "flow/GameManager.h"
#include "integration/VelomirProcess.h"
#include "notes/H_NoteManager.h"
#include "notes/NoteToKeyBoardMap.h"
#include "notes/NoteUtility.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Resources.h"
#include "support/EngineTest.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace Corvane::Velomir {
namespace {

using Testing::TempDir;

using Testing::runVelomir;

// Runs one simulation of level 0 and returns its JSON. The folder lives only for this call, so two
// calls with the same arguments start from the same state.
nlohmann::json simulate(const std::string& arguments) {
    TempDir data;
    return Testing::simulateVelomir("--level 0 " + arguments + " --data-dir " + data.path().string());
}

// Two runs with one seed must agree in the whole result, not just in the grade.
TEST(FirstFlight, TheAutoplayPilotFliesLevelZeroToSSSAndRepeatsExactly) {
    nlohmann::json first = simulate("--autoplay --seed 5");
    nlohmann::json second = simulate("--autoplay --seed 5");
    EXPECT_TRUE(first["success"].get<bool>()) << first.dump();
    EXPECT_EQ(first["grade"], "SSS") << first.dump();
    EXPECT_EQ(first["completion"].get<double>(), 100.0);
    EXPECT_EQ(first["longAddition"], first["longMaxAddition"]) << "every trail is built in full and eaten";
    EXPECT_TRUE(first["failedAt"].is_null());
    // The real time a run took differs from run to run, so it is taken out of both results before
    // they are compared.
    first.erase("wallSeconds");
    second.erase("wallSeconds");
    EXPECT_EQ(first, second);
}

// Nobody steers here, so no note is hit and health runs out. Failing later than 15 s shows that
// the protected start held.
TEST(FirstFlight, WithoutAPilotTheLevelFailsAfterTheProtectedStart) {
    nlohmann::json result = simulate("--seed 5");
    EXPECT_FALSE(result["success"].get<bool>()) << result.dump();
    ASSERT_TRUE(result["failedAt"].is_number());
    EXPECT_GT(result["failedAt"].get<double>(), 15.0) << "misses cost nothing in the first 15 s";
    EXPECT_EQ(result["hits"], 0);
}

TEST(FirstFlight, EveryHitPlaysItsNotesClipInChartOrder) {
    TempDir data;
    App::SessionOptions options;
    options.presentation = App::Presentation::None;
    options.dataDir = data.path().string();
    options.autoplay = true;
    App::GameSession game(options);
    game.Boot();
    ASSERT_TRUE(game.StartLevel(0));
    App::LevelOutcome outcome = game.RunLevel(200.0);
    ASSERT_TRUE(outcome.finished);
    // The top grade comes first because the comparison below expects a clip for every record, and
    // a missed note would leave a gap.
    ASSERT_EQ(outcome.grade, "SSS");

    // The clips the records name, in the chart's time order (each hit note and each eaten head).
    auto records = Notes::NoteToKeyBoardMap::FromJson(*Platform::Resources::loadText("songs/song0"));
    ASSERT_TRUE(records);
    std::vector<std::string> expected;
    for (const auto& record : records->noteRecords) {
        std::string path = Notes::NoteUtility::GetAudioPathByInfo(record, records->noteSoundTypePath);
        // Keeps what follows the last slash: "a/piano_x" becomes "piano_x". Without a slash rfind
        // gives npos, and adding 1 wraps to 0, so the whole path is kept.
        expected.push_back(path.substr(path.rfind('/') + 1));
    }
    std::vector<std::string> played;
    // Other sounds are started during a flight too, so only names beginning with piano_ are taken,
    // in the order they were started.
    for (const auto& started : game.engine().subsystem<Platform::AudioSystem>()->startedClips())
        if (started.name.starts_with("piano_"))
            played.push_back(started.name);
    EXPECT_EQ(played, expected);
}

TEST(FirstFlight, InStickModeThePilotDragsTheStick) {
    TempDir data;
    App::SessionOptions options;
    options.presentation = App::Presentation::None;
    options.dataDir = data.path().string();
    options.autoplay = true;
    options.control = "stick";
    App::GameSession game(options);
    game.Boot();
    ASSERT_TRUE(game.StartLevel(0));
    GameManager& gm = *GameManager::instance;
    // Thirty seconds in, the pilot is steering, so the controls can be looked at in use. RunLevel
    // further down carries on the same flight.
    game.engine().runFor(30.0);
    Platform::SceneObject* vehicles = gm.TTObj_InScene->find("Vehicles");
    auto* stick = vehicles->getComponent<InputController::StickController>();
    auto* gyro = vehicles->getComponent<InputController::GyroController>();
    ASSERT_TRUE(stick && stick->m_joystick);
    EXPECT_TRUE(stick->m_joystick->IsDragging()) << "a finger holds the stick";
    EXPECT_FALSE(gyro->IsControlling()) << "tilt plays no part in stick mode";
    App::LevelOutcome outcome = game.RunLevel(200.0);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.grade, "SSS");
    EXPECT_EQ(outcome.longAddition, outcome.longMaxAddition);
}

TEST(FirstFlight, AScreenshotShowsTheSceneTheRingsAndThePlane) {
    TempDir data;
    std::string file = (data.path() / "frame.png").string();
    auto run = runVelomir("--headless --level 0 --autoplay --seconds 30 --data-dir " + data.path().string() +
                          " --screenshot " + file);
    ASSERT_EQ(run.status, 0) << run.output;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    // Sky at the top, ground below, ring purple and the plane's orange somewhere in the middle.
    int sky = 0, grass = 0, ring = 0, plane = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Four bytes a pixel, row after row: the pixel at x 3, y 2 of a picture 1280 wide
            // starts at byte 4 * 2563.
            const unsigned char* p = pixels + 4 * (y * width + x);
            int r = p[0], g = p[1], b = p[2];
            // The colours are told apart by differences between channels as well as by brightness.
            // A pixel of (120, 180, 230) is sky, as 230 exceeds both 180 and 160; (100, 190, 80)
            // is grass.
            sky += b > 180 && b > r + 40 && g > 120;
            grass += g > 150 && g > r + 30 && g > b + 60;
            ring += r > 150 && b > 150 && g < 90;
            plane += r > 170 && g < 110 && b < 90;
        }
    stbi_image_free(pixels);
    // Sky and ground are measured as shares of the picture, so their floors follow its size; at
    // 1280x720 a tenth is 92160 pixels.
    const int total = width * height;
    EXPECT_GT(sky, total / 10);
    EXPECT_GT(grass, total / 10);
    EXPECT_GT(ring, 200) << "rings in view";
    EXPECT_GT(plane, 20) << "the aeroplane in view";
}

} // namespace
} // namespace Corvane::Velomir
