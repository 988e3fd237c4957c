#pragma once
// What Animation and Animator share: membership of the animation step while enabled, the binding
// of a clip's tracks to the transforms under the object, and the firing of a clip's events.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {

class AnimationSystem;
class SceneObject;

// The transforms a clip's tracks animate under a root object, resolved once per clip.
class ClipBinding {
public:
    void apply(SceneObject& root, const AnimationClip& clip, float time);

private:
    const AnimationClip* m_clip = nullptr;
    std::size_t m_trackCount = 0;
    std::vector<Ref<SceneObject>> m_targets;
};

class AnimatedComponent : public Component {
public:
    ~AnimatedComponent() override;

protected:
    friend class AnimationSystem;
    void onEnable() override;
    void onDisable() override;
    // One step of `deltaTime` game seconds (the component applies its own speed).
    virtual void advanceAnimation(float deltaTime) = 0;

    // What one step of playback covers, in the state's own (unwrapped) time.
    struct Window {
        float from = 0.0f;
        float to = 0.0f;
        bool includeFrom = false; // a start or a jump: an event exactly at `from` fires too
        bool loop = false;
        float length = 0.0f;
    };

    // Fires the clip's events inside the window, in time order, each by calling its method on this
    // object's components. After each call `stillValid()` is asked whether playback is unchanged;
    // when it is not (stopped, restarted, time set, events changed, object gone) the rest are
    // dropped. Returns false when it stopped early.
    template <class StillValid>
    bool fireEvents(const AnimationClip& clip, const Window& w, StillValid stillValid);

private:
    bool deliver(const AnimationClip& clip, const AnimationEvent& event);

    AnimationSystem* m_system = nullptr;
    std::size_t m_memberIndex = 0;
};

template <class StillValid>
bool AnimatedComponent::fireEvents(const AnimationClip& clip, const Window& w, StillValid stillValid) {
    // A snapshot: a handler may add or remove events of this very clip while it runs.
    const std::shared_ptr<const std::vector<AnimationEvent>> snapshot = clip.eventsSnapshot();
    const auto& events = *snapshot;
    if (events.empty() || w.to < w.from)
        return true;
    const std::uint32_t version = clip.eventsVersion();
    const std::shared_ptr<Lifeline> life = lifeline();
    auto inWindow = [&](float t) { return (t > w.from || (w.includeFrom && t == w.from)) && t <= w.to; };
    auto fire = [&](const AnimationEvent& e) {
        deliver(clip, e);
        return life->alive && clip.eventsVersion() == version && stillValid();
    };
    if (!w.loop || w.length <= 0.0f) {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (inWindow(events[i].time) && !fire(events[i]))
                return false;
        return true;
    }
    // A looping state's time runs on past the clip's length; its events come round every cycle.
    auto first = static_cast<long long>(std::floor(w.from / w.length));
    auto last = static_cast<long long>(std::floor(w.to / w.length));
    if (last - first > 64)
        first = last - 64; // a huge step: only the latest cycles matter
    for (long long cycle = first; cycle <= last; ++cycle) {
        float base = static_cast<float>(cycle) * w.length;
        for (std::size_t i = 0; i < events.size(); ++i)
            if (inWindow(base + events[i].time) && !fire(events[i]))
                return false;
    }
    return true;
}

} // namespace Corvane::Velomir::Platform
