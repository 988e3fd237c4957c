// Scenes built in steps: the coroutine's steps and nested builds, and the engine spreading a
// stepped scene's build over frames at its pace, replacing it, building it whole, and surviving a
// build that throws.
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/SceneBuild.h"
#include "platform/core/WallClock.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::EngineTest;
using Journal = std::vector<std::string>;

struct Noted {
    Journal& journal;
    ~Noted() { journal.push_back("frame freed"); }
};

SceneBuild Nested(Journal& journal, bool fail) {
    journal.push_back("n1");
    co_yield SceneStep{};
    if (fail)
        throw std::runtime_error("no ground");
    journal.push_back("n2");
}

SceneBuild Outer(Journal& journal, bool fail = false) {
    Noted noted{journal};
    journal.push_back("a");
    co_yield SceneStep{};
    co_await Nested(journal, fail);
    journal.push_back("b");
    co_yield SceneStep{};
    journal.push_back("c");
}

SceneBuild Leaf(Journal& journal) {
    journal.push_back("leaf");
    co_return;
}

SceneBuild Middle(Journal& journal) {
    journal.push_back("m1");
    co_await Leaf(journal);
    co_await Leaf(journal);
    journal.push_back("m2");
}

SceneBuild Top(Journal& journal) {
    co_await Middle(journal);
    journal.push_back("top");
    co_yield SceneStep{};
    journal.push_back("end");
}

// Builds that end without a step of their own hand straight back, however deep: the whole chain
// down and up again is one step.
TEST(SceneBuildTest, NestedBuildsWithoutStepsRunWithinOneStep) {
    Journal journal;
    SceneBuild build = Top(journal);
    EXPECT_TRUE(build.step());
    EXPECT_EQ(journal, (Journal{"m1", "leaf", "leaf", "m2", "top"}));
    EXPECT_FALSE(build.step());
    EXPECT_EQ(journal, (Journal{"m1", "leaf", "leaf", "m2", "top", "end"}));
}

// A nested build runs inside its parent's steps: it starts in the step that awaits it, and its end
// goes straight on into the parent. What went wrong inside comes out of the step, the build over.
TEST(SceneBuildTest, StepsRunInOrderThroughNestedBuilds) {
    Journal journal;
    SceneBuild build = Outer(journal);
    EXPECT_TRUE(journal.empty()) << "nothing runs before the first step";
    EXPECT_TRUE(build.step());
    EXPECT_EQ(journal, (Journal{"a"}));
    EXPECT_TRUE(build.step());
    EXPECT_EQ(journal, (Journal{"a", "n1"}));
    EXPECT_TRUE(build.step());
    EXPECT_EQ(journal, (Journal{"a", "n1", "n2", "b"}));
    EXPECT_FALSE(build.step());
    EXPECT_EQ(journal, (Journal{"a", "n1", "n2", "b", "c", "frame freed"}));
    EXPECT_FALSE(build.running());
    EXPECT_FALSE(build.step());

    journal.clear();
    SceneBuild failing = Outer(journal, true);
    failing.step();
    failing.step();
    EXPECT_THROW(failing.step(), std::runtime_error);
    EXPECT_FALSE(failing.running());
    EXPECT_EQ(journal, (Journal{"a", "n1", "frame freed"}));

    // Dropped halfway, inside a nested build: the rest never runs, and its frames are freed.
    journal.clear();
    SceneBuild dropped = Outer(journal);
    dropped.step();
    dropped.step();
    dropped.reset();
    EXPECT_EQ(journal, (Journal{"a", "n1", "frame freed"}));
}

class SteppedSceneTest : public EngineTest {
protected:
    struct Preparer : Subsystem {
        int built = 0;
        void sceneBuilt(Engine&) override { ++built; }
    };
    struct Woken : Component {
        bool* flag;
        explicit Woken(bool* woken) : flag(woken) {}
        void awake() override { *flag = true; }
    };

    // A scene of `steps` steps, each making one object "Piece<i>"; the first piece wakes its
    // component into `firstAwake`.
    void registerPieces(const std::string& name, int steps) {
        engine.registerSteppedScene(
            name, [this, name, steps](Engine& e) { return Pieces(e, name, steps, &firstAwake); });
    }
    static SceneBuild Pieces(Engine& engine, std::string name, int steps, bool* firstAwake) {
        for (int i = 0; i < steps; ++i) {
            SceneObject& piece = engine.createObject(name + std::to_string(i));
            if (i == 0)
                piece.addComponent<Woken>(firstAwake);
            co_yield SceneStep{};
        }
    }
    static SceneBuild SlowPieces(Engine& engine, ManualWallClock& clock) {
        for (int i = 0; i < 6; ++i) {
            engine.createObject("Slow" + std::to_string(i));
            clock.advance(0.004);
            co_yield SceneStep{};
        }
    }
    static SceneBuild Broken(Engine& engine) {
        engine.createObject("Half");
        co_yield SceneStep{};
        throw std::runtime_error("the ground has no height");
    }
    int pieces(const std::string& name, int steps) const {
        int found = 0;
        for (int i = 0; i < steps; ++i)
            found += engine.find(name + std::to_string(i)) != nullptr;
        return found;
    }

    bool firstAwake = false;
};

// At two steps a frame, five steps take three frames from the frame the load is built in; the
// subsystems hear of the scene once, when its last step ran, and the load is done then. What a step
// made is awake at the step's end.
TEST_F(SteppedSceneTest, AStepsPaceSpreadsTheBuildAndTheLoadWaitsForItsEnd) {
    auto& preparer = engine.addSubsystem<Preparer>();
    registerPieces("Piece", 5);
    engine.setSceneBuildPace({2, 0.0});
    auto load = engine.loadSceneAsync("Piece");
    ASSERT_TRUE(load);
    engine.frame();
    EXPECT_EQ(pieces("Piece", 5), 2);
    EXPECT_TRUE(firstAwake);
    EXPECT_TRUE(engine.sceneBuilding());
    EXPECT_FALSE(load->isDone);
    EXPECT_EQ(preparer.built, 0);
    engine.frame();
    EXPECT_EQ(pieces("Piece", 5), 4);
    EXPECT_FALSE(load->isDone);
    engine.frame();
    EXPECT_EQ(pieces("Piece", 5), 5);
    EXPECT_FALSE(engine.sceneBuilding());
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(preparer.built, 1);
    EXPECT_EQ(engine.activeSceneName(), "Piece");
}

// With a time budget, steps run until the frame's share of wall-clock time is spent.
TEST_F(SteppedSceneTest, ATimePaceRunsStepsUntilItsBudgetIsSpent) {
    ManualWallClock clock;
    ScopedWallClock installed(clock);
    engine.registerSteppedScene("Slow", [&clock](Engine& e) { return SlowPieces(e, clock); });
    engine.setSceneBuildPace({0, 0.010});
    auto load = engine.loadSceneAsync("Slow");
    engine.frame();
    EXPECT_EQ(pieces("Slow", 6), 3) << "4, 8, then 12 ms: the third step ends the frame";
    engine.frame();
    EXPECT_EQ(pieces("Slow", 6), 6);
    EXPECT_FALSE(load->isDone) << "the last step yielded: its end comes in the next frame";
    engine.frame();
    EXPECT_TRUE(load->isDone);
}

// No pace (a run that shows no frames) builds a stepped scene in the frame of its load, as does
// loadSceneNow at any pace; a load asked for halfway through a build replaces it, and nothing more
// of the old one runs.
TEST_F(SteppedSceneTest, WithoutAPaceOrNowItIsBuiltWholeAndALaterLoadReplacesIt) {
    registerPieces("Piece", 5);
    registerPieces("Other", 3);
    auto load = engine.loadSceneAsync("Piece");
    engine.frame();
    EXPECT_EQ(pieces("Piece", 5), 5);
    EXPECT_TRUE(load->isDone);

    engine.setSceneBuildPace({1, 0.0});
    ASSERT_TRUE(engine.loadSceneNow("Other"));
    EXPECT_EQ(pieces("Other", 3), 3);
    EXPECT_EQ(pieces("Piece", 5), 0);
    EXPECT_FALSE(engine.sceneBuilding());

    auto first = engine.loadSceneAsync("Piece");
    engine.frame();
    EXPECT_EQ(pieces("Piece", 5), 1);
    auto second = engine.loadSceneAsync("Other");
    engine.frame();
    engine.frame();
    EXPECT_EQ(pieces("Piece", 5), 0);
    EXPECT_EQ(pieces("Other", 3), 2);
    engine.frame();
    EXPECT_EQ(pieces("Other", 3), 3);
    engine.frame();
    EXPECT_TRUE(second->isDone);
    EXPECT_TRUE(first->isDone) << "a replaced load ends with the one that replaced it";
    EXPECT_TRUE(first->replaced);
    EXPECT_FALSE(second->replaced);
    engine.runFrames(5);
    EXPECT_EQ(pieces("Piece", 5), 0);
}

// A replay's load timing: a load ready early is held; told to end, a load still building ends at
// once, every step run and the subsystems told of the scene; left to itself it ends when ready.
TEST_F(SteppedSceneTest, ALoadTimingHoldsAReadyLoadAndEndsABuildingOneAtOnce) {
    auto& preparer = engine.addSubsystem<Preparer>();
    registerPieces("Piece", 5);
    engine.setSceneBuildPace({1, 0.0});
    Engine::LoadEnding ending = Engine::LoadEnding::Hold;
    engine.setLoadTiming([&ending] { return ending; });

    auto building = engine.loadSceneAsync("Piece");
    engine.frame();
    EXPECT_EQ(pieces("Piece", 5), 1);
    ending = Engine::LoadEnding::Now;
    const std::uint64_t ended = engine.loadsEnded();
    engine.frame();
    EXPECT_TRUE(building->isDone);
    EXPECT_EQ(pieces("Piece", 5), 5);
    EXPECT_FALSE(engine.sceneBuilding());
    EXPECT_EQ(preparer.built, 1);
    EXPECT_EQ(engine.loadsEnded(), ended + 1);

    ending = Engine::LoadEnding::Hold;
    engine.setSceneBuildPace({});
    auto held = engine.loadSceneAsync("Piece");
    engine.runFrames(4);
    EXPECT_EQ(pieces("Piece", 5), 5);
    EXPECT_FALSE(held->isDone) << "built and ready, but held";
    ending = Engine::LoadEnding::WhenReady;
    engine.frame();
    EXPECT_TRUE(held->isDone);
    EXPECT_EQ(engine.loadsEnded(), ended + 2);
}

// A build that throws is logged with its scene's name, and its load still ends: nothing waits for
// a build that cannot go on.
TEST_F(SteppedSceneTest, ABuildThatThrowsIsLoggedAndItsLoadEnds) {
    engine.registerSteppedScene("Broken", [](Engine& e) { return Broken(e); });
    engine.setSceneBuildPace({1, 0.0});
    auto load = engine.loadSceneAsync("Broken");
    engine.runFrames(3);
    EXPECT_TRUE(load->isDone);
    EXPECT_NE(engine.find("Half"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Scene 'Broken' failed to build: the ground has no height"));
}

} // namespace
} // namespace Corvane::Velomir::Platform
