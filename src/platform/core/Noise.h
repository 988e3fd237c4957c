#pragma once
// Smooth two-dimensional gradient noise (Ken Perlin's improved noise, in the plane), for slow,
// organic wandering: nearby inputs give nearby values, whole-number inputs give 0.5.
namespace Corvane::Velomir::Platform {

// A value in about [0, 1]; the same inputs always give the same value.
float PerlinNoise(float x, float y);

} // namespace Corvane::Velomir::Platform
