#pragma once
// The practice's two screens: the level book's practice panel in the shop, and the practice result
// on the flight rig's interface.
namespace Corvane::Velomir {
class H_Book;
}
namespace Corvane::Velomir::Platform {
class Engine;
class SceneObject;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Content {

// A canvas over the shop with the (hidden) practice panel of `book`; returns the panel's object,
// the one a control shows to open it.
Platform::SceneObject& BuildPracticePanel(Platform::Engine& engine, H_Book& book);
// The practice result under the rig's interface ("PracticeResultUI", hidden).
void BuildPracticeResult(Platform::SceneObject& ui);

} // namespace Corvane::Velomir::Content
