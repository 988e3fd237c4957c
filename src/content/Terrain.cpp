#include "content/Terrain.h"

#include <cmath>

namespace Corvane::Velomir::Content {

namespace {
// Smooth value noise: cheap, deterministic and good enough for hills.
float hash(int x, int z, unsigned seed) {
    unsigned h =
        static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / static_cast<float>(0xffffff);
}

float valueNoise(float x, float z, unsigned seed) {
    int xi = static_cast<int>(std::floor(x));
    int zi = static_cast<int>(std::floor(z));
    float fx = x - static_cast<float>(xi);
    float fz = z - static_cast<float>(zi);
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    float sx = smooth(fx), sz = smooth(fz);
    float a = hash(xi, zi, seed), b = hash(xi + 1, zi, seed);
    float c = hash(xi, zi + 1, seed), d = hash(xi + 1, zi + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sz;
}
} // namespace

TerrainShape MeadowHills(unsigned seed) {
    TerrainShape shape;
    shape.waterLevel = -6.0f;
    shape.height = [seed](float x, float z) {
        float h = 0.0f;
        float amplitude = 70.0f, frequency = 1.0f / 900.0f;
        for (int octave = 0; octave < 4; ++octave) {
            h += (valueNoise(x * frequency, z * frequency, seed + static_cast<unsigned>(octave)) - 0.5f) *
                 amplitude;
            amplitude *= 0.45f;
            frequency *= 2.1f;
        }
        // The river winds along z; its valley is carved out of the hills.
        float riverX = 260.0f * std::sin(z / 700.0f) + 120.0f * std::sin(z / 260.0f + 1.3f);
        float d = std::abs(x - riverX);
        float valley = std::exp(-(d * d) / (2.0f * 90.0f * 90.0f));
        return h * (1.0f - 0.8f * valley) + 18.0f - 30.0f * valley;
    };
    return shape;
}

} // namespace Corvane::Velomir::Content
