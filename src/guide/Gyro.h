#pragma once
// The gyro lesson: a phone shows each tilt, then the player practises it: a left/right pair with
// the vertical axis locked, an up/down pair with the horizontal one locked, four notes on the axes,
// four on the diagonals, and a long note's trail. A cleared practice offers a retry; the guide's
// next button moves on. Every step shows its instruction, worded for the input the player steers
// with, and the illustration shows that device.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "guide/SteeringDevice.h"
#include "platform/anim/Tween.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Notes {
class H_NoteManager;
}
namespace Corvane::Velomir::Platform {
class LocalizedText;
}
namespace Corvane::Velomir::InputController {
class ControlManager;
}

namespace Corvane::Velomir::NoviceGuide {

class GuideLongNode;
class GuideSingleNode;

class Gyro : public Platform::Component {
public:
    Platform::Ref<Platform::SceneObject> m_arrowX, m_arrowY;
    Platform::Ref<Platform::SceneObject> m_mobile;
    Platform::Ref<Platform::SceneObject> m_promptX, m_promptY, m_promptSetting;
    // The instructions of the four-direction, diagonal and trail practices.
    Platform::Ref<Platform::SceneObject> m_promptXY, m_promptDiagonal, m_promptLong;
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
    // Words the instructions for `device` and shows its picture.
    void SetDevice(SteeringDevice device);
    SteeringDevice Device() const { return m_device; }
    // The illustration's tweens, made once (tests check they are never made twice).
    const Platform::Tween& rotateAnimX() const { return m_rotateAnimX; }
    const Platform::Tween& rotateAnimY() const { return m_rotateAnimY; }

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void SetGyroscope(bool enabled);
    void HidePanels();
    void PauseIllustration(Platform::Tween& tween);
    void ShowRetry();

    Platform::Tween m_rotateAnimX, m_rotateAnimY;
    Platform::Ref<InputController::ControlManager> m_control;
    SteeringDevice m_device = SteeringDevice::Phone;
    // Each instruction's text and its term as written for the phone.
    struct Instruction {
        Platform::Ref<Platform::LocalizedText> text;
        std::string term;
    };
    std::vector<Instruction> m_instructions;
};

} // namespace Corvane::Velomir::NoviceGuide
