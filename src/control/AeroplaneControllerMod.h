#pragma once
// A rigid-body aeroplane: engine thrust, lift that grows with the square of the forward speed and
// fades toward a stall-free top speed, drag that grows with speed, control torques, and the
// aerodynamic pull that turns the nose and the velocity toward each other. Whoever flies it (an
// autopilot, a script) calls Move once per physics step. The player's aeroplane does not use it:
// it follows its recorded path.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class RigidBody;
}

namespace Corvane::Velomir::InputController {

class AeroplaneControllerMod : public Platform::Component {
public:
    float m_MaxEnginePower = 40.0f;
    float m_Lift = 0.002f;
    // Lift is gone at this forward speed.
    float m_ZeroLiftSpeed = 300.0f;
    float m_RollEffect = 1.0f;
    float m_PitchEffect = 1.0f;
    float m_YawEffect = 0.2f;
    float m_BankedTurnEffect = 0.5f;
    float m_AerodynamicEffect = 0.02f;
    float m_AutoTurnPitch = 0.5f;
    float m_AutoRollLevel = 0.2f;
    float m_AutoPitchLevel = 0.2f;
    float m_AirBrakesEffect = 3.0f;
    float m_ThrottleChangeSpeed = 0.3f;
    float m_DragIncreaseFactor = 0.001f;
    // The forward speed the body is given when it starts.
    float m_InitSpeed = 10.0f;

    float Altitude() const { return m_altitude; }
    float Throttle() const { return m_throttle; }
    bool AirBrakes() const { return m_airBrakes; }
    float ForwardSpeed() const { return m_forwardSpeed; }
    float EnginePower() const { return m_enginePower; }
    float MaxEnginePower() const { return m_MaxEnginePower; }
    // Radians; 0 when level. A raised nose has a negative pitch, a right wing down a positive roll.
    float RollAngle() const { return m_rollAngle; }
    float PitchAngle() const { return m_pitchAngle; }
    float RollInput() const { return m_rollInput; }
    float PitchInput() const { return m_pitchInput; }
    float YawInput() const { return m_yawInput; }
    float ThrottleInput() const { return m_throttleInput; }
    Platform::RigidBody* Body() const { return m_Rigidbody.get(); }

    // Stores the inputs (each clamped to [-1, 1]) and runs one step of the model over the fixed
    // physics step. A positive pitch lowers the nose; a positive roll rolls to the left.
    void Move(float rollInput, float pitchInput, float yawInput, float throttleInput, bool airBrakes);
    // Engine off: the throttle runs down until Reset.
    void Immobilize() { m_Immobilized = true; }
    void Reset() { m_Immobilized = false; }

protected:
    void start() override;

private:
    void ClampInputs();
    void CalculateRollAndPitchAngles();
    void AutoLevel();
    void CalculateForwardSpeed();
    void ControlThrottle(float dt);
    void CalculateDrag();
    void CaluclateAerodynamicEffect(float dt);
    void CalculateLinearForces();
    void CalculateTorque();
    void CalculateAltitude();

    float m_altitude = 0.0f;
    float m_throttle = 0.0f;
    bool m_airBrakes = false;
    float m_forwardSpeed = 0.0f;
    float m_enginePower = 0.0f;
    float m_rollAngle = 0.0f;
    float m_pitchAngle = 0.0f;
    float m_rollInput = 0.0f;
    float m_pitchInput = 0.0f;
    float m_yawInput = 0.0f;
    float m_throttleInput = 0.0f;

    float m_OriginalDrag = 0.0f;
    float m_OriginalAngularDrag = 0.0f;
    float m_AeroFactor = 0.0f;
    bool m_Immobilized = false;
    float m_BankedTurnAmount = 0.0f;
    Platform::Ref<Platform::RigidBody> m_Rigidbody;
};

} // namespace Corvane::Velomir::InputController
