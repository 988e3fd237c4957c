#pragma once
// Everything an editor would author, built in code: the object templates of the game manager, the
// flight rig and the note manager, and the scenes.
namespace Corvane::Velomir::Platform {
class Engine;
}

namespace Corvane::Velomir::Content {

// Registers every template and scene of the game with the engine.
void RegisterGame(Platform::Engine& engine);

// The templates on their own (tests build a level without the scenes' scenery).
void RegisterTemplates(Platform::Engine& engine);

} // namespace Corvane::Velomir::Content
