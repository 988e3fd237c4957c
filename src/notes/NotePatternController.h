#pragma once
// Chooses where inside the control circle each note hangs. One point spirals around the flight
// path (its angle turning at a steady speed, its radius drifting between a minimum and the circle's
// edge) and every note takes the point's position after the time since the previous note, so notes
// close in time are close in space and the player follows a smooth, readable line. Long notes use
// the same point in a second mode: the turning direction flips at every long-note head and the
// trail winds on at the head's radius.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace Corvane::Velomir::Notes {

class NotePatternController : public Platform::Component {
public:
    // The moving point (radians and units); both are drawn at random when the controller starts.
    float startCircleAngleInRad = 0.0f;
    float startCircleRadius = 0.0f;
    // Minimum radius of long-note trails and of single notes (0.4 of the maximum at start).
    float m_startCircleMinRadius = 0.0f;
    float m_minNormalRadius = 0.0f;
    // The angle's modulus.
    float m_circleAngle = 6.2831855f;
    // Radius change per second; its sign flips at the bounds.
    float m_shrinkRadiusFactor = 0.8f;
    // Angular speed in radians per second; its sign flips at every long-note head.
    float m_shrinkAngleFactor = 2.0f;
    float m_maxRadius = 30.0f;

    float MaxRadius() const { return m_maxRadius; }
    void MaxRadius(float radius) { m_maxRadius = radius; }
    float ShrinkAngleFactor() const { return m_shrinkAngleFactor; }
    void ShrinkAngleFactor(float factor) { m_shrinkAngleFactor = factor; }

    // The next single-note offset (x, y) in the note's frame, elapsedTime after the previous one.
    glm::vec2 GiveRandomPosForSingle(float elapsedTime, bool adjustToMax, bool adjustToMin);
    // The next long-note offset (x, y, 0). radius, angle and shrinkAngleFactor are the trail's own
    // state; offset is the previous note's hold length (heads only).
    glm::vec3 GiveRandomPosForLong(float& radius, float& angle, float& shrinkAngleFactor, float elapsedTime,
                                   float offset, bool forHead, bool adjustToMax, bool adjustToMin);

    void RandomGenerateSingleParam(float elapsedTime);
    void RandomGenerateLongParam(float& radius, float& angle, float& shrinkAngleFactor, float elapsedTime,
                                 float offset, bool forHead);

    // Sets the minima and draws the starting point (also run when the controller starts).
    void InitPattern();

protected:
    void start() override;
};

} // namespace Corvane::Velomir::Notes
