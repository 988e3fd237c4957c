/*
 * Works out which input is steering and supplies the text suffix and picture name that go with it.
 * Stick mode overrides everything; otherwise a controller is checked first, then the mouse, then
 * the keys, and with no input the device named before is kept.
 */
#include "guide/SteeringDevice.h"

#include <glm/glm.hpp>

#include "platform/input/InputSystem.h"

namespace Corvane::Velomir::NoviceGuide {

using namespace Platform;

namespace {

bool KeysSteer(const InputSystem& input) {
    for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down, Key::A, Key::D, Key::W, Key::S})
        if (input.key(k))
            return true;
    return false;
}

bool MouseSteers(const InputSystem& input) {
    // Movement counts only while the mouse is captured or its right button is down, so moving a
    // free pointer does not rename the device.
    return (input.mouseCaptured() || input.mouseButton(MouseButton::Right)) &&
           input.mouseDelta() != glm::vec2(0.0f);
}

bool ControllerSteers(InputSystem& input) {
    // Past the dead zone the emulated gyroscope turns with it.
    const float deadZone = input.gyroEmulation().stickDeadZone;
    for (int c = 0; c < input.controllerCount(); ++c) {
        glm::vec2 stick(input.controllerAxis(ControllerAxis::LeftX, c),
                        input.controllerAxis(ControllerAxis::LeftY, c));
        // The length of both axes together is compared, so a diagonal push counts sooner: with a
        // dead zone of 0.25, axes of 0.2 and 0.2 give about 0.28 and pass.
        if (glm::length(stick) > deadZone)
            return true;
    }
    return false;
}

} // namespace

SteeringDevice FirstSteeringDevice(const InputSystem& input, bool stickMode) {
    if (stickMode)
        return SteeringDevice::Stick;
    // Being connected is enough here; the stick need not have moved.
    return input.controllerCount() > 0 ? SteeringDevice::Controller : SteeringDevice::Keys;
}

SteeringDevice SteeringDeviceInUse(InputSystem& input, SteeringDevice current, bool stickMode) {
    if (stickMode)
        return SteeringDevice::Stick;
    // Out of stick mode again (the settings chose tilt): named afresh.
    if (current == SteeringDevice::Stick)
        current = FirstSteeringDevice(input, false);
    if (ControllerSteers(input))
        return SteeringDevice::Controller;
    if (MouseSteers(input))
        return SteeringDevice::Mouse;
    if (KeysSteer(input))
        return SteeringDevice::Keys;
    return current;
}

const char* TermSuffix(SteeringDevice device) {
    switch (device) {
    case SteeringDevice::Phone:
        return "";
    case SteeringDevice::Stick:
        return "Stick";
    case SteeringDevice::Keys:
        return "Keys";
    case SteeringDevice::Mouse:
        return "Mouse";
    case SteeringDevice::Controller:
        return "Pad";
    }
    return "";
}

// These must match the names of the illustration's children, which SetDevice compares with them.
const char* PictureName(SteeringDevice device) {
    switch (device) {
    case SteeringDevice::Phone:
        return "Phone";
    case SteeringDevice::Stick:
        return "Stick";
    case SteeringDevice::Keys:
        return "Keys";
    case SteeringDevice::Mouse:
        return "Mouse";
    case SteeringDevice::Controller:
        return "Pad";
    }
    // A value outside the enum falls back to the phone's picture.
    return "Phone";
}

} // namespace Corvane::Velomir::NoviceGuide
