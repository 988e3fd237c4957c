#pragma once
// How the player steers: by tilting the phone or with the on-screen stick. Persisted as its integer
// value under "control_mode", so the values must never change.
#include <cstdint>

namespace Corvane::Velomir::InputController {

enum class ControlMode : std::int32_t {
    Gyro = 0,
    Joystick = 1,
};

} // namespace Corvane::Velomir::InputController
