#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "content/LevelKit.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Testing {
using namespace Content;

namespace {
// A straight, rising route along +z: a sample every 10 m, `count` of them.
std::vector<glm::vec3> StraightRoute(int count) {
    std::vector<glm::vec3> points;
    for (int i = 0; i < count; ++i)
        points.push_back({0.0f, 100.0f + static_cast<float>(i), 10.0f * static_cast<float>(i)});
    return points;
}
} // namespace

// The scattered levels measure between samples (a prop beside the route must not slip between
// two), the plain-ground levels to every fourth sample only; each level's scenery stands where its
// own measure puts it, so the two must stay apart.
TEST(LevelKit, TheFineAndTheCoarseRouteDistanceMeasureDifferently) {
    FlightPath path;
    path.points = StraightRoute(43); // 0 to 420 m: the last sample is not a fourth one
    const Kit::PathProximity fine(path.points);
    struct Case {
        glm::vec2 at;
        float fine, coarse;
    };
    const Case cases[] = {
        {{5.0f, 0.0f}, 5.0f, 5.0f},                       // beside a sample both measure
        {{5.0f, 20.0f}, 5.0f, std::sqrt(25.0f + 400.0f)}, // between two fourth samples
        {{0.0f, 420.0f}, 0.0f, 20.0f},                    // on the last sample
        {{-30.0f, -40.0f}, 50.0f, 50.0f},                 // before the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        EXPECT_NEAR(fine.Distance(c.at.x, c.at.y), c.fine, 1e-3f);
        EXPECT_NEAR(Kit::DistanceToSamples(path, c.at.x, c.at.y), c.coarse, 1e-3f);
    }
    // The route's height where it passes nearest, between its samples too.
    float pathY = 0.0f;
    fine.Distance(3.0f, 215.0f, &pathY);
    EXPECT_NEAR(pathY, 121.5f, 1e-3f);
}

// The grounds were shaped with two sums of the same noise: one centred on 0, one in 0..1.
TEST(LevelKit, TheTwoNoiseSumsKeepTheirRanges) {
    float centredLow = 1.0f, centredHigh = -1.0f, unitLow = 1.0f, unitHigh = 0.0f, unitSum = 0.0f;
    int n = 0;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j, ++n) {
            const float x = static_cast<float>(i) * 37.3f - 900.0f,
                        z = static_cast<float>(j) * 41.9f + 250.0f;
            const float centred = Kit::Fbm(x, z, 17u, 5, 1.0f / 300.0f);
            const float unit = Kit::UnitFbm(x / 300.0f, z / 300.0f, 17u, 5);
            centredLow = std::min(centredLow, centred);
            centredHigh = std::max(centredHigh, centred);
            unitLow = std::min(unitLow, unit);
            unitHigh = std::max(unitHigh, unit);
            unitSum += unit;
        }
    EXPECT_LT(centredLow, -0.1f);
    EXPECT_GT(centredHigh, 0.1f);
    EXPECT_GT(centredLow, -1.0f);
    EXPECT_LT(centredHigh, 1.0f);
    EXPECT_GE(unitLow, 0.0f);
    EXPECT_LE(unitHigh, 1.0f);
    EXPECT_NEAR(unitSum / static_cast<float>(n), 0.5f, 0.1f);
}

// A level's props come from its own numbers in a fixed order (a spot's place, scale, yaw and pick,
// then what the level draws itself), so that every run lays the same forest.
TEST(LevelKit, ScatteringDrawsEachSpotsNumbersInOrder) {
    LevelContent level;
    level.path.points = StraightRoute(200);
    const Kit::Layout layout = Kit::LayOut(level, 400.0f, 300.0f);
    ASSERT_GT(layout.tiles.centres.size(), 2u);

    Platform::Random random(99u), expected(99u);
    std::vector<float> distances;
    int kept = 0;
    const auto props = Kit::ScatterOverTiles(
        layout, random,
        [&](float distance) {
            distances.push_back(distance);
            return 3;
        },
        0.5f, 2.0f,
        [&](const Kit::Candidate& c) -> std::optional<Kit::Prop> {
            const std::size_t tile = distances.size() - 1;
            const glm::vec2 centre = layout.tiles.centres[tile];
            EXPECT_FLOAT_EQ(c.x, centre.x + expected.range(-200.0f, 200.0f));
            EXPECT_FLOAT_EQ(c.z, centre.y + expected.range(-200.0f, 200.0f));
            EXPECT_FLOAT_EQ(c.scale, expected.range(0.5f, 2.0f));
            EXPECT_FLOAT_EQ(c.yaw, expected.range(0.0f, 360.0f));
            EXPECT_FLOAT_EQ(c.pick, expected.value());
            // The level's own draw follows the spot's.
            EXPECT_FLOAT_EQ(random.value(), expected.value());
            if (c.pick < 0.5f)
                return std::nullopt;
            ++kept;
            return Kit::Prop{{c.x, 0.0f, c.z}, c.scale, c.yaw, 0};
        });
    ASSERT_EQ(distances.size(), layout.tiles.centres.size());
    for (std::size_t i = 0; i < distances.size(); ++i)
        EXPECT_FLOAT_EQ(distances[i],
                        layout.path.Distance(layout.tiles.centres[i].x, layout.tiles.centres[i].y));
    EXPECT_EQ(static_cast<int>(props.size()), kept);
}

class LevelKitScene : public EngineTest {};

// The plain ground lies under the whole route, in tiles no further out than the margin lets it.
TEST_F(LevelKitScene, ThePlainGroundLiesUnderTheWholeRoute) {
    LevelContent level;
    level.ground.height = [](float x, float z) { return 0.01f * x - 0.02f * z; };
    for (int i = 0; i < 120; ++i) {
        const float t = static_cast<float>(i) * 0.05f;
        level.path.points.push_back({600.0f * std::sin(t), 80.0f, 150.0f * static_cast<float>(i) * 0.1f});
    }
    const float chunk = 300.0f, margin = 450.0f;
    std::vector<Kit::GroundChunk> chunks;
    Kit::BuildPlainGround(
        engine, level, [](const glm::vec3&, const glm::vec3&) { return glm::vec4(1.0f); }, chunk, 4, margin,
        &chunks)
        .finish();
    ASSERT_FALSE(chunks.empty());
    Platform::SceneObject* root = engine.find("Ground");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform().childCount(), chunks.size());
    for (const auto& c : chunks) {
        EXPECT_LE(Kit::DistanceToSamples(level.path, c.centre.x, c.centre.y), margin + chunk * 0.7f);
        EXPECT_EQ(c.object->transform().position(), glm::vec3(c.centre.x, 0.0f, c.centre.y));
    }
    for (const glm::vec3& p : level.path.points) {
        bool under = false;
        for (const auto& c : chunks)
            under |= std::abs(p.x - c.centre.x) <= chunk * 0.5f && std::abs(p.z - c.centre.y) <= chunk * 0.5f;
        EXPECT_TRUE(under) << p.x << ", " << p.z;
    }
}

} // namespace Corvane::Velomir::Testing
