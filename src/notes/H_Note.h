#pragma once
// The visible part of a single note: the component on the child "Note" of every pooled note
// object, the part that the placement pattern offsets inside the ring. It remembers the note it
// shows and plays the hit and miss responses.
#include <memory>
#include <optional>

#include "notes/Note.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {
class AudioClip;
class AudioSource;
class Material;
class MeshRenderer;
class ParticleSystem;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Notes {

class H_NoteManager;

class H_Note : public Platform::Component {
public:
    // The pooled note object this component belongs to (its root).
    Platform::Ref<Platform::SceneObject> notePlane;
    Platform::Ref<H_NoteManager> manager;
    // The note shown; empty while the object is in the pool.
    std::optional<Note> m_note;
    // Position of the note in the level's note list (-1 while in the pool).
    int noteIndex = -1;
    Platform::Ref<Platform::ParticleSystem> noteParticle1;
    Platform::Ref<Platform::ParticleSystem> noteParticle2;
    Platform::Ref<Platform::AudioSource> noteAudio;
    Platform::Ref<Platform::MeshRenderer> m_mesh;
    Platform::Ref<Platform::SceneObject> highLightEffect;
    // The area the aeroplane's centre must cross for a hit, drawn around the ring: the judged
    // distance reaches well beyond the tube (it adds the aeroplane's radius), and a plane beside
    // the ring that still scores must be seen to be inside something. Its mesh has radius 1.
    Platform::Ref<Platform::SceneObject> catchArea;
    // Seconds a missed note stays visible.
    float m_dispearDuration = 3.0f;

    // Quiet records are raised to half volume so that a hit is always heard over the song.
    static constexpr float k_minHitVolume = 0.5f;

    void SetNoteData(const Note& note, std::shared_ptr<const Platform::AudioClip> clip, float vol);
    void SetMaterial(std::shared_ptr<Platform::Material> material);
    void SetHighLight(bool highLight);
    // Sizes the catch area to `radius`, in the note object's own units (it is scaled with it).
    void SetCatchRadius(float radius);
    // Flown through: reports the score, bursts, sounds the note and hides the ring. The sound
    // starts at once, or, given `soundAtSong`, when the song reaches that many seconds (at once
    // if the song is not playing or that moment has already been mixed).
    void HitFlight(int score, std::optional<double> soundAtSong = std::nullopt);
    // Flown past: greys the ring, buzzes, and lets it linger before it goes back to the pool.
    void MissFlight(std::shared_ptr<Platform::Material> grayMat);

    H_Note();

protected:
    void onEnable() override;
    void onDisable() override;
};

} // namespace Corvane::Velomir::Notes
