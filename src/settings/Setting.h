#pragma once
// The settings panel of the menus and the owner of the persisted control settings. The static
// accessors work without a panel: the control manager reads them at every level start, the game
// manager writes the mode before the tutorial.
//
// As a panel it shows the control mode (tilt or stick), the two tilt inversions, the two tilt
// sensitivities with their minus and plus buttons and the interface language. Every change is stored
// at once; there is no confirm or cancel. The tilt options grey out and stop taking input while the
// stick is chosen. It grows in when shown, shrinks away when its backdrop is tapped, and while it is
// up the main camera's world clicks are held back so taps on it never reach a 3D control behind it.
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/anim/Tween.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "settings/ControlMode.h"
#include "settings/Language.h"
#include "settings/WorldClickHandler.h"

namespace Corvane::Velomir::Platform {
class Button;
class Text;
class Toggle;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Settings {

class AudioCalibration;

class Setting : public Platform::Component {
public:
    // The panel's sensitivity buttons stay within these; stored values are not checked against
    // them.
    static constexpr int s_minSensitivity = 1;
    static constexpr int s_maxSensitivity = 10;
    // The show and hide animations (real time: the panel also opens from the pause menu).
    static constexpr float k_showSeconds = 0.4f;
    static constexpr float k_hideSeconds = 0.3f;

    // "control_mode", default Gyro. A stored value other than 0 or 1 is returned unchanged.
    static InputController::ControlMode GetControlMode();
    static void SetControlMode(InputController::ControlMode mode);
    // A mode for this run only (the command line's --control): read instead of the stored one until
    // cleared. Storing a mode clears it, so a choice on the panel, or the tutorial's tilt, wins at once.
    static void SetControlModeOverride(std::optional<InputController::ControlMode> mode);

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

    // "audioOffset": milliseconds by which the notes' clock runs behind the song as the mixer plays
    // it, for devices whose output reaches the ear late (Bluetooth headphones). With +80 a note due
    // at t s is placed and judged when the song clock reads t + 0.08 s. Default 0; a stored value
    // outside s_minAudioOffset to s_maxAudioOffset is logged and used clamped (the store keeps it
    // until the player sets a new one). Setting clamps before storing.
    static constexpr int s_minAudioOffset = -300;
    static constexpr int s_maxAudioOffset = 300;
    static int GetAudioOffset();
    static void SetAudioOffset(int milliseconds);
    // A value for this run only (the command line's --audio-offset): read instead of the stored one
    // until cleared. Storing a new offset clears it, so the player's own choice wins at once.
    static void SetAudioOffsetOverride(std::optional<int> milliseconds);

    // "musicVolume" (the songs and the menu music) and "effectsVolume" (the notes' sounds and every
    // effect), 0 to s_maxVolume, default s_maxVolume; a stored value outside is used clamped.
    // Setting clamps, stores and applies at once; the game applies the stored pair when the panel
    // is built at start-up. A step is heard evenly: the gain is the square of the share.
    static constexpr int s_maxVolume = 10;
    static int GetMusicVolume();
    static void SetMusicVolume(int volume);
    static int GetEffectsVolume();
    static void SetEffectsVolume(int volume);
    static void ApplyVolumes();

    // The interface language, through the localisation manager (which applies and stores it).
    static Language GetLanguage();
    static void SetLanguage(Language lang);

    // --- the panel, assigned by the scene
    Platform::Ref<Platform::SceneObject> mainPanel;
    glm::vec4 enableColor{1.0f};
    glm::vec4 disableColor{0.6f, 0.6f, 0.6f, 0.6f};
    Platform::Ref<Platform::Toggle> m_gyro;
    Platform::Ref<Platform::Toggle> m_joystick;
    Platform::Ref<Platform::Text> m_reverseText;
    Platform::Ref<Platform::Toggle> m_reverseXToggle;
    Platform::Ref<Platform::Toggle> m_reverseYToggle;
    Platform::Ref<Platform::Text> m_senHead;
    Platform::Ref<Platform::Text> m_senXText;
    Platform::Ref<Platform::Text> m_senYText;
    Platform::Ref<Platform::Button> m_senXMinusBtn;
    Platform::Ref<Platform::Button> m_senXPlusBtn;
    Platform::Ref<Platform::Button> m_senYMinusBtn;
    Platform::Ref<Platform::Button> m_senYPlusBtn;
    Platform::Ref<Platform::Toggle> m_chinese;
    Platform::Ref<Platform::Toggle> m_english;
    // The panel's own button: the backdrop around the panel, which closes it.
    Platform::Ref<Platform::Button> m_backdrop;
    // The captions of the single tilt options, greyed with the two headings.
    std::vector<Platform::Ref<Platform::Text>> m_tiltLabels;
    // The stored audio offset on show, and the button that opens its calibration screen.
    Platform::Ref<Platform::Text> m_audioOffsetText;
    Platform::Ref<Platform::Button> m_calibrateBtn;
    Platform::Ref<AudioCalibration> m_calibration;
    // The two volumes, each between its minus and plus buttons.
    Platform::Ref<Platform::Text> m_musicVolumeText;
    Platform::Ref<Platform::Text> m_effectsVolumeText;
    Platform::Ref<Platform::Button> m_musicMinusBtn;
    Platform::Ref<Platform::Button> m_musicPlusBtn;
    Platform::Ref<Platform::Button> m_effectsMinusBtn;
    Platform::Ref<Platform::Button> m_effectsPlusBtn;

    // --- the working copy, reloaded each time the panel shows
    InputController::ControlMode m_controlMode = InputController::ControlMode::Gyro;
    Language m_language = Language::English;
    bool m_reverseX = false;
    bool m_reverseY = false;
    int m_sensitivityX = 6;
    int m_sensitivityY = 4;
    int m_musicVolume = s_maxVolume;
    int m_effectsVolume = s_maxVolume;

    Platform::Tween m_displayAnim;
    Platform::Ref<WorldClickHandler> m_rayClick;

    void LoadData();
    void RefreshUI();
    void setGyroParamSettingEnable(bool enable);
    void OnGyroSelect(bool isOn);
    void OnReverseX(bool isOn);
    void OnReverseY(bool isOn);
    void OnMinusSenX();
    void OnPlusSenX();
    void OnMinusSenY();
    void OnPlusSenY();
    void OnChineseSelect(bool isOn);
    // One step of a volume, stored and heard at once; nothing beyond 0 and s_maxVolume.
    void OnStepMusic(int step);
    void OnStepEffects(int step);
    // Opens the audio offset's calibration over the panel.
    void OnCalibrate();
    void ShowAudioOffset();
    // Ignored while the panel grows in or shrinks away.
    void HidePanel();

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    // The world-click handler of the main camera now (the camera changes with the scene).
    void RaiseIntercept();
    void LowerIntercept();
    void ShowFigure(const Platform::Ref<Platform::Text>& text, int value);
    void OnHidden();
};

} // namespace Corvane::Velomir::Settings
