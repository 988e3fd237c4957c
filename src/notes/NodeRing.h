#pragma once
// The small rings along a long-note trail: one at the head and one every ringOffset points,
// each facing along the trail. Rings appear as the trail is built and vanish as it is eaten.
// The copies are made once and reused by every trail the long-note object shows.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Notes {

class NodeRing : public Platform::Component {
public:
    // The ring template and the parent of its copies.
    Platform::ObjectTemplate dot;
    Platform::Ref<Platform::SceneObject> container;
    // The copies, in order along the trail.
    std::vector<Platform::Ref<Platform::SceneObject>> m_dots;
    int m_initDotCount = 30;
    int m_generateDotOffset = 4;
    // One ring every this many points.
    int ringOffset = 4;
    // Largest point count seen for the current trail.
    int m_maxCount = 0;
    // Points eaten minus one.
    int m_currentFirstIndex = 0;
    // The last point already given its ring.
    int m_currentLastIndex = -1;

    // Makes that many inactive copies of dot under container.
    void GenarateDots(int dotCount);
    // Follows the trail: places rings on new points while it grows, hides them while it is eaten.
    void UpdatePos(const std::vector<glm::vec3>& positions);
    void HideAll();

protected:
    void awake() override;
    void onDisable() override;

private:
    void PlaceRing(int ring, const glm::vec3& at, const glm::vec3& towards);
    void HideRing(int ring);
};

} // namespace Corvane::Velomir::Notes
