#pragma once
// The settings panel of the menus and the owner of the persisted control settings. The static
// accessors work without a panel: the control manager reads them at every level start, the game
// manager writes the mode before the tutorial.
#include "platform/core/Component.h"
#include "settings/ControlMode.h"

namespace Corvane::Velomir::Settings {

class Setting : public Platform::Component {
public:
    // The panel's sensitivity buttons stay within these; stored values are not checked against
    // them.
    static constexpr int s_minSensitivity = 1;
    static constexpr int s_maxSensitivity = 10;

    // "control_mode", default Gyro. A stored value other than 0 or 1 is returned unchanged.
    static InputController::ControlMode GetControlMode();
    static void SetControlMode(InputController::ControlMode mode);

    // "reverseX" / "reverseY": inverted when the stored integer is greater than 0; written as 1
    // (inverted) or -1 (normal), and a fresh install reads -1.
    static bool GetReverseX();
    static void SetReverseX(bool reverse);
    static bool GetReverseY();
    static void SetReverseY(bool reverse);

    // "Sensitivity-X" (default 6) and "Sensitivity-Y" (default 4), returned as stored.
    static int GetSensitivityX();
    static void SetSensitivityX(int sensitivity);
    static int GetSensitivityY();
    static void SetSensitivityY(int sensitivity);
};

} // namespace Corvane::Velomir::Settings
