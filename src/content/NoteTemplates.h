#pragma once
// The look of the notes, authored in code: the single-note and long-note templates the note pool
// is filled from, the ring template of the long-note trails, the focus marker, and the note
// material with its light and dark textures.
#include <memory>

namespace Corvane::Velomir::Platform {
class Engine;
class Material;
class SceneObject;
class Texture;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Notes {
class H_NotePool;
}

namespace Corvane::Velomir::Content {

// Template names.
inline constexpr const char* k_noteTemplate = "Note";
inline constexpr const char* k_longNoteTemplate = "LongNote";
inline constexpr const char* k_longNoteRingTemplate = "LongNoteRing";

// Pool sizes: the notes placed within the pre-flight lead plus the seconds a judged note stays
// visible, for the densest chart, with room to spare.
inline constexpr int k_notePoolSize = 64;
inline constexpr int k_longNotePoolSize = 8;

// Registers the note, long-note and trail-ring templates.
void RegisterNoteTemplates(Platform::Engine& engine);

// A new note material ("Velomir/Note"); each note manager keeps its own, since it sets the
// texture by scene and copies it into the window materials.
std::shared_ptr<Platform::Material> NewNoteBaseMaterial();
// The note textures: light for dark and dusky skies, dark for bright ones. Made once.
const std::shared_ptr<Platform::Texture>& NoteTextureLight();
const std::shared_ptr<Platform::Texture>& NoteTextureDark();

// The catch area around a ring, as the child "CatchArea" of `ring`: a disc of radius 1, a veil with a
// rim, that its owner scales to the distance its judgement catches (the aeroplane's centre inside
// it scores). Without a material it takes one of its own.
Platform::SceneObject& BuildCatchArea(Platform::SceneObject& ring,
                                      std::shared_ptr<Platform::Material> material = nullptr);

// The focus marker on `focus`: a spinning dashed ring image as its first child, and the Focus
// component.
void BuildFocusMarker(Platform::SceneObject& focus);

// Sizes the pool and names its templates.
void ConfigureNotePool(Notes::H_NotePool& pool);

} // namespace Corvane::Velomir::Content
