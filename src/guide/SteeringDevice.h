#pragma once
// The input the player steers with, as far as the gyro lesson can tell, so that its instructions
// and its picture name that input: in stick mode the on-screen stick, whatever touches it; in tilt
// mode the keys, until the mouse or a controller steers. The tilt is the desktop's stand-in, turned
// by those three: a finger on the screen turns nothing, so it is not named as a tilted phone.
namespace Corvane::Velomir::Platform {
class InputSystem;
}

namespace Corvane::Velomir::NoviceGuide {

enum class SteeringDevice { Phone, Stick, Keys, Mouse, Controller };

// The device to name before the player has steered: the stick in stick mode, a connected
// controller, else the keys.
SteeringDevice FirstSteeringDevice(const Platform::InputSystem& input, bool stickMode);
// The device that steered in this frame, or `current` when none did; always the stick in stick
// mode.
SteeringDevice SteeringDeviceInUse(Platform::InputSystem& input, SteeringDevice current, bool stickMode);
// How a lesson text's term ends for the device: the phone's are the terms as they stand.
const char* TermSuffix(SteeringDevice device);
// The name of the device's picture among the lesson's illustration's children.
const char* PictureName(SteeringDevice device);

} // namespace Corvane::Velomir::NoviceGuide
