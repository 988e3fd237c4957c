#pragma once
// Keyframed transform animation. A clip holds one track per animated transform (the animated
// object itself, or a descendant by slash path), each with optional position, rotation and scale
// keys, plus events that call a method by name on the animated object at a clip time.
//
// Clips are built in code and shared: every Animation or Animator that plays a clip sees the same
// keys and the same events, so adding or removing an event affects every player of that clip.
//
//   auto clip = AnimationClip::create("flypast");
//   clip->setWrapMode(WrapMode::Once);
//   clip->track().position(0, {0, 0, -50}).position(5, {0, 10, 80}).euler(0, {0, 0, 0}).euler(5, {0, 0, 30});
//   clip->addEvent({4.0f, "Trigger_3s_Code"});
#include <cstdint>
#include <deque>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Message.h"

namespace Corvane::Velomir::Platform {

class Transform;

enum class WrapMode : std::uint8_t {
    Once,         // plays to the end, holds the last pose and stops (the state's time returns to 0)
    Loop,         // starts over at the end; events fire again every cycle
    ClampForever, // holds the last pose and keeps playing until stopped
};

enum class PositionInterpolation : std::uint8_t {
    Linear,
    // A smooth curve through every key (Hermite segments with Catmull-Rom tangents that take the
    // spacing of the keys in time into account); for flight paths recorded as samples.
    CatmullRom,
};

// Euler angles in degrees with the transforms' convention (z, then x, then y).
glm::quat eulerDegrees(const glm::vec3& degrees);

struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    MessageArg argument{};
    // When set, an event that no component of the object answers is logged as an error.
    bool requireReceiver = true;
};

class TransformTrack {
public:
    explicit TransformTrack(std::string path = {}) : m_path(std::move(path)) {}

    // Slash path from the animated object; empty for the object itself.
    const std::string& path() const { return m_path; }

    // Keys may be added in any order; a key at an existing time replaces it.
    TransformTrack& position(float time, const glm::vec3& value);
    TransformTrack& rotation(float time, const glm::quat& value);
    TransformTrack& euler(float time, const glm::vec3& degrees) {
        return rotation(time, eulerDegrees(degrees));
    }
    TransformTrack& scale(float time, const glm::vec3& value);
    TransformTrack& interpolation(PositionInterpolation mode) {
        m_interpolation = mode;
        return *this;
    }
    PositionInterpolation interpolation() const { return m_interpolation; }

    bool hasPosition() const { return !m_positions.empty(); }
    bool hasRotation() const { return !m_rotations.empty(); }
    bool hasScale() const { return !m_scales.empty(); }
    std::size_t positionKeyCount() const { return m_positions.size(); }
    float lastKeyTime() const;

    // Values at a time; before the first key the first value, after the last the last.
    glm::vec3 samplePosition(float time) const;
    glm::quat sampleRotation(float time) const;
    glm::vec3 sampleScale(float time) const;
    // Writes the animated parts of the pose to the transform's local values.
    void apply(Transform& transform, float time) const;

private:
    template <class V> struct Key {
        float time;
        V value;
    };
    template <class V> static void insert(std::vector<Key<V>>& keys, float time, const V& value);
    template <class V> static std::size_t segment(const std::vector<Key<V>>& keys, float time);
    glm::vec3 sampleVec(const std::vector<Key<glm::vec3>>& keys, float time, bool smooth) const;

    std::string m_path;
    PositionInterpolation m_interpolation = PositionInterpolation::Linear;
    std::vector<Key<glm::vec3>> m_positions;
    std::vector<Key<glm::quat>> m_rotations;
    std::vector<Key<glm::vec3>> m_scales;
};

class AnimationClip {
public:
    explicit AnimationClip(std::string name) : m_name(std::move(name)) {}
    static std::shared_ptr<AnimationClip> create(std::string name) {
        return std::make_shared<AnimationClip>(std::move(name));
    }

    const std::string& name() const { return m_name; }
    // The length set, or else the time of the last key of any track.
    float length() const;
    void setLength(float seconds) { m_length = seconds; }
    WrapMode wrapMode() const { return m_wrapMode; }
    void setWrapMode(WrapMode mode) { m_wrapMode = mode; }

    // The track of a transform (created on first use); "" is the animated object itself.
    TransformTrack& track(std::string_view path = {});
    const std::deque<TransformTrack>& tracks() const { return m_tracks; }

    // --- events, kept in time order (events of equal time in the order added)
    void addEvent(AnimationEvent event);
    void addEvent(float time, std::string functionName, bool requireReceiver = true) {
        addEvent(AnimationEvent{time, std::move(functionName), {}, requireReceiver});
    }
    // Removes the events calling this method; returns how many.
    int removeEvents(std::string_view functionName);
    void clearEvents();
    int eventCount() const { return static_cast<int>(m_events->size()); }
    const std::vector<AnimationEvent>& events() const { return *m_events; }
    // The event list as it is now; it stays unchanged while the clip's events are edited.
    std::shared_ptr<const std::vector<AnimationEvent>> eventsSnapshot() const { return m_events; }
    // Changes whenever the event list changes (a player firing events stops when it does).
    std::uint32_t eventsVersion() const { return m_eventsVersion; }

private:
    std::string m_name;
    float m_length = -1.0f;
    WrapMode m_wrapMode = WrapMode::Once;
    std::deque<TransformTrack> m_tracks; // a deque: track references stay valid as tracks are added
    // Copied on every change, so that events being fired are never edited under the caller.
    std::shared_ptr<const std::vector<AnimationEvent>> m_events =
        std::make_shared<const std::vector<AnimationEvent>>();
    std::uint32_t m_eventsVersion = 0;
};

} // namespace Corvane::Velomir::Platform
