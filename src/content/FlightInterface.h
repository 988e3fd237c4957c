#pragma once
// The in-flight interface of the flight rig: the pause button, the combo caption and count, the
// invincibility bar and the screen-edge glow, and the result panel.
namespace Corvane::Velomir::Platform {
class SceneObject;
class Camera;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Content {

// Builds the interface under `ui` (the rig's "VRCameraUI", which already has the children
// "PauseBtn", "ComboTitle", "ResultUI" and "Guide") and wires it to the components on them and on
// `vehicles` (the health system).
void BuildFlightInterface(Platform::SceneObject& ui, Platform::Camera& camera,
                          Platform::SceneObject& vehicles);

// The pause menu under the rig's "ReturnUI": a continue button and the home button ("Image").
void BuildPauseMenu(Platform::SceneObject& returnUi);

// The prompt window's look under the game manager's "Canvas": the first child carries the
// PromptWindow; its message and buttons are built here and wired to it.
void BuildPromptWindow(Platform::SceneObject& canvas);

} // namespace Corvane::Velomir::Content
