#pragma once
// The engine's standard subsystems and the one order they are added in. Within a frame hook the
// engine calls subsystems in the order they were added, so this order decides what runs first
// where two share a hook:
//   pollInput   the window (RenderSystem) pumps SDL's events, then the rewarded-video service
//               looks (a video's first frame already keeps taps from the game), then the input
//               system reads them;
//   afterClocks the video service steps its clock and raises its reports, the audio system mixes
//               a headless frame, then the UI finds the renderer and the event system.
//   uiEvents    the video cover takes taps first, then the event system hands the rest out.
// Each of the others has a hook of its own: physics fixedStep, animation animate, tweens updateTweens, the
// renderer render. The executable and every test fixture assemble their engines here, so a test runs the
// frame the game runs.
#include <filesystem>
#include <optional>

#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/RewardVideoService.h"

namespace Corvane::Velomir::Platform {

class AnalyticsClient;
class AnimationSystem;
class EventSystem;
class InputSystem;
class PhysicsSystem;
class TweenSystem;
class UiSystem;
class VideoOverlay;

// Which of the standard subsystems to add; the fields are in the standard order.
struct SubsystemSet {
    bool animation = false;
    bool tweens = false;
    // None: no renderer.
    std::optional<RenderOptions> render{};
    // None: no rewarded-video service (one is added with default options on first use).
    std::optional<RewardVideoOptions> rewardVideo{};
    // The video's full-screen cover with its close button (needs the renderer and the service).
    bool videoOverlay = false;
    bool input = false;
    // None: no audio system.
    std::optional<AudioSystemOptions> audio{};
    bool physics = false;
    bool events = false;
    bool ui = false;
    // The folder the analytics client appends its events to (none: no client).
    std::optional<std::filesystem::path> analytics{};

    // Everything the game runs; `render` as the presentation asks (none: no renderer).
    static SubsystemSet game(std::optional<RenderOptions> render, RewardVideoOptions ads = {},
                             std::filesystem::path analyticsFolder = {});
};

// The subsystems of a set (null where not asked for).
struct StandardSubsystems {
    AnimationSystem* animation = nullptr;
    TweenSystem* tweens = nullptr;
    RenderSystem* render = nullptr;
    RewardVideoService* rewardVideo = nullptr;
    VideoOverlay* videoOverlay = nullptr;
    InputSystem* input = nullptr;
    AudioSystem* audio = nullptr;
    PhysicsSystem* physics = nullptr;
    EventSystem* events = nullptr;
    UiSystem* ui = nullptr;
    AnalyticsClient* analytics = nullptr;
};

// Adds the set's subsystems in the standard order; one the engine already has is kept as it is.
// A window's events are handed to the input system, which learns the screen size from it.
StandardSubsystems addStandardSubsystems(Engine& engine, const SubsystemSet& set);

} // namespace Corvane::Velomir::Platform
