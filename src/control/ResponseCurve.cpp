/*
 * Evaluates a gain curve by finding the two keys around a time and blending their values and
 * slopes. The search is binary, so both the constructor and AddKey keep the keys in time order.
 */
#include "control/ResponseCurve.h"

#include <algorithm>

namespace Corvane::Velomir::InputController {

ResponseCurve::ResponseCurve(std::vector<Key> keys) : m_keys(std::move(keys)) {
    // A stable sort leaves keys of equal time in the order given, which lets a curve jump at that
    // time.
    std::stable_sort(m_keys.begin(), m_keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
}

ResponseCurve ResponseCurve::Linear(float t0, float v0, float t1, float v1) {
    // Two keys at the same time have no slope, so 0 avoids a division by zero.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return ResponseCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

void ResponseCurve::AddKey(Key key) {
    // Inserts after keys of the same time, matching the constructor's order.
    auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key.time,
                               [](float t, const Key& k) { return t < k.time; });
    m_keys.insert(at, key);
}

float ResponseCurve::Evaluate(float time) const {
    if (m_keys.empty())
        return 0.0f;
    if (time <= m_keys.front().time)
        return m_keys.front().value;
    if (time >= m_keys.back().time)
        return m_keys.back().value;
    // A number that gets past both checks lies strictly between the first and last key times, so
    // next is neither begin nor end and both neighbours exist.
    auto next = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                                 [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float dt = b.time - a.time;
    if (dt <= 0.0f)
        return b.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Slopes are per unit of time, so dt scales them to the segment. On Linear(0, 0, 2, 1) at time
    // 1, s is 0.5 and the terms 0 + 0.125 + 0.5 - 0.125 give 0.5.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

} // namespace Corvane::Velomir::InputController
