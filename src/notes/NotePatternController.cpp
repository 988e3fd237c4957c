#include "notes/NotePatternController.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace Corvane::Velomir::Notes {

void NotePatternController::start() {
    InitPattern();
}

void NotePatternController::InitPattern() {
    m_startCircleMinRadius = 0.4f * m_maxRadius;
    m_minNormalRadius = 0.4f * m_maxRadius;
    Platform::Random& random = engine().random();
    // range() includes its upper bound; folding 2π back to 0 keeps the angle in [0, 2π).
    startCircleAngleInRad = std::fmod(random.range(0.0f, m_circleAngle), m_circleAngle);
    startCircleRadius = random.range(m_minNormalRadius, m_maxRadius);
}

void NotePatternController::RandomGenerateSingleParam(float elapsedTime) {
    // fmod keeps the dividend's sign: while the point turns backwards the angle may go negative,
    // which cos and sin take as they come.
    startCircleAngleInRad =
        std::fmod(startCircleAngleInRad + m_shrinkAngleFactor * elapsedTime, m_circleAngle);
    startCircleRadius += m_shrinkRadiusFactor * elapsedTime;
    if (startCircleRadius <= m_minNormalRadius) {
        startCircleRadius = m_minNormalRadius;
        m_shrinkRadiusFactor = std::fabs(m_shrinkRadiusFactor);
    } else if (startCircleRadius >= m_maxRadius) {
        startCircleRadius = m_maxRadius;
        m_shrinkRadiusFactor = -std::fabs(m_shrinkRadiusFactor);
    }
}

glm::vec2 NotePatternController::GiveRandomPosForSingle(float elapsedTime, bool adjustToMax,
                                                        bool adjustToMin) {
    RandomGenerateSingleParam(elapsedTime);
    if (adjustToMax)
        startCircleRadius = m_maxRadius;
    else if (adjustToMin)
        startCircleRadius = m_minNormalRadius;
    return {std::cos(startCircleAngleInRad) * startCircleRadius,
            std::sin(startCircleAngleInRad) * startCircleRadius};
}

void NotePatternController::RandomGenerateLongParam(float& radius, float& angle, float& shrinkAngleFactor,
                                                    float elapsedTime, float offset, bool forHead) {
    if (!forHead) {
        // A trail winds on at its own speed and radius; the shared point does not move.
        angle = std::fmod(angle + shrinkAngleFactor * elapsedTime, m_circleAngle);
        return;
    }
    const float f = m_shrinkAngleFactor;
    // Through the previous note's hold the point keeps turning the old way...
    float a = std::fmod(startCircleAngleInRad + f * offset, m_circleAngle);
    // ...then it turns the other way for the rest of the gap, and so does this trail.
    m_shrinkAngleFactor = -f;
    shrinkAngleFactor = -f;
    a = std::fmod(a - (elapsedTime - offset) * f, m_circleAngle);
    startCircleAngleInRad = a;
    angle = a;
    float r = startCircleRadius + m_shrinkRadiusFactor * elapsedTime;
    // The shared radius keeps the unclamped value; the next single-note step brings it back.
    startCircleRadius = r;
    radius = r;
    if (radius <= m_startCircleMinRadius) {
        radius = m_startCircleMinRadius;
        m_shrinkRadiusFactor = std::fabs(m_shrinkRadiusFactor);
    } else if (radius >= m_maxRadius) {
        radius = m_maxRadius;
        m_shrinkRadiusFactor = -std::fabs(m_shrinkRadiusFactor);
    }
}

glm::vec3 NotePatternController::GiveRandomPosForLong(float& radius, float& angle, float& shrinkAngleFactor,
                                                      float elapsedTime, float offset, bool forHead,
                                                      bool adjustToMax, bool adjustToMin) {
    RandomGenerateLongParam(radius, angle, shrinkAngleFactor, elapsedTime, offset, forHead);
    if (adjustToMax)
        radius = m_maxRadius;
    else if (adjustToMin)
        radius = m_startCircleMinRadius;
    return {std::cos(angle) * radius, std::sin(angle) * radius, 0.0f};
}

} // namespace Corvane::Velomir::Notes
