#pragma once
// The screens before the shop: the boot scene's logo card, the intro's five cut scenes and the home
// screen, and what the game manager's template carries for them (the intro manager and the loading
// indicator).
namespace Corvane::Velomir::Platform {
class Engine;
class SceneObject;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Content {

// The first scene: the logo card and the game manager's creator.
inline constexpr const char* kBootScene = "Boot";

struct StartOptions {
    // The intro plays on every run, not only the first.
    bool forceIntro = false;
};
// Applies to game managers built after the call.
void SetStartOptions(const StartOptions& options);

// "Boot", "piantou0", "piantou1", "piantou2", "piantou_wenzi", "piantou3" and "Home".
void RegisterStartScreens(Platform::Engine& engine);

// Adds the intro manager (with the intro's durations) and the loading indicator to the game
// manager's template and hands the indicator to its loading controller.
void BuildStartUpParts(Platform::SceneObject& gameManagerRoot);

} // namespace Corvane::Velomir::Content
