#pragma once
// Plays the whole game as a demo, with the taps a player would make: a double tap through each
// intro scene, start on the home screen, the open level in the shop, and on the result the next
// level when it is offered, else a retry. In the shop it first buys the cheapest aeroplane it can
// afford, on the shelf (bought, it is the one flown). The tutorial offered on the first visit of the shop is
// taken and played to its end (the pilot flies each practice; next is pressed once it is cleared);
// other prompts are answered with cancel when they offer it, else confirmed. The flying itself is the
// autoplay pilot's.
//
// Taps are injected touches: they travel the input system and the event system like a finger's,
// so they reach only what a player could reach.
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Component.h"

namespace Corvane::Velomir::Platform {
class SceneObject;
}

namespace Corvane::Velomir::App {

class DemoPlayer : public Platform::Component {
public:
    // Seconds a screen is shown before the demo acts on it, so a viewer sees each one.
    float lookSeconds = 1.5f;

protected:
    void update() override;

private:
    void Tap(glm::vec2 screen);
    // The centre of a UI element on screen; false when it is not laid out on screen.
    static bool ScreenCentre(const Platform::SceneObject& object, glm::vec2& centre);
    bool AnswerPrompt();
    bool SkipIntroScene();
    bool PressStart();
    bool PressShopConfirm();
    bool BuyAPlane();
    bool PressResultButton();
    bool PressGuideNext();

    double m_nextAction = 0.0;
    double m_secondTapAt = -1.0;
    glm::vec2 m_secondTap{0.0f};
    bool m_touchDown = false;
    glm::vec2 m_touchAt{0.0f};
    std::string m_scene;
    double m_sceneSince = 0.0;
    double m_resultSince = -1.0;
    // When the tutorial's current step began.
    int m_guideStep = -1;
    double m_guideStepSince = 0.0;
};

} // namespace Corvane::Velomir::App
