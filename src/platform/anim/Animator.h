#pragma once
// A small state machine of clips: states by name, triggers by name, and transitions authored in
// code, either on a trigger or automatically once a state's clip has played through. Transitions
// are instant (no cross-fade). Layer 0 is the only layer.
//
//   auto book = AnimatorController::create();
//   book->addState("Idle", idleClip).addState("xiayiye", nextPageClip).addState("shangyiye", lastPageClip);
//   book->addTransitionAtEnd("xiayiye", "Idle").addTransitionAtEnd("shangyiye", "Idle");
//   object.addComponent<Animator>().setController(book);
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatedComponent.h"
#include "platform/anim/AnimationClip.h"

namespace Corvane::Velomir::Platform {

class AnimatorController {
public:
    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip; // may be empty: a state that only waits
        float speed = 1.0f;
    };
    struct Transition {
        int from = -1;
        int to = -1;
        int trigger = -1;      // -1: automatic, at exitTime
        float exitTime = 1.0f; // fraction of the clip's length
    };

    static std::shared_ptr<AnimatorController> create() { return std::make_shared<AnimatorController>(); }

    // The first state added is the default one unless another is set.
    AnimatorController& addState(std::string name, std::shared_ptr<AnimationClip> clip = nullptr,
                                 float speed = 1.0f);
    AnimatorController& setDefaultState(std::string_view name);
    AnimatorController& addTrigger(std::string name);
    // While `from` is current, setting `trigger` moves to `to` (the trigger is used up).
    AnimatorController& addTransition(std::string_view from, std::string_view trigger, std::string_view to);
    // Once `from` has played `exitTime` of its clip (1: its end), it moves on to `to` by itself.
    AnimatorController& addTransitionAtEnd(std::string_view from, std::string_view to, float exitTime = 1.0f);

    int stateIndex(std::string_view name) const;
    int triggerIndex(std::string_view name) const;
    int defaultState() const { return m_default; }
    const std::vector<State>& states() const { return m_states; }
    const std::vector<std::string>& triggers() const { return m_triggers; }
    const std::vector<Transition>& transitions() const { return m_transitions; }

private:
    std::vector<State> m_states;
    std::vector<std::string> m_triggers;
    std::vector<Transition> m_transitions;
    int m_default = -1;
};

class Animator final : public AnimatedComponent {
public:
    // Starts in the controller's default state.
    void setController(std::shared_ptr<AnimatorController> controller);
    const std::shared_ptr<AnimatorController>& controller() const { return m_controller; }

    // A trigger stays set until a transition uses it or it is reset. Unknown names are logged.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;

    // Jumps to a state. normalizedTime < 0: a state other than the current one starts from its
    // beginning and the current one carries on; otherwise at that fraction of its clip.
    bool play(std::string_view state, float normalizedTime = -1.0f);
    bool currentStateIs(int layer, std::string_view name) const;
    const std::string& currentStateName() const;
    float stateTime() const { return static_cast<float>(m_time); }
    float normalizedTime() const;

    // Multiplies the pace of every state; 0 freezes the pose, the events and the automatic
    // transitions (triggers still switch states).
    float speed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed; }

protected:
    void advanceAnimation(float deltaTime) override;

private:
    void enter(int state, float time);
    float stateLength(int state) const;

    std::shared_ptr<AnimatorController> m_controller;
    std::vector<char> m_triggers;
    int m_state = -1;
    double m_time = 0.0;
    bool m_fresh = true;
    float m_speed = 1.0f;
    std::uint32_t m_epoch = 0;
    ClipBinding m_binding;
};

} // namespace Corvane::Velomir::Platform
