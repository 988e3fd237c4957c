#pragma once
// The settings panel: built once with the game manager, kept across scene loads, and opened by the
// settings controls of the home screen, the shop and the pause menu.
namespace Corvane::Velomir::Platform {
class Engine;
class SceneObject;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Content {

// Builds the panel's canvas on `canvasObject` and the panel ("SettingsPanel", hidden) under it.
void BuildSettingsPanel(Platform::SceneObject& canvasObject);
// The panel object that the settings controls show, or nothing when there is no panel.
Platform::SceneObject* SettingsPanelObject(Platform::Engine& engine);

} // namespace Corvane::Velomir::Content
