// The levels' content: routes long enough for their level and clear of the ground, songs that fill
// their level and stay within what the note manager's pools and window hold, scenery colliders
// where the note scheduler can meet them, and looks that tell the levels apart.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "content/LevelBuilders.h"
#include "content/LevelContent.h"
#include "flow/H_LevelManager.h"
#include "notes/H_NoteManager.h"
#include "notes/H_NotePool.h"
#include "notes/H_PreFlight.h"
#include "platform/anim/AnimationClip.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Resources.h"
#include "platform/physics/PhysicsSystem.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using Content::Level;

// Seconds of route a level needs beyond its length: the pre-flight marker runs 3 s ahead and the
// fly-past at the end lasts 6 s.
constexpr float kRouteBeyondLength = 9.0f;
// The rings hang up to the control radius (scene index + 26) plus a ring's radius (6 at most) off
// the route; a few metres more keep them off the grass.
float RingReach(int sceneIndex) {
    return static_cast<float>(sceneIndex) + 26.0f + 6.0f + 4.0f;
}

TEST(LevelContent, EveryRouteOutlastsItsLevelAndKeepsClearOfTheGround) {
    const auto catalogue = H_LevelManager::Catalogue();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const Content::LevelContent& level = Level(i);
        ASSERT_TRUE(level.path.clip);
        EXPECT_EQ(level.path.clip->name(), level.animationName);
        EXPECT_GE(level.path.clip->length(), catalogue[i].length + kRouteBeyondLength);
        float lowest = 1e9f, tightestSide = 1e9f;
        const auto& points = level.path.points;
        const float reach = RingReach(i);
        auto groundAt = [&](float x, float z) {
            return std::max(level.ground.height(x, z), level.ground.waterLevel);
        };
        for (std::size_t k = 0; k < points.size(); ++k) {
            const glm::vec3& p = points[k];
            lowest = std::min(lowest, p.y - groundAt(p.x, p.z));
            // Rings off to the side must not sink into a slope or a wall beside the route.
            glm::vec3 along = points[std::min(k + 1, points.size() - 1)] - points[k > 0 ? k - 1 : 0];
            glm::vec2 side = glm::normalize(glm::vec2(along.z, -along.x));
            for (float sign : {-1.0f, 1.0f}) {
                glm::vec2 q = glm::vec2(p.x, p.z) + side * (reach * sign);
                tightestSide = std::min(tightestSide, p.y - groundAt(q.x, q.y));
            }
        }
        EXPECT_GE(lowest, reach) << "the lowest rings would touch the ground";
        EXPECT_GE(tightestSide, 8.0f) << "rings at the side of the circle would sit in the ground";
    }
}

// The most intervals of `spans` (start, end) that overlap at one moment.
int MostAtOnce(std::vector<std::pair<double, double>> spans) {
    std::vector<std::pair<double, int>> edges;
    for (const auto& [from, to] : spans) {
        edges.push_back({from, 1});
        edges.push_back({to, -1});
    }
    // An object freed at the very moment another is taken can serve it: ends first.
    std::sort(edges.begin(), edges.end());
    int now = 0, most = 0;
    for (const auto& edge : edges)
        most = std::max(most, now += edge.second);
    return most;
}

class LevelSongs : public Testing::EngineTest {
protected:
    void SetUp() override {
        // The songs and their records, as the game finds them: without them every song is skipped.
        Platform::Resources::setRoots({VELOMIR_GENERATED_ASSETS, VELOMIR_SOURCE_ASSETS});
        Content::RegisterTemplates(engine);
    }
};

TEST_F(LevelSongs, EachSongFillsItsLevelAndFitsTheNoteManagersPoolsAndWindow) {
    // The note manager as the levels get it, with the songs it is authored with.
    Platform::SceneObject* object = engine.instantiate("NoteManager");
    ASSERT_NE(object, nullptr);
    auto* manager = object->getComponent<Notes::H_NoteManager>();
    auto* pool = object->getComponent<Notes::H_NotePool>();
    ASSERT_TRUE(manager && pool && manager->preFlightComponent);
    const double lead = manager->preFlightComponent->flightTakeOffDelay;
    const double visibleAfter = Notes::H_NoteManager::k_hitDisappearSeconds;
    const auto catalogue = H_LevelManager::Catalogue();
    for (int i = 0; i < 10; ++i) {
        manager->SetSong(catalogue[i].music);
        const auto& clip = manager->songsWeHave[static_cast<std::size_t>(i)];
        if (!clip)
            continue; // a level still without its song (refused at its start, tested elsewhere)
        SCOPED_TRACE("song " + std::to_string(i));
        ASSERT_FALSE(manager->notes.empty());
        EXPECT_EQ(manager->SongProblem(catalogue[i].music), "");
        // The song starts after the lead-in and must end with the level, neither cut off by the
        // level's end nor leaving a silent stretch before it.
        const double songEnd = manager->flyBeforePlayMusic + clip->length();
        EXPECT_LE(songEnd, catalogue[i].length + 0.05);
        EXPECT_GE(songEnd, catalogue[i].length - 1.0);

        // A note object is taken when the pre-flight marker reaches the note and freed a few
        // seconds after its judgement (a long note after its trail); the window's materials go to
        // the single notes placed and not yet judged. A pool that runs dry skips notes.
        std::vector<std::pair<double, double>> singles, longs, shown;
        for (const Notes::Note& note : manager->notes) {
            const double t = note.time;
            if (note.length < 1.0f) {
                singles.push_back({t - lead, t + visibleAfter});
                shown.push_back({t - lead, t});
            } else {
                longs.push_back({t - lead, t + note.length + visibleAfter});
            }
        }
        EXPECT_LE(MostAtOnce(singles), static_cast<int>(pool->notes.size()));
        EXPECT_LE(MostAtOnce(longs), static_cast<int>(pool->longNotes.size()));
        EXPECT_LE(MostAtOnce(shown), manager->maxVisibleNodeNum);
    }
}

TEST(LevelContent, TheLevelsLookApartAtAGlance) {
    // Sky and horizon are what a glance takes in first; no two levels may share them.
    const int levels[] = {0, 1, 2, 3, 4};
    for (int a : levels)
        for (int b : levels) {
            if (b <= a)
                continue;
            const auto& la = Level(a).look;
            const auto& lb = Level(b).look;
            float horizon = glm::length(glm::vec3(la.skyHorizon - lb.skyHorizon));
            float top = glm::length(glm::vec3(la.skyTop - lb.skyTop));
            EXPECT_GT(horizon + top, 0.25f) << "levels " << a << " and " << b;
        }
}

class LevelScenery : public Testing::EngineTest {
protected:
    void SetUp() override { physics = &engine.addSubsystem<Platform::PhysicsSystem>(); }
    Platform::PhysicsSystem* physics = nullptr;

    // Builds a level's scenery as a simulation does (nothing drawn), and counts the route samples
    // whose ring circle has a collider in it.
    int CrowdedSamples(int sceneIndex, float radius) {
        const Content::LevelContent& level = Level(sceneIndex);
        Content::LevelBuilderFor(sceneIndex).build(engine, level, false).finish();
        int crowded = 0;
        for (const glm::vec3& p : level.path.points)
            crowded += physics->checkSphere(p, radius);
        return crowded;
    }
    int Colliders() {
        Platform::SceneObject* root = engine.find("Ground/Colliders");
        return root ? static_cast<int>(root->transform().childCount()) : 0;
    }
};

TEST_F(LevelScenery, LevelZerosTreesGiveTheRingsSomethingToAvoid) {
    // Its scene turns single-note avoidance on: trees near the route reach into the ring circle.
    int crowded = CrowdedSamples(0, RingReach(0));
    EXPECT_GT(Colliders(), 20);
    EXPECT_GT(crowded, 0);
}

TEST_F(LevelScenery, LevelsWithoutAvoidanceKeepTheirSceneryOutOfTheRingCircle) {
    // Levels 1 to 4 place rings without looking: the scenery near the route must stay below them.
    for (int i : {1, 2, 3, 4}) {
        SCOPED_TRACE(i);
        engine.destroyAllObjects();
        engine.frame();
        int crowded = CrowdedSamples(i, 34.0f);
        EXPECT_GT(Colliders(), 0) << "scenery near the route has colliders";
        EXPECT_EQ(crowded, 0);
    }
}

} // namespace
} // namespace Corvane::Velomir
