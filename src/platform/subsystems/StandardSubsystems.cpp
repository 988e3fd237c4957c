/*
 * Describes which subsystems an engine should have and puts them in. SubsystemSet::game() fills in
 * the choices for the game, and addStandardSubsystems() works through a set in a fixed order and
 * returns pointers to what it added or found. The order matters because the video overlay is built
 * from the render system and the video service.
 */
#include "platform/subsystems/StandardSubsystems.h"

#include <SDL.h>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/TweenSystem.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Window.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/VideoOverlay.h"
#include "platform/ui/UiSystem.h"

namespace Corvane::Velomir::Platform {

namespace {
// An existing subsystem wins: `args` are then unused, so options in a set do not change one that
// was added earlier.
template <class T, class... Args> T* ensure(Engine& engine, Args&&... args) {
    if (T* existing = engine.subsystem<T>())
        return existing;
    return &engine.addSubsystem<T>(std::forward<Args>(args)...);
}
} // namespace

SubsystemSet SubsystemSet::game(std::optional<RenderOptions> render, RewardVideoOptions ads,
                                std::filesystem::path analyticsFolder) {
    SubsystemSet set;
    set.animation = true;
    set.tweens = true;
    set.render = std::move(render);
    // The overlay needs something to draw on, so asking for it without render options leaves it
    // off.
    set.videoOverlay = ads.overlay && set.render.has_value();
    set.rewardVideo = ads;
    set.input = true;
    set.audio = AudioSystemOptions{};
    set.physics = true;
    set.events = true;
    set.ui = true;
    set.analytics = std::move(analyticsFolder);
    return set;
}

// Entries missing from the set are not looked up, even if the engine already has such a subsystem.
StandardSubsystems addStandardSubsystems(Engine& engine, const SubsystemSet& set) {
    StandardSubsystems out;
    if (set.animation)
        out.animation = ensure<AnimationSystem>(engine);
    if (set.tweens)
        out.tweens = ensure<TweenSystem>(engine);
    // The first `engine` is for ensure(), the second goes to the constructor.
    if (set.render)
        out.render = ensure<RenderSystem>(engine, engine, *set.render);
    if (set.rewardVideo)
        out.rewardVideo = ensure<RewardVideoService>(engine, engine, *set.rewardVideo);
    if (set.videoOverlay && out.rewardVideo && out.render)
        out.videoOverlay = ensure<VideoOverlay>(engine, *out.rewardVideo, *out.render);
    if (set.input)
        out.input = ensure<InputSystem>(engine);
    if (out.render && out.input)
        if (Window* window = out.render->window()) {
            // The listener captures this copy of the pointer because `out` is local to the
            // function. The input system must live as long as the window can deliver events.
            InputSystem* input = out.input;
            window->addEventListener([input](const SDL_Event& event) { input->handleEvent(event); });
            input->setScreenSize(out.render->targetSize());
        }
    if (set.audio)
        out.audio = ensure<AudioSystem>(engine, engine, *set.audio);
    if (set.physics)
        out.physics = ensure<PhysicsSystem>(engine);
    if (set.events)
        out.events = ensure<EventSystem>(engine);
    if (set.ui)
        out.ui = ensure<UiSystem>(engine, engine);
    if (set.analytics)
        out.analytics = ensure<AnalyticsClient>(engine, *set.analytics);
    return out;
}

} // namespace Corvane::Velomir::Platform
