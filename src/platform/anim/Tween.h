#pragma once
// A handle to a running tween. Handles are small values; copies refer to the same tween. A handle
// whose tween has been killed (or has completed and was discarded) reads as inactive and ignores
// every call, so holders never need to check before killing.
//
//   Tween pulse = TweenSystem::of(engine).scale(button.transform(), glm::vec3(0.9f), 1.0f)
//                     .setLoops(-1, LoopType::Yoyo)
//                     .setUpdate(true);   // real time: runs on while the game is frozen
//
// Settings and callbacks belong at creation; they take effect from the tween's next update.
// Callbacks run on the main thread inside the tween step, in the order start (first update after
// the delay), complete, kill.
#include <cstdint>
#include <functional>

#include "platform/anim/Ease.h"

namespace Corvane::Velomir::Platform {

class TweenSystem;

enum class LoopType : std::uint8_t {
    Restart, // each cycle starts again from the start value
    Yoyo,    // every other cycle runs backwards
};

enum class RotateMode : std::uint8_t {
    Fast,      // each Euler angle takes the short way (at most 180 degrees)
    Beyond360, // the Euler angles move by exactly the difference, so 0 -> 720 spins twice
};

class Tween {
public:
    Tween() = default;

    Tween& setEase(Ease ease);
    Tween& setDelay(float seconds);
    // loops: cycles to play; 1 plays once, -1 loops until killed.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    // true: advances on unscaled time (independent of the time scale); false: on game time.
    Tween& setUpdate(bool unscaled);
    // false: a completed tween stays alive (inactive for isPlaying) and can be restarted.
    Tween& setAutoKill(bool autoKill);
    // The end value is taken as an offset from the start value.
    Tween& setRelative(bool relative = true);
    Tween& onStart(std::function<void()> callback);
    Tween& onComplete(std::function<void()> callback);
    Tween& onKill(std::function<void()> callback);

    // Ends the tween; with complete it first jumps to its end (and calls the complete callback).
    void kill(bool complete = false);
    // Jumps to the end of the last cycle; ignored for endless loops.
    void complete();
    // Back to the start value and playing again from the beginning (delay included or not).
    void restart(bool includeDelay = true);
    void pause();
    void play();

    // Alive: not killed (a completed tween that is not auto-killed stays alive).
    bool isActive() const;
    // Alive, not paused and not completed.
    bool isPlaying() const;
    bool isComplete() const;
    int completedLoops() const;
    // Forgets the tween without touching it.
    void reset() { *this = Tween(); }
    explicit operator bool() const { return isActive(); }
    bool operator==(const Tween& other) const = default;

private:
    friend class TweenSystem;
    Tween(TweenSystem* system, std::uint32_t index, std::uint32_t generation)
        : m_system(system), m_index(index), m_generation(generation) {}

    TweenSystem* m_system = nullptr;
    std::uint32_t m_index = 0;
    std::uint32_t m_generation = 0;
};

} // namespace Corvane::Velomir::Platform
