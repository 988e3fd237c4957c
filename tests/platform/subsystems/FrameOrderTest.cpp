#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/TweenSystem.h"
#include "platform/core/Task.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerEvents.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Journal = std::vector<std::string>;

// Notes every callback it gets under its object's name.
class Probe : public Component, public PointerDownHandler {
public:
    explicit Probe(Journal& journal) : m_journal(journal) {
        onMessage("Beat", &Probe::Beat);
        onMessage("Called", &Probe::Called);
    }
    SceneObject* victim = nullptr;

    void onPointerDown(PointerEventData&) override { note("pointer down"); }
    Task WaitOneFrame() {
        co_await Wait::nextFrame();
        note("task resumed");
    }

protected:
    void start() override { note("start"); }
    void update() override {
        note("update");
        if (victim) {
            engine().destroy(*victim);
            victim = nullptr;
        }
    }
    void lateUpdate() override { note("lateUpdate"); }
    void onDestroy() override { note("onDestroy"); }

private:
    void Beat() { note("animation event"); }
    void Called() { note("delayed call"); }
    void note(const std::string& what) { m_journal.push_back(object().name() + "." + what); }

    Journal& m_journal;
};

// One whole frame of the game's engine: every subsystem hook and component callback it makes, in
// the order it makes them. The expected order is the documented one (platform/core/README.md):
// input, clocks, fixed steps, UI events, starts, updates, tasks and delayed calls, animation,
// tweens, late updates, render, end of frame (deferred destroys, then finished scene loads).
class FrameOrderTest : public Testing::EngineTest {
protected:
    // Outlives the objects: their last callbacks come at tear-down.
    Journal journal;
};

TEST_F(FrameOrderTest, OneFrameRunsEveryHookAndCallbackInTheDocumentedOrder) {
    RenderOptions render;
    render.headless = true;
    render.window.width = 320;
    render.window.height = 240;
    StandardSubsystems systems = addSubsystems(SubsystemSet::game(render));
    const std::map<const Subsystem*, std::string> names = {
        {systems.animation, "Animation"}, {systems.tweens, "Tweens"}, {systems.render, "Render"},
        {systems.input, "Input"},         {systems.audio, "Audio"},   {systems.physics, "Physics"},
        {systems.events, "Events"},       {systems.ui, "Ui"},         {systems.rewardVideo, "RewardVideo"},
        {systems.analytics, "Analytics"}};
    // The hooks each standard subsystem works in; the others it inherits as empty ones.
    const std::map<std::string, std::vector<FrameHook>> works = {
        {"Render", {FrameHook::PollInput, FrameHook::Render}},
        {"RewardVideo", {FrameHook::PollInput, FrameHook::AfterClocks}},
        {"Analytics", {}},
        {"Input", {FrameHook::PollInput}},
        {"Audio", {FrameHook::AfterClocks}},
        {"Ui", {FrameHook::AfterClocks}},
        {"Physics", {FrameHook::FixedStep}},
        {"Events", {FrameHook::UiEvents}},
        {"Animation", {FrameHook::Animate}},
        {"Tweens", {FrameHook::UpdateTweens}}};
    const std::map<FrameHook, std::string> hookNames = {
        {FrameHook::PollInput, "pollInput"}, {FrameHook::AfterClocks, "afterClocks"},
        {FrameHook::FixedStep, "fixedStep"}, {FrameHook::UiEvents, "uiEvents"},
        {FrameHook::Animate, "animate"},     {FrameHook::UpdateTweens, "updateTweens"},
        {FrameHook::Render, "render"},       {FrameHook::EndFrame, "endFrame"}};
    ASSERT_EQ(names.size(), 10u) << "every standard subsystem is there";

    engine.time().fixedDeltaTime = static_cast<float>(1.0 / 60.0); // one physics step per frame
    systems.input->setScreenSize({320, 240});

    // A full-screen button under the finger, the probe that notes everything, and one it destroys.
    SceneObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>().setSize({320.0f, 240.0f});
    SceneObject& button = engine.createObject("Button", &canvas.transform());
    button.addComponent<RectTransform>().setSize({320.0f, 240.0f});
    button.addComponent<Image>();
    Probe& pressed = button.addComponent<Probe>(journal);
    SceneObject& probeObject = engine.createObject("Probe");
    Probe& probe = probeObject.addComponent<Probe>(journal);
    SceneObject& victim = engine.createObject("Victim");
    victim.addComponent<Probe>(journal);
    for (SceneObject* kept : {&canvas, &probeObject, &victim})
        engine.keepAcrossLoads(*kept);
    auto clip = AnimationClip::create("Beat");
    clip->track().position(0.0f, glm::vec3(0.0f)).position(1.0f, glm::vec3(1.0f));
    // The first frame shows the clip's start; the second moves it on by 1/60 s, past its event.
    clip->addEvent(0.01f, "Beat");
    Animation& animation = probeObject.addComponent<Animation>();
    animation.addClip(clip);
    animation.play("Beat");
    engine.registerScene("Next", [this](Engine&) { journal.push_back("scene built"); });
    engine.frame();
    (void)pressed;

    // Everything due in the next frame is set up between the two.
    journal.clear();
    probe.victim = &victim;
    systems.input->injectTouchDown(0, {160.0f, 120.0f});
    SceneObject& newcomer = engine.createObject("Newcomer");
    engine.keepAcrossLoads(newcomer);
    newcomer.addComponent<Probe>(journal);
    probe.startTask(probe.WaitOneFrame());
    probe.invoke("Called", 0.0);
    float value = 0.0f;
    systems.tweens->tweenFloat(
        probe.lifeline(), [&value] { return value; },
        [this, &value](float v) {
            if (value == 0.0f)
                journal.push_back("tween step");
            value = v;
        },
        1.0f, 1.0f);
    engine.loadSceneAsync("Next");
    journal.push_back("-- frame --");
    engine.setFrameTrace([&](const Subsystem& subsystem, FrameHook hook) {
        auto name = names.find(&subsystem);
        if (name == names.end())
            return;
        const auto& hooks = works.at(name->second);
        if (std::find(hooks.begin(), hooks.end(), hook) != hooks.end())
            journal.push_back(name->second + "." + hookNames.at(hook));
    });
    engine.frame();
    engine.setFrameTrace(nullptr);

    // clang-format off
    const Journal expected = {
        "-- frame --",
        // poll input
        "Render.pollInput", "RewardVideo.pollInput", "Input.pollInput",
        // advance clocks
        "RewardVideo.afterClocks", "Audio.afterClocks", "Ui.afterClocks",
        // fixed steps
        "Physics.fixedStep",
        // UI events
        "Events.uiEvents", "Button.pointer down",
        // start new components
        "Newcomer.start",
        // per-frame ticks
        "Button.update", "Probe.update", "Victim.update", "Newcomer.update",
        // timed tasks, then delayed calls
        "Probe.task resumed", "Probe.delayed call",
        // animation sampling and events
        "Animation.animate", "Probe.animation event",
        // tweens
        "Tweens.updateTweens", "tween step",
        // late ticks
        "Button.lateUpdate", "Probe.lateUpdate", "Victim.lateUpdate", "Newcomer.lateUpdate",
        // render
        "Render.render",
        // end of frame: deferred destroys, then finished scene loads
        "Victim.onDestroy", "scene built",
    };
    // clang-format on
    EXPECT_EQ(journal, expected);
}

} // namespace
} // namespace Corvane::Velomir::Platform
