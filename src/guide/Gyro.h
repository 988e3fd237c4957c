#pragma once
// The gyro lesson: a phone shows each tilt, then the player practises it: a left/right pair with
// the vertical axis locked, an up/down pair with the horizontal one locked, four notes on the axes,
// four on the diagonals, and a long note's trail. A cleared practice offers a retry; the guide's
// next button moves on.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/Tween.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Notes {
class H_NoteManager;
}

namespace Corvane::Velomir::NoviceGuide {

class GuideLongNode;
class GuideSingleNode;

class Gyro : public Platform::Component {
public:
    Platform::Ref<Platform::SceneObject> m_arrowX, m_arrowY;
    Platform::Ref<Platform::SceneObject> m_mobile;
    Platform::Ref<Platform::SceneObject> m_promptX, m_promptY, m_promptSetting;
    Platform::Ref<GuideSingleNode> m_singleNode;
    Platform::Ref<GuideLongNode> m_longNode;
    Platform::Ref<Platform::SceneObject> m_retryBtn;
    glm::quat m_mobileOriginRotation{1.0f, 0.0f, 0.0f, 0.0f};
    int m_currentStep = -1;

    void SetFlyer(Platform::SceneObject* flyer);
    void SetNodeManager(Notes::H_NoteManager* manager);
    void Show();
    void ResetUI();
    // Moves on to the next step; false once the lesson is over.
    bool NextStep();
    void Retry();
    void Hide();
    void HideSingleNodePractice();
    void HideLongNodePractice();
    // The illustration's tweens, made once (tests check they are never made twice).
    const Platform::Tween& rotateAnimX() const { return m_rotateAnimX; }
    const Platform::Tween& rotateAnimY() const { return m_rotateAnimY; }

protected:
    void awake() override;
    void onDestroy() override;

private:
    void SetGyroscope(bool enabled);
    void PauseIllustration(Platform::Tween& tween);
    void ShowRetry();

    Platform::Tween m_rotateAnimX, m_rotateAnimY;
};

} // namespace Corvane::Velomir::NoviceGuide
