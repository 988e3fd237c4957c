// Scenery that rings must make room for: on the glacier single rings step around the ice spires;
// among the floating islands a long trail that starts beside a rock winds clear of it. The scenery
// is close enough to matter (many rings pass near it), and none of it ends up inside a ring's
// clearance.
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

#include "app/GameSession.h"
#include "content/LevelContent.h"
#include "flow/GameManager.h"
#include "notes/H_LongNote.h"
#include "notes/H_NoteManager.h"
#include "notes/H_NotePool.h"
#include "notes/NotePatternController.h"
#include "platform/physics/PhysicsSystem.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using Testing::TempDir;

struct Counts {
    int checked = 0; // rings, or trails, looked at
    int near = 0;    // of them, with scenery within 20 m (of the ring, or of the trail's head)
    int inside = 0;  // of them, with scenery within the clearance
    int woundIn = 0; // trails that keep to the pattern's inner circle after their head
};

// Distance from a point to the level's route (the polyline through its samples).
float DistanceToRoute(const std::vector<glm::vec3>& route, const glm::vec3& p) {
    float best = 1e30f;
    for (std::size_t i = 1; i < route.size(); ++i) {
        glm::vec3 a = route[i - 1], ab = route[i] - a;
        float t = std::clamp(glm::dot(p - a, ab) / std::max(1e-6f, glm::dot(ab, ab)), 0.0f, 1.0f);
        best = std::min(best, glm::length(p - (a + ab * t)));
    }
    return best;
}

// Flies a level with the pilot, looking once per frame at every shown single ring, or once at each
// long trail as soon as it has a second point.
Counts Fly(int level, bool trails) {
    TempDir data;
    App::SessionOptions options;
    options.presentation = App::Presentation::None;
    options.dataDir = data.path().string();
    options.autoplay = true;
    App::GameSession game(options);
    game.Boot();
    EXPECT_TRUE(game.StartLevel(level));
    auto* physics = game.engine().subsystem<Platform::PhysicsSystem>();
    const auto& route = Content::Level(level).path.points;
    const float clearance = Notes::H_NoteManager::k_sceneryClearance - 0.01f;
    Counts counts;
    std::set<std::pair<const void*, float>> seen;
    for (int frame = 0; frame < 60 * 200 && !game.Outcome().finished; ++frame) {
        game.Frame();
        Platform::SceneObject* manager =
            GameManager::instance ? GameManager::instance->noteManager.get() : nullptr;
        auto* pool = manager ? manager->getComponent<Notes::H_NotePool>() : nullptr;
        auto* scheduler = manager ? manager->getComponent<Notes::H_NoteManager>() : nullptr;
        if (!pool || !scheduler)
            continue;
        if (trails) {
            for (const auto& slot : pool->longNotes) {
                auto* note = slot ? slot->getComponent<Notes::H_LongNote>() : nullptr;
                if (!note || !slot->activeInHierarchy() || !note->ball || !note->ball->activeSelf() ||
                    note->positions.size() < 2 || !seen.insert({note, note->positions[0].x}).second)
                    continue;
                // The trail's object stands where the scheduler tested it; a head that would stand
                // in the rock is moved onto the inner circle, and the rest of the trail follows it.
                const glm::vec3 spot = slot->transform().position();
                ++counts.checked;
                counts.near += physics->checkSphere(spot, 20.0f);
                counts.inside += physics->checkSphere(spot, clearance);
                const float inner = 0.4f * scheduler->notePatternController->MaxRadius();
                counts.woundIn += DistanceToRoute(route, note->positions[1]) < inner + 1.5f;
            }
        } else {
            for (const auto& slot : pool->notes) {
                Platform::SceneObject* ring = slot ? slot->find("Note") : nullptr;
                if (!ring || !ring->activeInHierarchy())
                    continue;
                const glm::vec3 at = ring->transform().position();
                ++counts.checked;
                counts.near += physics->checkSphere(at, 20.0f);
                counts.inside += physics->checkSphere(at, clearance);
            }
        }
    }
    EXPECT_TRUE(game.Outcome().finished);
    EXPECT_EQ(game.Outcome().grade, "SSS");
    return counts;
}

TEST(SceneryAvoidance, GlacierRingsStepAroundTheIceSpires) {
    Counts counts = Fly(5, false);
    EXPECT_GT(counts.checked, 1000);
    EXPECT_GT(counts.near, counts.checked / 50) << "the spires stand within the rings' reach";
    EXPECT_EQ(counts.inside, 0);
}

TEST(SceneryAvoidance, IslandTrailsWindClearOfTheRocks) {
    Counts counts = Fly(6, true);
    EXPECT_GT(counts.checked, 20);
    EXPECT_GT(counts.near, 0) << "the islands stand within the trails' reach";
    EXPECT_GT(counts.woundIn, 0) << "a trail dealt into an island winds in";
    EXPECT_EQ(counts.inside, 0);
}

} // namespace
} // namespace Corvane::Velomir
