/*
 * Plays one clip state at a time and switches states by trigger or by elapsed time.
 * AnimatorController holds states, trigger names and transitions, which refer to each other by
 * index; Animator keeps its own trigger flags, current state and time, so several animators can
 * share a controller. An advanceAnimation step takes a trigger transition first, then moves the
 * time, poses the object, fires events and last checks the timed transitions. States are entered
 * through enter, whose epoch counter lets the step notice that an event switched state.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

// ---- AnimatorController

AnimatorController& AnimatorController::addState(std::string name, std::shared_ptr<AnimationClip> clip,
                                                 float speed) {
    if (int existing = stateIndex(name); existing >= 0) {
        // Replaced in place, so the state keeps its index and the transitions that refer to it
        // stay valid.
        m_states[static_cast<std::size_t>(existing)] = State{std::move(name), std::move(clip), speed};
        return *this;
    }
    m_states.push_back(State{std::move(name), std::move(clip), speed});
    if (m_default < 0)
        m_default = 0;
    return *this;
}

AnimatorController& AnimatorController::setDefaultState(std::string_view name) {
    // An unknown name leaves the earlier default in place. Animators read the default in
    // setController, so a later change does not move them.
    int index = stateIndex(name);
    if (index < 0)
        Log::error("Animator controller has no state '" + std::string(name) + "' to start in");
    else
        m_default = index;
    return *this;
}

AnimatorController& AnimatorController::addTrigger(std::string name) {
    if (triggerIndex(name) < 0)
        m_triggers.push_back(std::move(name));
    return *this;
}

AnimatorController& AnimatorController::addTransition(std::string_view from, std::string_view trigger,
                                                      std::string_view to) {
    int a = stateIndex(from);
    int b = stateIndex(to);
    if (a < 0 || b < 0) {
        Log::error("Animator transition " + std::string(from) + " -> " + std::string(to) +
                   " names a missing state");
        return *this;
    }
    // Registered first so that triggerIndex cannot return -1, which would mark the transition as
    // automatic.
    addTrigger(std::string(trigger));
    m_transitions.push_back(Transition{a, b, triggerIndex(trigger), 1.0f});
    return *this;
}

AnimatorController& AnimatorController::addTransitionAtEnd(std::string_view from, std::string_view to,
                                                           float exitTime) {
    int a = stateIndex(from);
    int b = stateIndex(to);
    if (a < 0 || b < 0) {
        Log::error("Animator transition " + std::string(from) + " -> " + std::string(to) +
                   " names a missing state");
        return *this;
    }
    m_transitions.push_back(Transition{a, b, -1, std::max(0.0f, exitTime)});
    return *this;
}

int AnimatorController::stateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int AnimatorController::triggerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_triggers.size(); ++i)
        if (m_triggers[i] == name)
            return static_cast<int>(i);
    return -1;
}

// ---- Animator

void Animator::setController(std::shared_ptr<AnimatorController> controller) {
    m_controller = std::move(controller);
    m_triggers.assign(m_controller ? m_controller->triggers().size() : 0, 0);
    m_state = -1;
    if (m_controller && m_controller->defaultState() >= 0)
        enter(m_controller->defaultState(), 0.0f);
}

void Animator::setTrigger(std::string_view name) {
    int index = m_controller ? m_controller->triggerIndex(name) : -1;
    if (index < 0) {
        Log::warning("Animator on '" + object().name() + "' has no trigger named '" + std::string(name) +
                     "'");
        return;
    }
    // Triggers added to the controller after it was given to this animator.
    if (static_cast<std::size_t>(index) >= m_triggers.size())
        m_triggers.resize(m_controller->triggers().size(), 0);
    m_triggers[static_cast<std::size_t>(index)] = 1;
}

void Animator::resetTrigger(std::string_view name) {
    int index = m_controller ? m_controller->triggerIndex(name) : -1;
    if (index >= 0 && static_cast<std::size_t>(index) < m_triggers.size())
        m_triggers[static_cast<std::size_t>(index)] = 0;
}

bool Animator::isTriggerSet(std::string_view name) const {
    int index = m_controller ? m_controller->triggerIndex(name) : -1;
    return index >= 0 && static_cast<std::size_t>(index) < m_triggers.size() &&
           m_triggers[static_cast<std::size_t>(index)] != 0;
}

bool Animator::play(std::string_view state, float normalizedTime) {
    int index = m_controller ? m_controller->stateIndex(state) : -1;
    if (index < 0) {
        Log::warning("Animator on '" + object().name() + "' could not find the state '" + std::string(state) +
                     "'");
        return false;
    }
    if (normalizedTime < 0.0f) {
        if (index != m_state)
            enter(index, 0.0f);
    } else {
        // 0.5 in a 2 second clip starts at 1 second; a state without a clip has length 0 and
        // starts at 0.
        enter(index, normalizedTime * stateLength(index));
    }
    return true;
}

bool Animator::currentStateIs(int layer, std::string_view name) const {
    return layer == 0 && m_controller && m_state >= 0 &&
           m_controller->states()[static_cast<std::size_t>(m_state)].name == name;
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    return m_controller && m_state >= 0 ? m_controller->states()[static_cast<std::size_t>(m_state)].name
                                        : none;
}

float Animator::normalizedTime() const {
    // Neither wrapped nor capped: 3 seconds into a 2 second clip gives 1.5, looping or not.
    // Without a state, or with a length of 0, the result is 0.
    float len = m_state >= 0 ? stateLength(m_state) : 0.0f;
    return len > 0.0f ? stateTime() / len : 0.0f;
}

float Animator::stateLength(int state) const {
    const auto& clip = m_controller->states()[static_cast<std::size_t>(state)].clip;
    return clip ? clip->length() : 0.0f;
}

void Animator::enter(int state, float time) {
    m_state = state;
    m_time = time;
    // Makes the next step show exactly this time instead of adding its delta first.
    m_fresh = true;
    // Counts re-entry of the same state too, which comparing m_state alone would miss.
    ++m_epoch;
}

void Animator::advanceAnimation(float deltaTime) {
    if (!m_controller || m_state < 0)
        return;
    // Keeps the controller (and its clips) alive through the step, whatever an event does.
    const std::shared_ptr<AnimatorController> controller = m_controller;
    // Takes at most one trigger transition per step, the first match in the order added; other set
    // triggers stay set. The size check covers triggers added to the controller after
    // setController.
    for (const auto& t : controller->transitions()) {
        if (t.from != m_state || t.trigger < 0 || static_cast<std::size_t>(t.trigger) >= m_triggers.size() ||
            !m_triggers[static_cast<std::size_t>(t.trigger)])
            continue;
        m_triggers[static_cast<std::size_t>(t.trigger)] = 0;
        enter(t.to, 0.0f);
        break;
    }

    const int state = m_state;
    const auto& info = controller->states()[static_cast<std::size_t>(state)];
    const float length = info.clip ? info.clip->length() : 0.0f;
    const bool loop = info.clip && info.clip->wrapMode() == WrapMode::Loop;
    const bool jump = m_fresh;
    const float from = stateTime();
    if (!jump)
        m_time += static_cast<double>(deltaTime) * m_speed * info.speed;
    const float to = stateTime();
    m_fresh = false;

    if (info.clip) {
        // An event may replace this state through addState, so the step holds its own reference to
        // the clip.
        const std::shared_ptr<AnimationClip> clip = info.clip;
        // A looping time wraps: 5 seconds in a 2 second clip samples at 5 - 2 * 2 = 1, and floor
        // brings a negative time into range too. Otherwise the time is held between 0 and the end.
        float sampleAt =
            loop && length > 0.0f ? to - std::floor(to / length) * length : std::clamp(to, 0.0f, length);
        m_binding.apply(object(), *clip, sampleAt);
        const std::uint32_t epoch = m_epoch;
        auto unchanged = [this, epoch, state] {
            // Both tests are needed: playing a state changes the epoch, while clearing the
            // controller only sets m_state to -1.
            return m_epoch == epoch && m_state == state && isActiveAndEnabled();
        };
        if (!fireEvents(*clip, Window{from, to, jump, loop, length}, unchanged))
            return;
    }

    for (const auto& t : controller->transitions()) {
        if (t.from != state || t.trigger >= 0)
            continue;
        float at = t.exitTime * length;
        // Fires only in the step that reaches the exit time: with an exit at 2, a step from 1.9 to
        // 2.1 fires and the next one does not. The equality case covers a state entered exactly at
        // its exit time, such as one without a clip, where both are 0. Time past the exit is not
        // carried into the next state.
        if ((from < at || (jump && from == at)) && to >= at) {
            enter(t.to, 0.0f);
            break;
        }
    }
}

} // namespace Corvane::Velomir::Platform
