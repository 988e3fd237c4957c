#pragma once
// The rules lesson: four short panels on invincibility, the kinds of notes, and hitting and missing
// single and long notes, with an arrow pointing at the health display while the first one shows.
#include <glm/glm.hpp>

#include "platform/anim/Tween.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::NoviceGuide {

class Rule : public Platform::Component {
public:
    // The invincibility while the player reads the first panel (seconds: far longer than any read).
    static constexpr float k_readingInvincibility = 2147483648.0f;

    Platform::Ref<Platform::SceneObject> m_arrow;
    Platform::Ref<Platform::SceneObject> m_promptInvincible, m_promptNodeKind, m_promptNodeSingle,
        m_promptNodeLong;
    Platform::Ref<Platform::SceneObject> m_hitMissSingle, m_hitMissLong;
    int m_currentStep = -1;
    // The arrow's authored place (for a laid-out arrow its anchored position), kept when created.
    glm::vec3 m_originArrowPos{0.0f};

    void ResetUI();
    void Show();
    // Acts on the current step and moves on; false once the lesson is over.
    bool NextStep();
    void Hide();

protected:
    void awake() override;
    void onDestroy() override;

private:
    void StartArrow();
    void StopArrow();

    Platform::Tween m_arrowAnim;
    // The first panel's shield is up (it goes with the panel, or when the lesson is left).
    bool m_shielding = false;
};

} // namespace Corvane::Velomir::NoviceGuide
