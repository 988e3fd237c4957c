#pragma once
// A long note: a trail of points along the flight path, drawn as a line with a ball at its head
// and small rings along it. The note scheduler builds the trail point by point ahead of the
// aeroplane and eats it point by point from the head's time on; this component holds the trail
// and its look.
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "notes/Note.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Task.h"

namespace Corvane::Velomir::Platform {
class AudioClip;
class AudioSource;
class LineRenderer;
class ParticleSystem;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Notes {

class NodeRing;

class H_LongNote : public Platform::Component {
public:
    // Room for the points of a long hold, reserved once so that building a trail never allocates.
    static constexpr std::size_t k_reservedPoints = 128;

    std::optional<Note> m_note;
    Platform::Ref<Platform::AudioSource> noteAudio;
    Platform::Ref<Platform::LineRenderer> m_renderer;
    // The trail's points in world space, head first; eaten points are removed from the front.
    // Only meaningful while HasPositions(): a freed trail has no point list at all.
    std::vector<glm::vec3> positions;
    Platform::Ref<Platform::SceneObject> ball;
    // Parent of the ball, moved to the first point; the focus marker's target.
    Platform::Ref<Platform::SceneObject> ballParent;
    // The eating effect, moved along the trail.
    Platform::Ref<Platform::SceneObject> particalSystem0;
    // Shown until the head is eaten.
    Platform::Ref<Platform::SceneObject> keepPartical0;
    Platform::Ref<Platform::SceneObject> keepPartical1;
    // Completion bursts.
    Platform::Ref<Platform::ParticleSystem> noteParticle1;
    Platform::Ref<Platform::ParticleSystem> noteParticle2;
    // The building and eating tasks of this trail (owned by the note scheduler).
    Platform::TaskHandle SetCor;
    Platform::TaskHandle EatCor;
    glm::vec4 startColor{0.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.05f};
    // The rings along the trail, when the object has them.
    Platform::Ref<NodeRing> m_nodeGenerator;

    // Remembers the note and its clip; the volume is taken as recorded.
    void SetNoteData(const Note& note, std::shared_ptr<const Platform::AudioClip> clip, float vol);
    // The head is eaten: the clip sounds, the ball and the keep effects go.
    void HitFlight();
    // Draws the line through positions and lets the rings follow.
    void RefreshRenderer();
    void OnMiss();

    // A new, empty point list (keeping the reserved room).
    void StartPositions();
    bool HasPositions() const { return m_hasPositions; }
    // The trail's line colours.
    void SetLineColors(const glm::vec4& start, const glm::vec4& end);

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    bool m_hasPositions = false;
};

} // namespace Corvane::Velomir::Notes
