/*
 * Exercises messages sent by name, coroutine tasks, delayed calls and the random generator, with
 * components that write down what reached them. Handlers are registered under string names in the
 * constructors, and messages and delayed calls find them by that name, so a wrong name shows up as
 * a logged error at run time. Tasks run at once to their first wait and are resumed by later
 * frames; their owner, their handle or an exception can end them.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::EngineTest;

class Listener : public Component {
public:
    std::vector<std::string> heard;
    // The string is what a message is matched by; the method's parameter decides which argument
    // type it accepts.
    Listener() {
        onMessage("Init", &Listener::Init);
        onMessage("ChangeFlight", &Listener::ChangeFlight);
        onMessage("Callback", &Listener::Callback);
    }
    void Init() { heard.push_back("Init"); }
    void ChangeFlight(int index) { heard.push_back("ChangeFlight " + std::to_string(index)); }
    void Callback(std::function<void()> f) {
        heard.push_back("Callback");
        // Calling an empty std::function would throw, so an empty one is just noted as heard.
        if (f)
            f();
    }
};

TEST_F(EngineTest, SendAndBroadcastByMethodName) {
    SceneObject& root = engine.createObject("Flight");
    SceneObject& active = engine.createObject("Active", &root.transform());
    SceneObject& inactive = engine.createObject("Inactive", &root.transform());
    auto& a1 = root.addComponent<Listener>();
    auto& a2 = root.addComponent<Listener>();
    auto& b = active.addComponent<Listener>();
    auto& c = inactive.addComponent<Listener>();
    inactive.setActive(false);

    root.sendMessage("ChangeFlight", 3);
    EXPECT_EQ(a1.heard, std::vector<std::string>{"ChangeFlight 3"});
    EXPECT_EQ(a2.heard, std::vector<std::string>{"ChangeFlight 3"}) << "every component of the object";
    EXPECT_TRUE(b.heard.empty()) << "sending does not reach children";

    int called = 0;
    root.broadcastMessage("Callback", std::function<void()>([&] { ++called; }));
    root.broadcastMessage("Init");
    // Two listeners on the root and one on the active child make three; the inactive child's would
    // have made it four.
    EXPECT_EQ(called, 3);
    EXPECT_EQ(b.heard, (std::vector<std::string>{"Callback", "Init"}));
    EXPECT_TRUE(c.heard.empty()) << "inactive descendants are skipped";

    root.sendMessage("Nobody");
    EXPECT_TRUE(log.contains(LogLevel::Error, "SendMessage Nobody has no receiver"));
    // Without this the error just logged would still be there, and the check for an empty log
    // could not pass.
    log.clear();
    root.broadcastMessage("Nobody", {}, MessageOptions::DontRequireReceiver);
    EXPECT_TRUE(log.lines().empty());

    // The name matches a handler that takes an int, so the mismatch is found when the message is
    // delivered and is logged rather than thrown.
    root.sendMessage("ChangeFlight", std::string("wrong"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "has an argument of the wrong type"));
}

// A component whose tasks are written by each test.
class TaskOwner : public Component {
public:
    std::vector<std::string> steps;
};

Task waitGame(TaskOwner& o, double s) {
    o.steps.push_back("begin");
    co_await Wait::seconds(s);
    o.steps.push_back("game");
}

Task waitReal(TaskOwner& o, double s) {
    co_await Wait::realSeconds(s);
    o.steps.push_back("real");
}

TEST_F(EngineTest, GameTimeWaitsFreezeAtTimeScaleZeroAndRealTimeWaitsDoNot) {
    auto& owner = engine.createObject("O").addComponent<TaskOwner>();
    owner.startTask(waitGame(owner, 1.0));
    owner.startTask(waitReal(owner, 1.0));
    EXPECT_EQ(owner.steps, std::vector<std::string>{"begin"}) << "a task runs at once up to its first wait";
    engine.time().timeScale = 0.0f;
    runSeconds(2.0);
    EXPECT_EQ(owner.steps, (std::vector<std::string>{"begin", "real"}));
    engine.time().timeScale = 1.0f;
    // No game time passed at scale 0, so the full second is still to come: 59 frames of 1/60 s
    // fall just short and the next one completes it.
    engine.runFrames(59);
    EXPECT_EQ(owner.steps.size(), 2u);
    engine.frame();
    EXPECT_EQ(owner.steps.back(), "game") << "one second of game time is exactly 60 frames";
}

// Counts before it waits, so starting the task already gives 1. The loop has no end of its own and
// relies on being stopped from outside.
Task countFrames(int* counter) {
    for (;;) {
        ++*counter;
        co_await Wait::nextFrame();
    }
}

TEST_F(EngineTest, TasksEndWithTheirOwnerOrTheirHandle) {
    SceneObject& obj = engine.createObject("O");
    auto& owner = obj.addComponent<TaskOwner>();
    int a = 0, b = 0, c = 0;
    TaskHandle ha = owner.startTask(countFrames(&a));
    TaskHandle hb = owner.startTask(countFrames(&b));
    engine.runFrames(3);
    // One count at the start plus three frames makes 4. The other task runs two frames longer and
    // reaches 6.
    EXPECT_EQ(a, 4);
    owner.stopTask(ha);
    EXPECT_FALSE(ha.running());
    engine.runFrames(2);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 6);

    obj.setActive(false);
    EXPECT_FALSE(hb.running()) << "deactivating the owner ends its tasks";
    engine.runFrames(2);
    obj.setActive(true);
    engine.runFrames(2);
    EXPECT_EQ(b, 6) << "and they do not come back";

    TaskHandle hc = owner.startTask(countFrames(&c));
    engine.destroy(obj);
    engine.frame();
    EXPECT_FALSE(hc.running());
    // Read after the destroying frame, so the test does not depend on whether the task still ran
    // during it.
    int before = c;
    engine.runFrames(3);
    EXPECT_EQ(c, before);
}

Task inner(TaskOwner& o) {
    o.steps.push_back("inner begin");
    co_await Wait::seconds(0.5);
    o.steps.push_back("inner end");
}

Task outer(TaskOwner& o) {
    o.steps.push_back("outer begin");
    // Runs the inner task at once up to its own wait, and resumes here when that task has
    // finished, so "inner end" comes before "outer end".
    co_await inner(o);
    o.steps.push_back("outer end");
}

Task stopsItself(TaskOwner& o, TaskHandle* self) {
    o.steps.push_back("self");
    co_await Wait::nextFrame();
    // Stopping a task from inside does not cut it off on the spot: it runs on to its next wait and
    // is not resumed from there.
    self->stop();
    o.steps.push_back("after stop");
    co_await Wait::nextFrame();
    o.steps.push_back("never");
}

TEST_F(EngineTest, TasksStartedFromTasksAndTasksStoppingThemselves) {
    auto& owner = engine.createObject("O").addComponent<TaskOwner>();
    owner.startTask(outer(owner));
    EXPECT_EQ(owner.steps, (std::vector<std::string>{"outer begin", "inner begin"}));
    runSeconds(0.5);
    engine.frame();
    EXPECT_EQ(owner.steps,
              (std::vector<std::string>{"outer begin", "inner begin", "inner end", "outer end"}));

    owner.steps.clear();
    // Declared ahead of the call because the task takes its address. The handle is assigned when
    // startTask returns, which is why the task waits a frame before using it.
    TaskHandle self;
    self = owner.startTask(stopsItself(owner, &self));
    engine.runFrames(3);
    EXPECT_EQ(owner.steps, (std::vector<std::string>{"self", "after stop"}));
    EXPECT_FALSE(self.running());
}

Task throws(TaskOwner&) {
    // The wait makes the exception arise while a frame resumes the task, not inside startTask.
    co_await Wait::nextFrame();
    throw std::runtime_error("boom");
}

TEST_F(EngineTest, AFailingTaskIsLoggedAndEnded) {
    auto& owner = engine.createObject("O").addComponent<TaskOwner>();
    TaskHandle h = owner.startTask(throws(owner));
    engine.runFrames(2);
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(log.contains(LogLevel::Error, "failed: boom"));
}

class Intro : public Component {
public:
    std::vector<std::string> calls;
    Intro() {
        onMessage("OnSceneOneIntroEnded", [this](const MessageArg&) {
            calls.push_back("one@" + std::to_string(engine().time().frameCount));
        });
    }
};

TEST_F(EngineTest, DelayedCallsRunOnGameTimeAndCancelByName) {
    auto& intro = engine.createObject("I").addComponent<Intro>();
    intro.invoke("OnSceneOneIntroEnded", 1.0);
    EXPECT_TRUE(intro.isInvoking("OnSceneOneIntroEnded"));
    engine.runFrames(10);
    // Skipping: cancel the pending call and schedule the same name with no delay.
    intro.cancelInvoke("OnSceneOneIntroEnded");
    intro.invoke("OnSceneOneIntroEnded", 0.0);
    EXPECT_TRUE(intro.calls.empty());
    engine.frame();
    EXPECT_EQ(intro.calls, std::vector<std::string>{"one@11"}) << "a zero delay runs on the next frame";
    // Runs well past the 60 frames after which the cancelled one-second call would have been due.
    engine.runFrames(120);
    EXPECT_EQ(intro.calls.size(), 1u) << "the cancelled call never runs";

    engine.time().timeScale = 0.0f;
    intro.invoke("OnSceneOneIntroEnded", 0.5);
    engine.runFrames(60);
    EXPECT_EQ(intro.calls.size(), 1u) << "delayed calls wait in game time";
    engine.time().timeScale = 1.0f;
    // Half a second at 60 frames per second is 30 frames; the 60 frames at scale 0 counted for
    // nothing.
    engine.runFrames(30);
    EXPECT_EQ(intro.calls.size(), 2u);

    intro.invoke("Missing", 0.0);
    engine.frame();
    EXPECT_TRUE(log.contains(LogLevel::Error, "Delayed call Missing has no receiver"));
}

TEST(Random, SameSeedSameSequenceAndRangesHold) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int x = a.range(1000, 6000);
        EXPECT_EQ(x, b.range(1000, 6000));
        EXPECT_GE(x, 1000);
        EXPECT_LT(x, 6000);
        differs |= x != c.range(1000, 6000);
        float f = a.range(-2.0f, 3.0f);
        EXPECT_EQ(f, b.range(-2.0f, 3.0f));
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 3.0f);
        // The value is thrown away. This draw gives c the same pattern of calls as a and b, so a
        // difference comes from the seed and not from falling out of step.
        c.range(0.0f, 1.0f);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.range(5, 5), 5) << "an empty range gives its lower bound";
}

} // namespace
} // namespace Corvane::Velomir::Platform
