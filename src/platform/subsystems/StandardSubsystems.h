#pragma once
// The engine's standard subsystems and the one order they are added in. Within a frame hook the
// engine calls subsystems in the order they were added, so this order decides what runs first
// where two share a hook:
//   pollInput   the window (RenderSystem) pumps SDL's events, then the input system reads them;
//   afterClocks the audio system mixes a headless frame, then the UI lays out.
// Each of the others has a hook of its own: physics fixedStep, the event system uiEvents,
// animation animate, tweens updateTweens, the renderer render. The executable and every test
// fixture assemble their engines here, so a test runs the frame the game runs.
#include <optional>

#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderSystem.h"

namespace Corvane::Velomir::Platform {

class AnimationSystem;
class EventSystem;
class InputSystem;
class PhysicsSystem;
class TweenSystem;
class UiSystem;

// Which of the standard subsystems to add; the fields are in the standard order.
struct SubsystemSet {
    bool animation = false;
    bool tweens = false;
    // None: no renderer.
    std::optional<RenderOptions> render{};
    bool input = false;
    // None: no audio system.
    std::optional<AudioSystemOptions> audio{};
    bool physics = false;
    bool events = false;
    bool ui = false;

    // Everything the game runs; `render` as the presentation asks (none: no renderer).
    static SubsystemSet game(std::optional<RenderOptions> render);
};

// The subsystems of a set (null where not asked for).
struct StandardSubsystems {
    AnimationSystem* animation = nullptr;
    TweenSystem* tweens = nullptr;
    RenderSystem* render = nullptr;
    InputSystem* input = nullptr;
    AudioSystem* audio = nullptr;
    PhysicsSystem* physics = nullptr;
    EventSystem* events = nullptr;
    UiSystem* ui = nullptr;
};

// Adds the set's subsystems in the standard order; one the engine already has is kept as it is.
// A window's events are handed to the input system, which learns the screen size from it.
StandardSubsystems addStandardSubsystems(Engine& engine, const SubsystemSet& set);

} // namespace Corvane::Velomir::Platform
