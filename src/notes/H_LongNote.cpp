/*
 * Keeps the state of one pooled trail and pushes it to the line, rings, sound and effects.
 * Enabling restores the fresh look and disabling drops the note, clip and points, so a reused
 * object starts clean. In between, the scheduler calls StartPositions, appends to or erases from
 * the points directly, and must call RefreshRenderer after each change for it to be seen.
 */
#include "notes/H_LongNote.h"

#include "notes/NodeRing.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/LineRenderer.h"

namespace Corvane::Velomir::Notes {

using namespace Platform;

void H_LongNote::awake() {
    m_nodeGenerator = object().getComponent<NodeRing>();
    positions.reserve(k_reservedPoints);
}

void H_LongNote::onEnable() {
    SetLineColors(startColor, endColor);
    if (ball)
        ball->setActive(true);
    if (keepPartical0)
        keepPartical0->setActive(true);
    if (keepPartical1)
        keepPartical1->setActive(true);
}

void H_LongNote::onDisable() {
    m_note.reset();
    if (noteAudio)
        noteAudio->setClip(nullptr);
    positions.clear();
    // The eating task tests this flag, so it ends by itself once the object is switched off.
    m_hasPositions = false;
    if (m_renderer)
        m_renderer->setPositionCount(0);
    if (ball)
        ball->setActive(false);
}

void H_LongNote::SetNoteData(const Note& note, std::shared_ptr<const AudioClip> clip, float vol) {
    m_note = note;
    if (noteAudio) {
        noteAudio->setClip(std::move(clip));
        noteAudio->setVolume(vol);
    }
}

void H_LongNote::HitFlight() {
    if (noteAudio && noteAudio->clip())
        noteAudio->play();
    if (ball)
        ball->setActive(false);
    if (keepPartical0)
        keepPartical0->setActive(false);
    if (keepPartical1)
        keepPartical1->setActive(false);
}

void H_LongNote::RefreshRenderer() {
    if (m_renderer)
        m_renderer->setPositions(positions);
    if (m_nodeGenerator)
        m_nodeGenerator->UpdatePos(positions);
}

// Hides just the rings; the line stays drawn, and the scheduler recolours it separately.
void H_LongNote::OnMiss() {
    if (m_nodeGenerator)
        m_nodeGenerator->HideAll();
}

void H_LongNote::StartPositions() {
    positions.clear();
    m_hasPositions = true;
}

void H_LongNote::SetLineColors(const glm::vec4& start, const glm::vec4& end) {
    if (m_renderer)
        m_renderer->setColors(start, end);
}

} // namespace Corvane::Velomir::Notes
