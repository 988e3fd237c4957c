/*
 * Steps an engine by hand to check callback order, object lookup, parented transforms, scene
 * loading and references. Recorders append labelled entries to a journal owned by the fixture, so
 * the order of callbacks becomes a plain vector comparison. On active objects awake and enable
 * happen at once, while start, ticks, destruction and asynchronous loads need engine.frame(), so
 * many expectations hold just between two particular calls. Requests for unknown templates and
 * scenes are checked through the fixture's log.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::EngineTest;

// Writes every callback it receives into a shared journal.
class Recorder : public Component {
public:
    // The journal is kept by reference, so several recorders can write to one list and the test
    // can read it after a recorder is gone. The label tells their entries apart.
    explicit Recorder(std::vector<std::string>& journal, std::string label = "c")
        : m_journal(journal), m_label(std::move(label)) {}
    int updates = 0;

protected:
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    // The counter rises on each tick, but an entry is written just when it was 0 before, so later
    // frames do not lengthen the journal.
    void update() override {
        if (updates++ == 0)
            note("update");
    }
    // Update has already raised the counter in the same frame, so 1 means the first tick; on the
    // second it reads 2 and nothing is written.
    void lateUpdate() override {
        if (updates == 1)
            note("late");
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

private:
    void note(const char* what) { m_journal.push_back(m_label + ":" + what); }
    std::vector<std::string>& m_journal;
    std::string m_label;
};

using Journal = std::vector<std::string>;

class LifecycleTest : public EngineTest {
protected:
    Journal journal;
};

TEST_F(LifecycleTest, ComponentOnActiveObjectRunsTheWholeLifecycleInOrder) {
    SceneObject& o = engine.createObject("A");
    auto& r = o.addComponent<Recorder>(journal);
    EXPECT_EQ(journal, (Journal{"c:awake", "c:enable"}))
        << "awake and enable run at once on an active object";
    engine.frame();
    EXPECT_EQ(journal, (Journal{"c:awake", "c:enable", "c:start", "c:update", "c:late"}));
    engine.frame();
    EXPECT_EQ(r.updates, 2);

    // The reference turns false once the component is gone, so the test can ask about it without
    // touching freed memory.
    Ref<Recorder> ref(&r);
    engine.destroy(o);
    EXPECT_TRUE(ref) << "destroy is deferred to the end of the frame";
    EXPECT_EQ(journal.back(), "c:late");
    engine.frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.find("A"), nullptr);
    EXPECT_EQ(Journal(journal.end() - 2, journal.end()), (Journal{"c:disable", "c:destroy"}));
}

TEST_F(LifecycleTest, ComponentOfInactiveObjectWakesOnFirstActivation) {
    SceneObject& o = engine.createObject("A");
    // This has to come before the recorder is added: on an active object addComponent would run
    // awake and enable at once.
    o.setActive(false);
    auto& r = o.addComponent<Recorder>(journal);
    engine.runFrames(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(r.awoken());

    o.setActive(true);
    EXPECT_EQ(journal, (Journal{"c:awake", "c:enable"}));
    engine.frame();
    EXPECT_EQ(journal, (Journal{"c:awake", "c:enable", "c:start", "c:update", "c:late"}));

    // One frame passes while the object is off. It must leave the count at the 1 reached before.
    o.setActive(false);
    engine.frame();
    o.setActive(true);
    EXPECT_EQ(Journal(journal.end() - 2, journal.end()), (Journal{"c:disable", "c:enable"}))
        << "start and awake run only once";
    EXPECT_EQ(r.updates, 1) << "no ticks while inactive";
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotStartedOrTicked) {
    SceneObject& o = engine.createObject("A");
    o.setActive(false);
    auto& r = o.addComponent<Recorder>(journal);
    // Switching off a component that has not woken yet leaves no entry, and the later activation
    // gives awake without enable. Enable and start follow once it is switched on and a frame has
    // run.
    r.setEnabled(false);
    o.setActive(true);
    engine.runFrames(2);
    EXPECT_EQ(journal, (Journal{"c:awake"}));
    r.setEnabled(true);
    engine.frame();
    EXPECT_EQ(journal, (Journal{"c:awake", "c:enable", "c:start", "c:update", "c:late"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesDescendantsAndDestroyTakesChildren) {
    SceneObject& parent = engine.createObject("P");
    SceneObject& child = engine.createObject("C", &parent.transform());
    parent.addComponent<Recorder>(journal, "p");
    child.addComponent<Recorder>(journal, "k");
    // Drops the awake and enable entries of both recorders, so the next comparison holds nothing
    // but the deactivation.
    journal.clear();
    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(journal, (Journal{"k:disable", "p:disable"})) << "children are disabled first";

    journal.clear();
    parent.setActive(true);
    EXPECT_EQ(journal, (Journal{"p:enable", "k:enable"})) << "parents are enabled first";

    Ref<SceneObject> childRef(&child);
    engine.destroy(parent);
    engine.frame();
    EXPECT_FALSE(childRef);
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(LifecycleTest, TemplateComponentsWakeAfterTheWholeTreeIsBuilt) {
    // A template sets its components' fields after adding them; they must see those values in awake.
    struct Configured : Component {
        int value = 0;
        // The starting values -1 and false differ from what the test expects, so an awake that
        // never ran cannot pass. One run inside addComponent would record 0 and no child.
        int seenInAwake = -1;
        bool childPresentInAwake = false;
        void awake() override {
            seenInAwake = value;
            childPresentInAwake = object().find("Child") != nullptr;
        }
    };
    // The builder sets the value after addComponent has returned and creates the child last. For
    // awake to see both, it has to be held back until the builder is done.
    engine.registerTemplate("Thing", [](SceneObject& root) {
        root.addComponent<Configured>().value = 7;
        root.engine().createObject("Child", &root.transform());
    });
    SceneObject* a = engine.instantiate("Thing");
    SceneObject* b = engine.instantiate(ObjectTemplate{"Thing"});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "Thing(Clone)");
    EXPECT_NE(a, b);
    auto* c = a->getComponent<Configured>();
    EXPECT_EQ(c->seenInAwake, 7);
    EXPECT_TRUE(c->childPresentInAwake);

    EXPECT_EQ(engine.instantiate("Nope"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "No object template named 'Nope'"));
}

TEST_F(LifecycleTest, FindByNamePathAndDeepSearch) {
    // The name PauseMenuAnchor occurs twice, below RealCamera and below Other, so the deep
    // searches have two candidates to choose between. Cameras is created before Other, which puts
    // its subtree first.
    SceneObject& flight = engine.createObject("Flight");
    SceneObject& cameras = engine.createObject("Cameras", &flight.transform());
    SceneObject& container = engine.createObject("RealCameraContainer", &cameras.transform());
    SceneObject& real = engine.createObject("RealCamera", &container.transform());
    SceneObject& anchor = engine.createObject("PauseMenuAnchor", &real.transform());
    SceneObject& other = engine.createObject("Other", &flight.transform());
    SceneObject& otherAnchor = engine.createObject("PauseMenuAnchor", &other.transform());

    EXPECT_EQ(flight.find("Cameras/RealCameraContainer"), &container);
    EXPECT_EQ(flight.find("Cameras/Missing"), nullptr);
    EXPECT_EQ(flight.find("RealCameraContainer"), nullptr) << "find looks at direct children only";
    // The engine's path begins with the root's own name, whereas a path given to an object begins
    // with one of its children. The bare name RealCamera is found three levels below the root.
    EXPECT_EQ(engine.find("Flight/Cameras/RealCameraContainer"), &container);
    EXPECT_EQ(engine.find("RealCamera"), &real);
    EXPECT_EQ(real.path(), "Flight/Cameras/RealCameraContainer/RealCamera");

    // Depth-first through the children in order: the first subtree's hit wins.
    EXPECT_EQ(flight.findDeep("PauseMenuAnchor"), &anchor);
    // A direct child or path beats a deeper hit.
    EXPECT_EQ(flight.findDeep("Other/PauseMenuAnchor"), &otherAnchor);
    EXPECT_EQ(flight.findDeep("Nothing"), nullptr);

    other.setActive(false);
    EXPECT_EQ(engine.find("Other"), nullptr) << "the engine's find sees active objects only";
    EXPECT_EQ(flight.find("Other"), &other) << "a transform's find sees inactive children too";
}

TEST_F(LifecycleTest, WorldTransformFollowsParentsAndReparentingKeepsTheWorldPose) {
    SceneObject& parent = engine.createObject("P");
    SceneObject& child = engine.createObject("C", &parent.transform());
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    child.transform().setLocalPosition({0, 0, 1});
    // The child's (0, 0, 1) is scaled by 2 to (0, 0, 2), turned 90 degrees about y to (2, 0, 0)
    // and moved by (10, 0, 0), giving (12, 0, 0).
    glm::vec3 world = child.transform().position();
    EXPECT_NEAR(world.x, 12.0f, 1e-4f);
    EXPECT_NEAR(world.z, 0.0f, 1e-4f);

    // Without a parent, local and world values are the same, so detaching must write the parent's
    // scale of 2 and its 90 degree turn into the child to keep its pose.
    child.transform().setParent(nullptr);
    EXPECT_NEAR(child.transform().position().x, 12.0f, 1e-4f);
    EXPECT_NEAR(child.transform().localScale().x, 2.0f, 1e-4f);
    EXPECT_NEAR(child.transform().eulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(LifecycleTest, ObjectsKeptAcrossLoadsSurviveAnAsynchronousLoad) {
    engine.registerScene("First", [](Engine& e) { e.createObject("SceneThing"); });
    engine.registerScene("Second", [](Engine& e) { e.createObject("NewThing"); });
    ASSERT_TRUE(engine.loadSceneNow("First"));
    SceneObject& kept = engine.createObject("Kept");
    engine.createObject("KeptChild", &kept.transform());
    engine.keepAcrossLoads(kept);
    Ref<SceneObject> sceneThing(engine.find("SceneThing"));
    ASSERT_TRUE(sceneThing);

    // Asked for during a frame, a load completes at the end of the following frame.
    struct Loader : Component {
        // The handle doubles as the flag for having asked: without the check below, the update in
        // the second frame would request another load.
        std::shared_ptr<SceneLoad> load;
        void update() override {
            if (!load)
                load = engine().loadSceneAsync("Second");
        }
    };
    auto& loader = kept.addComponent<Loader>();
    engine.frame();
    ASSERT_TRUE(loader.load);
    auto load = loader.load;
    EXPECT_FALSE(load->isDone) << "a load takes at least one frame";
    EXPECT_TRUE(sceneThing);
    engine.frame();
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(engine.activeSceneName(), "Second");
    EXPECT_FALSE(sceneThing);
    EXPECT_NE(engine.find("Kept/KeptChild"), nullptr);
    EXPECT_NE(engine.find("NewThing"), nullptr);

    EXPECT_EQ(engine.loadSceneAsync("Missing"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Scene 'Missing' couldn't be loaded"));
}

// A subsystem with work left for a new scene holds its load open, one frame at a time, until it is
// ready; the scene itself is built (and its objects there) from the first of those frames.
TEST_F(LifecycleTest, AsynchronousLoadWaitsUntilEverySubsystemHasTheSceneReady) {
    // With framesOfWork at 2, the answers run 1 > 2 no, 2 > 2 no, 3 > 2 yes, so the load finishes
    // in the third frame. The check on built keeps it from reporting ready before the scene
    // exists.
    struct Preparer : Subsystem {
        int built = 0, asked = 0, framesOfWork = 2;
        void sceneBuilt(Engine&) override { ++built; }
        bool sceneReady(Engine&) override {
            ++asked;
            return built > 0 && asked > framesOfWork;
        }
    };
    auto& preparer = engine.addSubsystem<Preparer>();
    engine.registerScene("Next", [](Engine& e) { e.createObject("NextThing"); });
    auto load = engine.loadSceneAsync("Next");
    ASSERT_TRUE(load);
    engine.frame();
    EXPECT_EQ(preparer.built, 1);
    EXPECT_NE(engine.find("NextThing"), nullptr) << "built at once, shown when ready";
    EXPECT_FALSE(load->isDone);
    EXPECT_LT(load->progress, 1.0f);
    engine.frame();
    EXPECT_FALSE(load->isDone);
    engine.frame();
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(load->progress, 1.0f);
    EXPECT_EQ(preparer.built, 1);

    // Nothing left to prepare: done in the frame that built it, as without the subsystem.
    preparer.framesOfWork = 0;
    // Both counters restart so the condition is judged as on a first load: one frame brings built
    // to 1 and asked to 1, and 1 > 0 passes.
    preparer.asked = 0;
    preparer.built = 0;
    auto quick = engine.loadSceneAsync("Next");
    engine.frame();
    EXPECT_TRUE(quick->isDone);
}

TEST_F(LifecycleTest, ReferencesReadEmptyAfterDestroy) {
    SceneObject& o = engine.createObject("A");
    auto& r = o.addComponent<Recorder>(journal);
    Ref<SceneObject> objectRef(&o);
    Ref<Component> componentRef(&r);
    Ref<Recorder> typed(&r);
    // The component alone is destroyed here. Both references to it must read empty, the one
    // through the base type included, while the reference to its object still holds.
    engine.destroy(r);
    engine.frame();
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(typed);
    EXPECT_TRUE(objectRef);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
    engine.destroy(o);
    engine.frame();
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(objectRef.get(), nullptr);
}

} // namespace
} // namespace Corvane::Velomir::Platform
