/*
 * Stores keyed transform tracks and timed events, and samples the tracks at a given time.
 * position, rotation and scale go through insert, which keeps keys sorted with one key per time;
 * segment and the samplers rely on that order, and apply writes their results to a transform. The
 * event list is replaced rather than edited, and a version counter rises with it, so playback can
 * hold on to the old list and still notice the change.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

glm::quat eulerDegrees(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    // Read from the right: a vector is turned about z first, then x, then y.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// ---- TransformTrack

template <class V> void TransformTrack::insert(std::vector<Key<V>>& keys, float time, const V& value) {
    // Keys that arrive in time order are appended without a search. An equal time falls through to
    // the search, where the existing key takes the new value instead of gaining a twin.
    if (keys.empty() || keys.back().time < time) {
        keys.push_back({time, value});
        return;
    }
    auto it =
        std::lower_bound(keys.begin(), keys.end(), time, [](const Key<V>& k, float t) { return k.time < t; });
    if (it != keys.end() && it->time == time)
        it->value = value;
    else
        keys.insert(it, {time, value});
}

// Index i of the segment [keys[i], keys[i+1]] holding the time (keys has at least two entries and
// the time lies strictly inside the keyed range).
template <class V> std::size_t TransformTrack::segment(const std::vector<Key<V>>& keys, float time) {
    // upper_bound finds the first key later than the time, and one back is the segment's start:
    // with keys at 0, 1 and 3, time 1 finds index 2 and gives segment 1.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key<V>& k) { return t < k.time; });
    return static_cast<std::size_t>(it - keys.begin()) - 1;
}

TransformTrack& TransformTrack::position(float time, const glm::vec3& value) {
    insert(m_positions, time, value);
    return *this;
}

TransformTrack& TransformTrack::rotation(float time, const glm::quat& value) {
    insert(m_rotations, time, glm::normalize(value));
    return *this;
}

TransformTrack& TransformTrack::scale(float time, const glm::vec3& value) {
    insert(m_scales, time, value);
    return *this;
}

float TransformTrack::lastKeyTime() const {
    float t = 0.0f;
    if (!m_positions.empty())
        t = std::max(t, m_positions.back().time);
    if (!m_rotations.empty())
        t = std::max(t, m_rotations.back().time);
    if (!m_scales.empty())
        t = std::max(t, m_scales.back().time);
    return t;
}

glm::vec3 TransformTrack::sampleVec(const std::vector<Key<glm::vec3>>& keys, float time, bool smooth) const {
    if (keys.empty())
        return glm::vec3(0.0f);
    // Times outside the keys hold the end values. These exits also meet segment's precondition, so
    // keys[i + 1] below exists.
    if (keys.size() == 1 || time <= keys.front().time)
        return keys.front().value;
    if (time >= keys.back().time)
        return keys.back().value;
    std::size_t i = segment(keys, time);
    const auto& k1 = keys[i];
    const auto& k2 = keys[i + 1];
    float span = k2.time - k1.time;
    float s = span > 0.0f ? (time - k1.time) / span : 1.0f;
    if (!smooth)
        return k1.value + (k2.value - k1.value) * s;

    // Catmull-Rom tangents, taken as the slope of the parabola through a key and its two
    // neighbours: with evenly spaced keys that is the classic (next - previous) / 2, and with
    // uneven spacing it stays accurate instead of flattening the curve. Scaled to this segment.
    const auto& k0 = i > 0 ? keys[i - 1] : k1;
    // At either end the missing neighbour is replaced by the segment's own key. That makes a gap
    // of zero, and tangent then uses the slope on the other side alone.
    const auto& k3 = i + 2 < keys.size() ? keys[i + 2] : k2;
    auto tangent = [span](const Key<glm::vec3>& a, const Key<glm::vec3>& b, const Key<glm::vec3>& c) {
        float d0 = b.time - a.time;
        float d1 = c.time - b.time;
        if (d0 <= 0.0f && d1 <= 0.0f)
            return glm::vec3(0.0f);
        if (d0 <= 0.0f)
            return (c.value - b.value) * (span / d1);
        if (d1 <= 0.0f)
            return (b.value - a.value) * (span / d0);
        glm::vec3 slope0 = (b.value - a.value) / d0;
        glm::vec3 slope1 = (c.value - b.value) / d1;
        // Each slope is weighted by the opposite gap, so the nearer neighbour counts more. Values
        // 0, 1, 5 at times 0, 1, 3 have slopes 1 and 2 around the middle key, and in the first
        // segment (span 1) its tangent is (1 * 2 + 2 * 1) / 3 = 4/3.
        return (slope0 * d1 + slope1 * d0) * (span / (d0 + d1));
    };
    glm::vec3 m1 = tangent(k0, k1, k2);
    glm::vec3 m2 = tangent(k1, k2, k3);
    float s2 = s * s;
    float s3 = s2 * s;
    // Hermite weights: at s = 0 only k1 counts and at s = 1 only k2, so the curve passes through
    // its keys. For values 0, 1, 5 at times 0, 1, 3, time 0.5 has tangents 1 and 4/3 and weights
    // 0.5, 0.125, 0.5 and -0.125, giving about 0.458.
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    return k1.value * h00 + m1 * h10 + k2.value * h01 + m2 * h11;
}

glm::vec3 TransformTrack::samplePosition(float time) const {
    return sampleVec(m_positions, time, m_interpolation == PositionInterpolation::CatmullRom);
}

glm::vec3 TransformTrack::sampleScale(float time) const {
    return m_scales.empty() ? glm::vec3(1.0f) : sampleVec(m_scales, time, false);
}

glm::quat TransformTrack::sampleRotation(float time) const {
    if (m_rotations.empty())
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (m_rotations.size() == 1 || time <= m_rotations.front().time)
        return m_rotations.front().value;
    if (time >= m_rotations.back().time)
        return m_rotations.back().value;
    std::size_t i = segment(m_rotations, time);
    const auto& k1 = m_rotations[i];
    const auto& k2 = m_rotations[i + 1];
    float span = k2.time - k1.time;
    float s = span > 0.0f ? (time - k1.time) / span : 1.0f;
    // glm::slerp takes the shorter arc.
    return glm::normalize(glm::slerp(k1.value, k2.value, s));
}

void TransformTrack::apply(Transform& transform, float time) const {
    // A channel without keys is left alone; otherwise the samplers' defaults of zero, identity and
    // one would overwrite the transform's own values.
    if (!m_positions.empty())
        transform.setLocalPosition(samplePosition(time));
    if (!m_rotations.empty())
        transform.setLocalRotation(sampleRotation(time));
    if (!m_scales.empty())
        transform.setLocalScale(sampleScale(time));
}

// ---- AnimationClip

float AnimationClip::length() const {
    // Zero counts as a set length; only a negative one falls back to the latest key time of the
    // tracks.
    if (m_length >= 0.0f)
        return m_length;
    float t = 0.0f;
    for (const auto& track : m_tracks)
        t = std::max(t, track.lastKeyTime());
    return t;
}

TransformTrack& AnimationClip::track(std::string_view path) {
    for (auto& t : m_tracks)
        if (t.path() == path)
            return t;
    return m_tracks.emplace_back(std::string(path));
}

void AnimationClip::addEvent(AnimationEvent event) {
    auto events = std::make_shared<std::vector<AnimationEvent>>(*m_events);
    // Inserting after events of the same time keeps those in the order they were added.
    auto it = std::upper_bound(events->begin(), events->end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events->insert(it, std::move(event));
    m_events = std::move(events);
    ++m_eventsVersion;
}

int AnimationClip::removeEvents(std::string_view functionName) {
    auto events = std::make_shared<std::vector<AnimationEvent>>(*m_events);
    auto removed =
        std::erase_if(*events, [&](const AnimationEvent& e) { return e.functionName == functionName; });
    // Without a match the version stays as it is, since raising it would make a running fireEvents
    // drop its remaining events.
    if (removed) {
        m_events = std::move(events);
        ++m_eventsVersion;
    }
    return static_cast<int>(removed);
}

void AnimationClip::clearEvents() {
    if (m_events->empty())
        return;
    m_events = std::make_shared<const std::vector<AnimationEvent>>();
    ++m_eventsVersion;
}

} // namespace Corvane::Velomir::Platform
