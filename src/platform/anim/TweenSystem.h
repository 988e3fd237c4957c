#pragma once
// The tween engine: a pool of tweens advanced once per frame in the engine's tween step (after
// animation, before the late per-frame ticks).
//
// Every tween has a target: a scene object (for the transform tweens) or any lifeline (for the
// getter/setter tweens). When the target is destroyed the tween is dropped at its next update
// without calling anything, because its setter and callbacks would reach into the destroyed object.
// Pass the lifeline of whatever the setter and callbacks touch.
//
// Tweens live in a pool that is sized once (init) and grows when it runs out; within its capacity
// creating, running and killing tweens allocates nothing (callbacks whose captures fit in a
// std::function's small buffer included). A tween created during the tween step (from a callback)
// first advances in the next frame.
#include <cstdint>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/anim/Ease.h"
#include "platform/anim/Tween.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {

class Transform;

class TweenSystem final : public Subsystem {
public:
    TweenSystem();
    ~TweenSystem() override;

    // The engine's tween system; added on first use when the app has not added it at start-up.
    // Add it at start-up: a subsystem added from inside another subsystem's frame hook would
    // disturb the engine's iteration over its subsystems.
    static TweenSystem& of(Engine& engine);

    // Sizes the pools. The sequence capacity is kept for compatibility; sequences are not built.
    void init(int tweenCapacity, int sequenceCapacity = 0);
    void setDefaultEase(Ease ease) { m_defaultEase = ease; }
    Ease defaultEase() const { return m_defaultEase; }

    // --- transform tweens (local space); the start value is read when the tween starts
    Tween scale(Transform& target, const glm::vec3& to, float duration);
    Tween scale(Transform& target, float to, float duration) {
        return scale(target, glm::vec3(to), duration);
    }
    Tween localMove(Transform& target, const glm::vec3& to, float duration);
    // Local Euler angles in degrees, interpolated angle by angle.
    Tween localRotate(Transform& target, const glm::vec3& toEuler, float duration,
                      RotateMode mode = RotateMode::Fast);
    // Shakes the local scale around its start value with `vibrato` swings per second, each one
    // turned by 180 degrees plus up to +-randomness degrees from the last; the swings shrink to
    // nothing when fadeOut is set. Ends exactly on the start scale. Random numbers come from the
    // engine's seeded generator.
    Tween shakeScale(Transform& target, float duration, const glm::vec3& strength, int vibrato = 10,
                     float randomness = 90.0f, bool fadeOut = true);

    // --- any value through a getter and a setter (audio volume, text alpha, counters, time scale)
    // `target` may be empty for a tween that outlives every object (then nothing guards it).
    Tween tweenFloat(std::shared_ptr<Lifeline> target, std::function<float()> getter,
                     std::function<void(float)> setter, float to, float duration);
    // Intermediate values are rounded to the nearest integer (halves to even).
    Tween tweenInt(std::shared_ptr<Lifeline> target, std::function<int()> getter,
                   std::function<void(int)> setter, int to, float duration);

    // Kills every tween (optionally completing each first); returns how many.
    int killAll(bool complete = false);
    // Kills the tweens whose target is this lifeline.
    int killTweensOf(const std::shared_ptr<Lifeline>& target, bool complete = false);

    // Alive tweens (playing, paused, delayed or completed but kept).
    std::size_t activeCount() const;
    std::size_t capacity() const { return m_slots.size(); }
    std::size_t sequenceCapacity() const { return m_sequenceCapacity; }

    void updateTweens(Engine& engine) override;
    // The tween step with explicit deltas (the frame hook passes the engine's).
    void advance(float deltaTime, float unscaledDeltaTime);

private:
    friend class Tween;
    enum class Kind : std::uint8_t { Scale, Position, Rotation, ShakeScale, Float, Int };
    enum class Phase : std::uint8_t { Free, Alive, Killed };

    struct Slot {
        std::uint32_t generation = 1;
        Phase phase = Phase::Free;
        Kind kind = Kind::Float;
        Ease ease = Ease::Linear;
        LoopType loopType = LoopType::Restart;
        RotateMode rotateMode = RotateMode::Fast;
        bool unscaled = false;
        bool autoKill = true;
        bool relative = false;
        bool paused = false;
        bool started = false;    // start values taken
        bool startFired = false; // start callback called for this run
        bool completed = false;
        bool fadeOut = true;
        int loops = 1;
        int completedLoops = 0;
        int vibrato = 10;
        float randomness = 90.0f;
        float duration = 0.0f;
        float delay = 0.0f;
        // Summed in double: N frames of 1/60 s then reach N/60 s, not a hair below.
        double delayElapsed = 0.0;
        double elapsed = 0.0;    // within the current cycle
        std::uint32_t epoch = 0; // bumped by restart, complete and kill (callbacks may do either)
        std::shared_ptr<Lifeline> target;
        Transform* transform = nullptr;
        glm::vec3 to{0.0f};
        glm::vec3 from{0.0f};
        glm::vec3 change{0.0f};
        glm::vec3 end{0.0f};
        double scalarFrom = 0.0;
        double scalarTo = 0.0;
        std::function<float()> getFloat;
        std::function<void(float)> setFloat;
        std::function<int()> getInt;
        std::function<void(int)> setInt;
        std::vector<glm::vec3> shakePoints; // offsets from the start scale, the last one zero
        std::vector<float> shakeEnds;       // each swing's end as a fraction of the duration
        std::function<void()> onStart;
        std::function<void()> onComplete;
        std::function<void()> onKill;
    };

    Tween create(Kind kind, std::shared_ptr<Lifeline> target, float duration);
    Slot* live(const Tween& handle);
    const Slot* live(const Tween& handle) const;
    void step(Slot& slot, std::uint32_t index, float dt);
    void startup(Slot& slot);
    void apply(Slot& slot);
    void makeShake(Slot& slot);
    void finish(std::uint32_t index, bool fireComplete);
    void killSlot(std::uint32_t index, bool complete);
    void call(const std::function<void()>& callback);
    void release(std::uint32_t index);
    template <class Match> int killWhere(Match match, bool complete);
    void markKilled(Slot& slot);
    void sweep();

    std::deque<Slot> m_slots; // a deque: references stay valid while the pool grows
    std::vector<std::uint32_t> m_free;
    std::vector<std::uint32_t> m_active; // creation order
    std::size_t m_sequenceCapacity = 0;
    Ease m_defaultEase = Ease::Linear;
    std::size_t m_killed = 0; // killed and not yet freed
    int m_busy = 0;           // inside the tween step or a callback: killed slots are freed afterwards
};

} // namespace Corvane::Velomir::Platform
