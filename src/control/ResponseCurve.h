#pragma once
// A response curve from a value to a gain: cubic Hermite segments between keys, each key with its
// own in and out slopes. Outside the first and last key the curve holds their values.
#include <vector>

namespace Corvane::Velomir::InputController {

class ResponseCurve {
public:
    struct Key {
        float time = 0.0f;
        float value = 0.0f;
        float inTangent = 0.0f;
        float outTangent = 0.0f;
    };

    ResponseCurve() = default;
    explicit ResponseCurve(std::vector<Key> keys);

    // The straight line through (t0, v0) and (t1, v1), with that slope at both keys.
    static ResponseCurve Linear(float t0, float v0, float t1, float v1);

    // Keys are kept sorted by time.
    void AddKey(Key key);
    const std::vector<Key>& Keys() const { return m_keys; }

    // 0 without keys.
    float Evaluate(float time) const;

private:
    std::vector<Key> m_keys;
};

} // namespace Corvane::Velomir::InputController
