#pragma once
// The input the player steers with, as far as the gyro lesson can tell, so that its instructions
// and its picture name that input. A finger on the screen means a phone, tilted; the stick mode
// means the on-screen stick; on desktop the keys, until the mouse or a controller steers.
namespace Corvane::Velomir::Platform {
class InputSystem;
}

namespace Corvane::Velomir::NoviceGuide {

enum class SteeringDevice { Phone, Stick, Keys, Mouse, Controller };

// The device to name before the player has steered: the stick in stick mode, a connected
// controller, else the keys.
SteeringDevice FirstSteeringDevice(const Platform::InputSystem& input, bool stickMode);
// The device that steered in this frame, or `current` when none did (or in stick mode).
SteeringDevice SteeringDeviceInUse(Platform::InputSystem& input, SteeringDevice current);
// How a lesson text's term ends for the device: the phone's are the terms as they stand.
const char* TermSuffix(SteeringDevice device);
// The name of the device's picture among the lesson's illustration's children.
const char* PictureName(SteeringDevice device);

} // namespace Corvane::Velomir::NoviceGuide
