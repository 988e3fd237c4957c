#pragma once
// The shop's "My music" page (shop/H_MyMusic): an overlay with its opener in the top left corner,
// a panel of the imported songs, one row each, and the bar of the import running behind it.
namespace Corvane::Velomir::Platform {
class Engine;
class SceneObject;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Content {

Platform::SceneObject& BuildMyMusicPage(Platform::Engine& engine);

} // namespace Corvane::Velomir::Content
