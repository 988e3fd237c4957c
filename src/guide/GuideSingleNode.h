#pragma once
// The single-note practices of the gyro lesson: two notes left and right, two up and down, four on
// the axes, four on the diagonals. Notes count only in their fixed order, from the highest index
// down; each hit bursts, scores a point and plays the next guide sound.
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {
class ParticleSystem;
}
namespace Corvane::Velomir::Notes {
class H_NoteManager;
}

namespace Corvane::Velomir::NoviceGuide {

class GuideSingleNode : public Platform::Component {
public:
    std::vector<Platform::Ref<Platform::SceneObject>> m_nodes;
    std::vector<Platform::Ref<Platform::SceneObject>> m_nodeMeshes;
    std::vector<Platform::Ref<Platform::ParticleSystem>> m_boomEffects;
    Platform::Ref<Platform::SceneObject> m_flyer;
    glm::vec2 m_topNodePos{0.0f, 40.0f}, m_bottomNodePos{0.0f, -40.0f};
    glm::vec2 m_leftNodePos{-40.0f, 0.0f}, m_rightNodePos{40.0f, 0.0f};
    glm::vec2 m_leftTopPos{-24.0f, 24.0f}, m_rightBottomPos{24.0f, -24.0f};
    glm::vec2 m_leftBottomPos{-24.0f, -24.0f}, m_rightTopPos{24.0f, 24.0f};
    int m_nodeCountToHit = 0;
    Platform::Ref<Notes::H_NoteManager> m_nodeManager;
    float m_maxDist = 16.0f;
    std::function<void()> onNodeClear;
    float m_dispearTime = 3.0f;

    void StartXPractice();
    void StartYPractice();
    void StartXYPractice();
    void StartDiagonalPractice();
    void StopPractice();
    void showAllNodes(bool show);
    void AddFocusNode();
    void SetNodeManager(Notes::H_NoteManager* manager);
    void SetFlyer(Platform::SceneObject* flyer);

protected:
    void update() override;

private:
    void Lay(const std::vector<glm::vec2>& positions);
    Platform::Task HitEffect(int index);

    std::vector<Platform::TaskHandle> m_effects;
};

} // namespace Corvane::Velomir::NoviceGuide
