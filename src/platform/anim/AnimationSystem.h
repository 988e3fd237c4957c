#pragma once
// Drives every enabled Animation and Animator once per frame in the engine's animation step, on
// game time: a time scale of 0 holds every pose and no animation event fires.
#include <cstddef>
#include <vector>

#include "platform/core/Engine.h"

namespace Corvane::Velomir::Platform {

class AnimatedComponent;

class AnimationSystem final : public Subsystem {
public:
    // The engine's animation system; added on first use when the app has not added it at start-up
    // (add it at start-up: see TweenSystem::of).
    static AnimationSystem& of(Engine& engine);

    void animate(Engine& engine) override;
    // One animation step of `deltaTime` game seconds.
    void advance(float deltaTime);

    std::size_t memberCount() const { return m_members.size() - m_holes; }

private:
    friend class AnimatedComponent;
    void join(AnimatedComponent& member);
    void leave(AnimatedComponent& member);

    std::vector<AnimatedComponent*> m_members;
    std::size_t m_holes = 0;
};

} // namespace Corvane::Velomir::Platform
