// Levels 5 to 9 flown end to end through the velomir executable: the pilot flies each to SSS with
// every note hit once and repeats itself exactly; nobody at the controls fails once the protected
// start is over; and the frame at 30 s shows the level's own scene with its rings and the plane.
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

#include "integration/VelomirProcess.h"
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

std::size_t recordCount(int level) {
    std::ifstream in(std::string(VELOMIR_SOURCE_ASSETS) + "/songs/song" + std::to_string(level) + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str()).at("noteRecords").size();
}

// Pixel classes the frames are judged by.
struct Pixel {
    int r, g, b;
};
using Test = bool (*)(const Pixel&);

struct LevelLook {
    int level;
    const char* theme;
    Test ground; // the level's own ground or water
    double groundShare;
    Test sky;
    double skyShare;
    Test ring; // rings take the dark (purple) or light (cyan) note texture
};

bool Purple(const Pixel& p) {
    return p.r > 150 && p.b > 150 && p.g < 90;
}
bool Cyan(const Pixel& p) {
    return p.g > 170 && p.b > 170 && p.r < 110;
}
bool BlueSky(const Pixel& p) {
    return p.b > 170 && p.b > p.r + 40 && p.g > 100;
}
bool Snow(const Pixel& p) {
    return p.r > 170 && p.g > 180 && p.b > 200 && p.b >= p.r;
}
bool Grass(const Pixel& p) {
    return p.g > 110 && p.g > p.r + 30 && p.g > p.b + 30;
}
// A floating island: its grassy cap or the grey-brown rock under it.
bool Island(const Pixel& p) {
    const bool rock = p.r > 50 && p.r < 150 && p.g <= p.r && p.g + 25 >= p.r && p.b <= p.g + 5;
    return rock || Grass(p);
}
bool Sea(const Pixel& p) {
    return p.b > 90 && p.b > p.r + 50 && p.g < p.b && p.g > p.r;
}
bool NightSky(const Pixel& p) {
    return p.r < 60 && p.g < 70 && p.b < 110 && p.b > p.r;
}
bool MoonlitSnow(const Pixel& p) {
    return p.b > 120 && p.b > p.r + 20 && p.r > 60;
}
bool Sand(const Pixel& p) {
    return p.r > 170 && p.g > 110 && p.g < p.r && p.b < p.g - 40;
}
bool WarmSky(const Pixel& p) {
    return p.b > 120 && p.r > 100;
}

void PrintTo(const LevelLook& look, std::ostream* os) {
    *os << "level " << look.level << " (" << look.theme << ")";
}

class LaterLevel : public ::testing::TestWithParam<LevelLook> {};

TEST_P(LaterLevel, ThePilotFliesItToSSSHittingEveryNoteOnceAndRepeatsExactly) {
    const int level = GetParam().level;
    nlohmann::json first = simulate(level, "--autoplay --seed 5");
    nlohmann::json second = simulate(level, "--autoplay --seed 5");
    EXPECT_TRUE(first["success"].get<bool>()) << first.dump();
    EXPECT_EQ(first["grade"], "SSS") << first.dump();
    EXPECT_EQ(first["completion"].get<double>(), 100.0);
    EXPECT_EQ(first["hits"].get<std::size_t>(), recordCount(level))
        << "each chart note judged, and hit, once";
    EXPECT_EQ(first["comboMax"], first["hits"]);
    EXPECT_EQ(first["longAddition"], first["longMaxAddition"]) << "every trail is built in full and eaten";
    first.erase("wallSeconds");
    second.erase("wallSeconds");
    EXPECT_EQ(first, second);
}

TEST_P(LaterLevel, WithoutAPilotItFailsAfterTheProtectedStart) {
    nlohmann::json result = simulate(GetParam().level, "--seed 5");
    EXPECT_FALSE(result["success"].get<bool>()) << result.dump();
    ASSERT_TRUE(result["failedAt"].is_number());
    EXPECT_GT(result["failedAt"].get<double>(), 15.0) << "misses cost nothing in the first 15 s";
    EXPECT_LT(result["hits"].get<int>(), 10);
}

TEST_P(LaterLevel, TheFrameAtThirtySecondsShowsItsSceneRingsAndPlane) {
    const LevelLook& look = GetParam();
    TempDir data;
    std::string file = (data.path() / "frame.png").string();
    auto run = Testing::runVelomir("--headless --level " + std::to_string(look.level) +
                                   " --autoplay --seconds 30 --data-dir " + data.path().string() +
                                   " --screenshot " + file);
    ASSERT_EQ(run.status, 0) << run.output;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    int ground = 0, sky = 0, ring = 0, plane = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* c = pixels + 4 * (y * width + x);
            Pixel p{c[0], c[1], c[2]};
            ground += look.ground(p);
            sky += y < height / 3 && look.sky(p);
            ring += look.ring(p);
            // The trainer's orange-red body.
            plane += p.r > 150 && p.g < 110 && p.b < 90 && p.r > p.g + 60;
        }
    stbi_image_free(pixels);
    const double total = static_cast<double>(width) * height;
    EXPECT_GT(ground / total, look.groundShare) << look.theme;
    EXPECT_GT(sky / (total / 3), look.skyShare) << look.theme << ": its sky in the top third";
    EXPECT_GT(ring, 150) << "rings in view";
    // A trail being eaten glows over much of the body, so only part of it need show.
    EXPECT_GT(plane, 5) << "the aeroplane in view";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LaterLevel,
    ::testing::Values(LevelLook{5, "glacier", &Snow, 0.3, &BlueSky, 0.1, &Purple},
                      LevelLook{6, "floating islands", &Island, 0.03, &BlueSky, 0.2, &Purple},
                      LevelLook{7, "archipelago", &Sea, 0.2, &BlueSky, 0.1, &Purple},
                      LevelLook{8, "Christmas village", &MoonlitSnow, 0.2, &NightSky, 0.3, &Cyan},
                      LevelLook{9, "desert", &Sand, 0.3, &WarmSky, 0.3, &Purple}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

} // namespace
} // namespace Corvane::Velomir
