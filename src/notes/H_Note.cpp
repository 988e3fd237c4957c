/*
 * Carries one pooled note through its life: the manager fills it in, gives it a window material,
 * and later has it answer a hit or a miss. Both answers schedule the object's return to the pool
 * through the manager and then change its look. Disabling wipes the note, index and clip, so the
 * next use starts empty.
 */
#include "notes/H_Note.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "notes/H_NoteManager.h"
#include "notes/NoteSfx.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace Corvane::Velomir::Notes {

using namespace Platform;

H_Note::H_Note() {
    // "HitFlight" arrives from the guide and from SendMessageToNote, with a score or with none.
    onMessage("HitFlight", [this](const MessageArg& arg) {
        // The pointer form yields null instead of throwing when the message carries no int, and
        // the score is then 1.
        const int* score = std::any_cast<int>(&arg);
        HitFlight(score ? *score : 1);
    });
}

// The manager sets the note and index before activating the child, so neither may be cleared here.
void H_Note::onEnable() {
    if (m_mesh)
        m_mesh->setEnabled(true);
    if (catchArea)
        catchArea->setActive(true);
}

void H_Note::onDisable() {
    m_note.reset();
    noteIndex = -1;
    if (noteAudio)
        noteAudio->setClip(nullptr);
    if (m_mesh)
        m_mesh->setEnabled(false);
    if (catchArea)
        catchArea->setActive(false);
}

void H_Note::SetNoteData(const Note& note, std::shared_ptr<const AudioClip> clip, float vol) {
    m_note = note;
    if (noteAudio) {
        noteAudio->setClip(std::move(clip));
        // A recorded 0.2 plays at 0.5, while 0.8 stays 0.8.
        noteAudio->setVolume(std::max(vol, k_minHitVolume));
    }
}

void H_Note::SetMaterial(std::shared_ptr<Material> material) {
    if (m_mesh)
        m_mesh->setMaterial(std::move(material));
}

void H_Note::SetHighLight(bool highLight) {
    if (highLightEffect)
        highLightEffect->setActive(highLight);
}

void H_Note::SetCatchRadius(float radius) {
    // The mesh has radius 1, so scale equals radius: a judged distance of 6 at note scale 2
    // arrives as 3.
    if (catchArea)
        catchArea->transform().setLocalScale(glm::vec3(radius));
}

void H_Note::HitFlight(int score, std::optional<double> soundAtSong) {
    if (manager)
        manager->EatNote(notePlane.get(), score, noteIndex);
    if (noteParticle1)
        noteParticle1->play();
    if (noteParticle2)
        noteParticle2->play();
    SetHighLight(false);
    // A clip that failed to load leaves the source without one: the hit counts, silently.
    if (noteAudio && noteAudio->clip()) {
        std::optional<double> frame;
        if (soundAtSong && manager && manager->audioSong)
            frame = manager->audioSong->mixerFrameAt(*soundAtSong);
        const double noteTime = m_note ? m_note->time : 0.0;
        noteAudio->playAt(frame ? std::llround(*frame) : VoiceStart::kNow, noteIndex, noteTime);
    }
    if (m_mesh)
        m_mesh->setEnabled(false);
    if (catchArea)
        catchArea->setActive(false);
}

// The caller reports the miss itself, whereas a hit's score goes out through EatNote.
void H_Note::MissFlight(std::shared_ptr<Material> grayMat) {
    if (manager)
        manager->DisappearNode(notePlane.get(), m_dispearDuration);
    SetHighLight(false);
    // Judged: what is left is the grey ring, no longer a target.
    if (catchArea)
        catchArea->setActive(false);
    SetMaterial(std::move(grayMat));
    if (NoteSfx::current)
        NoteSfx::current->PlayNoteSfx("miss");
}

} // namespace Corvane::Velomir::Notes
