#pragma once
// The tutorial level's overlay: the gyro lesson, then the rules lesson, behind one next button,
// with an exit button. Each press is a step; leaving reports the step reached ("step-" + number),
// finishing reports "step-11", and both go back to the shop. The game manager hands it the level's
// note manager and shows it.
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Notes {
class H_NoteManager;
}
namespace Corvane::Velomir::Platform {
class Button;
}

namespace Corvane::Velomir::NoviceGuide {

class Gyro;
class Rule;

class Guide : public Platform::Component {
public:
    Platform::Ref<Platform::SceneObject> m_flyer;
    // The flight rig the lessons are held in, and where it stands for them (its camera, aeroplane
    // and practices move with it). Placed on every show.
    Platform::Ref<Platform::SceneObject> m_stage;
    glm::vec3 m_stagePosition{0.0f};
    Platform::Ref<Platform::Button> m_nextBtn, m_exitBtn;
    Platform::Ref<Gyro> m_gyroGuide;
    Platform::Ref<Rule> m_ruleGuide;
    bool m_gyroGuideComplete = false;
    int m_currentStep = 1;

    void SetNodeManager(Notes::H_NoteManager* noteManager);
    void Show();
    void NextStep();
    void Exit();
    void Hide();
    Notes::H_NoteManager* nodeManager() const { return m_noteManager.get(); }

protected:
    void awake() override;

private:
    void SetGyroscope(bool enabled);

    Platform::Ref<Notes::H_NoteManager> m_noteManager;
};

} // namespace Corvane::Velomir::NoviceGuide
