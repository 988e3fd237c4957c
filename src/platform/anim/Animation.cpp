/*
 * Keeps a list of named clip states and moves the playing one forward each animation step.
 * startState and stopState switch m_playing, and advanceAnimation turns that state's time into a
 * pose and a window of events to fire. Starts, stops and rewinds raise m_epoch, which lets a step
 * notice that an event handler changed playback. A state added with a source has no clip until
 * resolve runs, which findState sees to before handing the state out.
 */
#include "platform/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

AnimationState::AnimationState(std::string name, std::shared_ptr<AnimationClip> clip)
    : m_name(std::move(name)), m_clip(std::move(clip)) {
    if (m_clip)
        wrapMode = m_clip->wrapMode();
}

float AnimationState::normalizedTime() const {
    float len = length();
    return len > 0.0f ? time / len : 0.0f;
}

Animation::Animation() = default;

Animation::~Animation() = default;

AnimationState& Animation::addClip(std::shared_ptr<AnimationClip> clip, std::string name) {
    if (!clip) {
        Log::error("Animation on '" + object().name() + "' was given no clip");
        return missingState();
    }
    if (name.empty())
        name = clip->name();
    if (!m_clip)
        m_clip = clip;
    if (AnimationState* existing = stateNamed(name)) {
        // The state object is reused, so pointers to it held elsewhere stay valid; stopping it
        // first ends playback of the old clip and puts its time back to 0.
        stopState(*existing);
        // A source left from an earlier addClip would otherwise replace this clip at the next
        // lookup.
        existing->m_source = nullptr;
        existing->m_clip = std::move(clip);
        existing->wrapMode = existing->m_clip->wrapMode();
        return *existing;
    }
    m_states.push_back(std::make_unique<AnimationState>(std::move(name), std::move(clip)));
    return *m_states.back();
}

AnimationState& Animation::addClip(std::string name, ClipSource source) {
    if (!source || name.empty()) {
        Log::error("Animation on '" + object().name() + "' was given no clip");
        return missingState();
    }
    if (AnimationState* state = stateNamed(name)) {
        stopState(*state);
        state->m_clip.reset();
        state->m_source = std::move(source);
        return *state;
    }
    m_states.push_back(std::make_unique<AnimationState>(std::move(name), nullptr));
    m_states.back()->m_source = std::move(source);
    return *m_states.back();
}

void Animation::resolve(AnimationState& state) {
    if (!state.m_source)
        return;
    // The source is taken out before it is called, so it runs once even if it gives no clip or
    // looks this same state up again.
    auto source = std::move(state.m_source);
    state.m_source = nullptr;
    state.m_clip = source();
    if (state.m_clip)
        state.wrapMode = state.m_clip->wrapMode();
    else
        Log::error("Animation state '" + state.m_name + "' on '" + object().name() + "' has no clip");
}

void Animation::setClip(std::shared_ptr<AnimationClip> clip) {
    m_clip = std::move(clip);
}

AnimationState* Animation::stateNamed(std::string_view name) {
    for (auto& s : m_states)
        if (s->m_name == name)
            return s.get();
    return nullptr;
}

AnimationState* Animation::findState(std::string_view name) {
    AnimationState* s = stateNamed(name);
    if (s)
        resolve(*s);
    return s;
}

AnimationState& Animation::state(std::string_view name) {
    if (AnimationState* s = findState(name))
        return *s;
    Log::error("Animation on '" + object().name() + "' has no state named '" + std::string(name) + "'");
    return missingState();
}

AnimationState& Animation::missingState() {
    // A fresh stand-in each time, so that writes to it never show up anywhere.
    if (!m_missing)
        m_missing = std::make_unique<AnimationState>(std::string(), nullptr);
    *m_missing = AnimationState(std::string(), nullptr);
    return *m_missing;
}

AnimationState* Animation::currentClipState() {
    if (!m_clip)
        return nullptr;
    // Matches by clip, not by name, so a state added under another name is found. States whose
    // clip has not been made yet cannot match, as m_clip is set here.
    for (auto& s : m_states)
        if (s->m_clip == m_clip)
            return s.get();
    m_states.push_back(std::make_unique<AnimationState>(m_clip->name(), m_clip));
    return m_states.back().get();
}

bool Animation::play() {
    AnimationState* s = currentClipState();
    if (!s)
        return false;
    startState(*s);
    return true;
}

bool Animation::play(std::string_view name) {
    AnimationState* s = findState(name);
    if (!s) {
        Log::error("Animation state '" + std::string(name) + "' could not be played on '" + object().name() +
                   "': there is no such state");
        return false;
    }
    startState(*s);
    return true;
}

void Animation::startState(AnimationState& s) {
    if (m_playing && m_playing != &s)
        stopState(*m_playing);
    // A state already playing keeps its time and is not marked fresh. The epoch still rises below,
    // so a handler that plays it again drops the events left in this step.
    if (!s.m_playing) {
        s.m_playing = true;
        s.m_fresh = true;
    }
    m_playing = &s;
    ++m_epoch;
}

void Animation::stopState(AnimationState& s) {
    s.m_playing = false;
    s.time = 0.0f;
    s.m_fresh = true;
    if (m_playing == &s)
        m_playing = nullptr;
    ++m_epoch;
}

void Animation::stop() {
    for (auto& s : m_states)
        stopState(*s);
}

void Animation::stop(std::string_view name) {
    // stateNamed rather than findState, so that stopping a state does not make a clip nobody has
    // needed yet.
    if (AnimationState* s = stateNamed(name))
        stopState(*s);
}

void Animation::rewind() {
    for (auto& s : m_states) {
        s->time = 0.0f;
        s->m_fresh = true;
    }
    ++m_epoch;
}

void Animation::rewind(std::string_view name) {
    if (AnimationState* s = stateNamed(name)) {
        s->time = 0.0f;
        s->m_fresh = true;
        ++m_epoch;
    }
}

bool Animation::isPlaying() const {
    return m_playing != nullptr;
}

bool Animation::isPlaying(std::string_view name) const {
    return m_playing && m_playing->m_name == name;
}

void Animation::start() {
    if (playAutomatically && !m_playing)
        play();
}

void Animation::advanceAnimation(float deltaTime) {
    AnimationState* s = m_playing;
    if (!s || !s->m_clip)
        return;
    // Held for the whole step: an event may replace the state's clip.
    const std::shared_ptr<AnimationClip> clip = s->m_clip;
    const float length = clip->length();

    // A fresh start or a time set from outside shows exactly that time; otherwise time moves on.
    const bool jump = s->m_fresh || s->time != s->m_steppedTime;
    const float from = s->time;
    // A jump leaves out this step's deltaTime: a time set to 3 gives the window 3 to 3 with its
    // start included, so an event at exactly 3 fires. At speed 2, a following step of 0.1 runs
    // from 3 to 3.2 with the start excluded, and that event does not fire twice.
    if (jump)
        s->m_exactTime = from;
    else
        s->m_exactTime += static_cast<double>(deltaTime) * s->speed;
    const float to = static_cast<float>(s->m_exactTime);

    Window window{from, to, jump, s->wrapMode == WrapMode::Loop, length};
    bool ended = false;
    float sampleAt = to;
    switch (s->wrapMode) {
    case WrapMode::Loop:
        // Only the sampled time is wrapped, not the state's: with length 2, time 5 samples 1.
        // floor also brings negative times into range, so -0.5 samples 1.5.
        sampleAt = length > 0.0f ? to - std::floor(to / length) * length : 0.0f;
        break;
    case WrapMode::Once:
        ended = to >= length;
        sampleAt = std::clamp(to, 0.0f, length);
        break;
    case WrapMode::ClampForever:
        sampleAt = std::clamp(to, 0.0f, length);
        break;
    }
    // The time is stored and the pose applied before events fire, so handlers see the new time and
    // pose, and a different time set by one of them shows up as a change from `to`.
    s->time = to;
    s->m_steppedTime = to;
    s->m_fresh = false;
    s->m_binding.apply(object(), *clip, sampleAt);

    const std::uint32_t epoch = m_epoch;
    auto unchanged = [this, s, epoch, to] {
        return m_epoch == epoch && s->m_playing && s->time == to && isActiveAndEnabled();
    };
    // After false the object may be gone, and s with it, so nothing of either is touched again.
    if (!fireEvents(*clip, window, unchanged))
        return;
    // A state that ran to its end stops and rewinds, keeping its last pose.
    if (ended && unchanged())
        stopState(*s);
}

} // namespace Corvane::Velomir::Platform
