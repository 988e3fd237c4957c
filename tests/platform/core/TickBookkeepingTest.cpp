#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Testing {
using namespace Platform;

namespace {
// Counts its own callbacks.
struct Counter : Component {
    int starts = 0, updates = 0, lateUpdates = 0;
    void start() override { ++starts; }
    void update() override { ++updates; }
    void lateUpdate() override { ++lateUpdates; }
};
// Only reacts to messages: nothing per frame.
struct Quiet : Component {};
// Ticks through a game class in between.
struct Derived : Counter {
    void update() override { Counter::update(); }
};
} // namespace

class TickBookkeepingTest : public EngineTest {};

// Per frame the engine walks only components that act: those without ticks drop out after their
// first frame, and components under inactive objects never wait in the start queue.
TEST_F(TickBookkeepingTest, OnlyComponentsThatActAreWalked) {
    SceneObject& shelf = engine.createObject("Shelf");
    shelf.setActive(false);
    for (int i = 0; i < 500; ++i)
        engine.createObject("Idle", &shelf.transform()).addComponent<Quiet>();
    for (int i = 0; i < 200; ++i)
        engine.createObject("Quiet").addComponent<Quiet>();
    auto& counter = engine.createObject("Counter").addComponent<Counter>();
    auto& derived = engine.createObject("Derived").addComponent<Derived>();
    EXPECT_EQ(engine.pendingStarts(), 202u) << "the 500 inactive ones are not queued";
    engine.frame();
    EXPECT_EQ(engine.pendingStarts(), 0u);
    EXPECT_EQ(engine.tickingComponents(), 2u) << "the quiet ones left after their first call";
    EXPECT_EQ(engine.lateTickingComponents(), 2u);
    engine.frame();
    EXPECT_EQ(counter.updates, 2);
    EXPECT_EQ(derived.updates, 2);
    EXPECT_EQ(derived.lateUpdates, 2);

    // The shelf's components come in when it is activated, start before their first update and
    // leave the passes after it.
    shelf.setActive(true);
    auto& late = engine.createObject("Late", &shelf.transform()).addComponent<Counter>();
    engine.frame();
    EXPECT_EQ(late.starts, 1);
    EXPECT_EQ(late.updates, 1);
    EXPECT_EQ(engine.tickingComponents(), 3u);
    EXPECT_EQ(engine.lateTickingComponents(), 3u);
}

// Components that start late still tick in the order they were added, as every pass always has.
TEST_F(TickBookkeepingTest, LateStartersTickInTheOrderTheyWereAdded) {
    std::vector<std::string> order;
    struct Named : Component {
        std::vector<std::string>* order = nullptr;
        void update() override { order->push_back(object().name()); }
        void lateUpdate() override { order->push_back(object().name() + " late"); }
    };
    SceneObject& asleep = engine.createObject("First");
    asleep.setActive(false);
    asleep.addComponent<Named>().order = &order;
    SceneObject& awake = engine.createObject("Second");
    awake.addComponent<Named>().order = &order;
    SceneObject& gone = engine.createObject("Gone");
    gone.addComponent<Named>().order = &order;
    engine.frame();
    EXPECT_EQ(order, (std::vector<std::string>{"Second", "Gone", "Second late", "Gone late"}));
    order.clear();
    engine.destroyImmediate(gone);
    asleep.setActive(true);
    engine.frame();
    EXPECT_EQ(order, (std::vector<std::string>{"First", "Second", "First late", "Second late"}));
}

// A component disabled before its turn to start leaves the queue and starts when enabled again,
// once; an object destroyed while queued never starts.
TEST_F(TickBookkeepingTest, StartWaitsForTheComponentToBeEnabled) {
    auto& counter = engine.createObject("Counter").addComponent<Counter>();
    counter.setEnabled(false);
    engine.frame();
    EXPECT_EQ(counter.starts, 0);
    EXPECT_EQ(engine.pendingStarts(), 0u);
    counter.setEnabled(true);
    counter.setEnabled(false);
    counter.setEnabled(true);
    EXPECT_EQ(engine.pendingStarts(), 1u) << "queued once";
    engine.frame();
    EXPECT_EQ(counter.starts, 1);
    EXPECT_EQ(counter.updates, 1);
    counter.setEnabled(false);
    counter.setEnabled(true);
    engine.frame();
    EXPECT_EQ(counter.starts, 1) << "start runs once in a lifetime";

    SceneObject& doomed = engine.createObject("Doomed");
    doomed.addComponent<Counter>();
    engine.destroyImmediate(doomed);
    engine.frame(); // would touch the freed component if it were still queued (ASan)
    EXPECT_EQ(engine.pendingStarts(), 0u);
}

} // namespace Corvane::Velomir::Testing
