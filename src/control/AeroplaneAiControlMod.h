#pragma once
// An autopilot for the rigid-body aeroplane on the same object: every physics step it steers
// toward its target, wandering a little from side to side so that a flight of them never flies in
// lockstep. It climbs straight ahead until it is high enough, then banks into its turns.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class Transform;
class SceneObject;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::InputController {

class AeroplaneControllerMod;

class AeroplaneAiControlMod : public Platform::Component {
public:
    float m_RollSensitivity = 0.2f;
    float m_PitchSensitivity = 0.5f;
    float m_LateralWanderDistance = 5.0f;
    float m_LateralWanderSpeed = 0.11f;
    // Degrees.
    float m_MaxClimbAngle = 45.0f;
    float m_MaxRollAngle = 45.0f;
    // Steering grows by this much per unit of forward speed.
    float m_SpeedEffect = 0.01f;
    float m_TakeoffHeight = 20.0f;
    Platform::Ref<Platform::SceneObject> m_Target;
    Platform::Ref<AeroplaneControllerMod> m_AeroplaneController;
    // Where this aeroplane's wander is read from the noise, in [0, 100); drawn from the game's
    // random numbers when it wakes unless the scene sets it.
    float m_RandomPerlin = -1.0f;
    bool m_TakenOff = false;

    void SetTarget(Platform::SceneObject* target) { m_Target = target; }
    // Back on the ground: the climb-out starts again.
    void Reset() { m_TakenOff = false; }
    // One step of the autopilot (the physics step runs it).
    void Step();

protected:
    void awake() override;
    void start() override;
};

} // namespace Corvane::Velomir::InputController
