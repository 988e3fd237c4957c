#pragma once
// The long-note practice of the gyro lesson: a trail of 40 points from the note manager's pattern
// generator, flown through one point at a time. The trail is built once and restored whole on a
// retry.
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {
class LineRenderer;
class ParticleSystem;
} // namespace Corvane::Velomir::Platform
namespace Corvane::Velomir::Notes {
class H_NoteManager;
class NodeRing;
} // namespace Corvane::Velomir::Notes

namespace Corvane::Velomir::NoviceGuide {

class GuideLongNode : public Platform::Component {
public:
    Platform::Ref<Notes::H_NoteManager> m_nodeManager;
    Platform::Ref<Platform::SceneObject> m_flyer;
    Platform::Ref<Platform::SceneObject> m_longNode;
    // The trail's remaining points (world positions); unset until the first practice.
    std::optional<std::vector<glm::vec3>> m_positions;
    std::vector<glm::vec3> m_removedPositions;
    Platform::Ref<Platform::ParticleSystem> m_nodeParticle1, m_nodeParticle2;
    Platform::Ref<Platform::SceneObject> m_keepPartical0, m_keepPartical1;
    Platform::Ref<Platform::SceneObject> m_tailPartical;
    Platform::Ref<Platform::SceneObject> m_firstNode;
    Platform::Ref<Platform::LineRenderer> m_renderer;
    Platform::Ref<Notes::NodeRing> m_nodeGenerator;
    int m_nodeCount = 40;
    float m_maxDist = 10.0f;
    std::function<void()> onNodeClear;
    bool m_firstHit = false;

    void StartPractice();
    void StopPractice();
    void SetNodeManager(Notes::H_NoteManager* manager);
    void SetFlyer(Platform::SceneObject* flyer);
    void RefreshRenderer();

protected:
    void update() override;

private:
    void BuildTrail();
    void SetActive(const Platform::Ref<Platform::SceneObject>& o, bool active) {
        if (o)
            o->setActive(active);
    }
};

} // namespace Corvane::Velomir::NoviceGuide
