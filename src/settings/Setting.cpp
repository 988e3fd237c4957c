#include "settings/Setting.h"

#include "platform/core/Engine.h"

namespace Corvane::Velomir::Settings {

namespace {

constexpr const char* kControlModeKey = "control_mode";
constexpr const char* kReverseXKey = "reverseX";
constexpr const char* kReverseYKey = "reverseY";
constexpr const char* kSensitivityXKey = "Sensitivity-X";
constexpr const char* kSensitivityYKey = "Sensitivity-Y";

constexpr int kDefaultSensitivityX = 6;
constexpr int kDefaultSensitivityY = 4;

Platform::PreferenceStore& Store() {
    return Platform::Engine::current().preferences();
}

// The flags are stored as signed integers so that an unset key (-1) reads as "not inverted".
bool GetFlag(const char* key) {
    return Store().getInt(key, -1) > 0;
}

void SetFlag(const char* key, bool value) {
    Store().setInt(key, value ? 1 : -1);
}

} // namespace

InputController::ControlMode Setting::GetControlMode() {
    return static_cast<InputController::ControlMode>(
        Store().getInt(kControlModeKey, static_cast<int>(InputController::ControlMode::Gyro)));
}

void Setting::SetControlMode(InputController::ControlMode mode) {
    Store().setInt(kControlModeKey, static_cast<int>(mode));
}

bool Setting::GetReverseX() {
    return GetFlag(kReverseXKey);
}

void Setting::SetReverseX(bool reverse) {
    SetFlag(kReverseXKey, reverse);
}

bool Setting::GetReverseY() {
    return GetFlag(kReverseYKey);
}

void Setting::SetReverseY(bool reverse) {
    SetFlag(kReverseYKey, reverse);
}

int Setting::GetSensitivityX() {
    return Store().getInt(kSensitivityXKey, kDefaultSensitivityX);
}

void Setting::SetSensitivityX(int sensitivity) {
    Store().setInt(kSensitivityXKey, sensitivity);
}

int Setting::GetSensitivityY() {
    return Store().getInt(kSensitivityYKey, kDefaultSensitivityY);
}

void Setting::SetSensitivityY(int sensitivity) {
    Store().setInt(kSensitivityYKey, sensitivity);
}

} // namespace Corvane::Velomir::Settings
