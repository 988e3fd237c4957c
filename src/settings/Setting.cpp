/*
 * Persisted settings are read from and written to the engine's preference store through static
 * accessors, and the panel works on a copy of them. When the panel is enabled it reloads that copy
 * and pushes it into the widgets; a toggle or button then changes the copy and passes the new
 * value to the matching static setter. Values given for this run sit in file-level optionals that
 * the getters consult before the store. Volumes also go on to the audio system, and the language
 * goes through LocalizationManager. The copy has to be loaded before the toggles are set, because
 * their handlers compare against it to tell a player's choice from a refresh.
 */
#include "settings/Setting.h"

#include <algorithm>
#include <string>

#include "platform/anim/TweenSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "settings/AudioCalibration.h"
#include "settings/LocalizationManager.h"

namespace Corvane::Velomir::Settings {

using namespace Platform;
using InputController::ControlMode;

namespace {

// These strings address values already saved on players' devices. Changing one, even its capitals
// or hyphen, makes that setting read as its default again.
constexpr const char* kControlModeKey = "control_mode";
constexpr const char* kReverseXKey = "reverseX";
constexpr const char* kReverseYKey = "reverseY";
constexpr const char* kSensitivityXKey = "Sensitivity-X";
constexpr const char* kSensitivityYKey = "Sensitivity-Y";
constexpr const char* kAudioOffsetKey = "audioOffset";
constexpr const char* kMusicVolumeKey = "musicVolume";
constexpr const char* kEffectsVolumeKey = "effectsVolume";

// Read when the store holds no value. The header's member initialisers repeat these numbers, but
// LoadData overwrites them before the panel shows anything.
constexpr int kDefaultSensitivityX = 6;
constexpr int kDefaultSensitivityY = 4;

// Empty means the store is read. Both live outside the panel object, so they hold whether or not a
// panel exists, and neither is written to the store.
std::optional<int> s_audioOffsetOverride;
std::optional<InputController::ControlMode> s_controlModeOverride;
// The last out-of-range value logged, so that a bad store is reported once, not at every read.
std::optional<int> s_loggedAudioOffset;

// Brings an offset into -300 to 300 and logs when that changed it. For example, 450 returns 300
// and logs once; reading 450 again stays silent, while a following -400 returns -300 and logs
// anew. The source words only complete the log sentence.
int ClampAudioOffset(int milliseconds, const char* source) {
    const int clamped = std::clamp(milliseconds, Setting::s_minAudioOffset, Setting::s_maxAudioOffset);
    if (clamped != milliseconds && s_loggedAudioOffset != milliseconds) {
        s_loggedAudioOffset = milliseconds;
        Log::warning(std::string("Audio offset ") + std::to_string(milliseconds) + " ms " + source +
                     " is outside " + std::to_string(Setting::s_minAudioOffset) + " to " +
                     std::to_string(Setting::s_maxAudioOffset) + "; using " + std::to_string(clamped) +
                     " ms");
    }
    return clamped;
}

Platform::PreferenceStore& Store() {
    return Platform::Engine::current().preferences();
}

int GetVolume(const char* key) {
    // An unset key reads as full volume. The clamp affects the returned value alone, so a stored
    // 14 reads as 10 and stays 14 in the store.
    return std::clamp(Store().getInt(key, Setting::s_maxVolume), 0, Setting::s_maxVolume);
}

// The store is written first because ApplyVolumes takes no argument and reads both volumes back
// from it; the other way round, the old volume would be heard.
void SetVolume(const char* key, int volume) {
    Store().setInt(key, std::clamp(volume, 0, Setting::s_maxVolume));
    Setting::ApplyVolumes();
}

// The flags are stored as signed integers so that an unset key (-1) reads as "not inverted".
bool GetFlag(const char* key) {
    return Store().getInt(key, -1) > 0;
}

// A write turns whatever positive number stood under the key into 1, so merely displaying a flag
// must not pass through here.
void SetFlag(const char* key, bool value) {
    Store().setInt(key, value ? 1 : -1);
}

} // namespace

InputController::ControlMode Setting::GetControlMode() {
    if (s_controlModeOverride)
        return *s_controlModeOverride;
    // The enum has a fixed underlying type, so casting an unlisted integer is well defined. A
    // stored 7 comes back as a mode equal to neither Gyro nor Joystick, and RefreshUI then leaves
    // both mode toggles and the greying as they were.
    return static_cast<InputController::ControlMode>(
        Store().getInt(kControlModeKey, static_cast<int>(InputController::ControlMode::Gyro)));
}

void Setting::SetControlMode(InputController::ControlMode mode) {
    s_controlModeOverride.reset();
    Store().setInt(kControlModeKey, static_cast<int>(mode));
}

void Setting::SetControlModeOverride(std::optional<InputController::ControlMode> mode) {
    s_controlModeOverride = mode;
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

int Setting::GetAudioOffset() {
    // Presence is tested, not the value, so an override of 0 still hides a stored 80. The override
    // is clamped here at reading, since its setter keeps it as given.
    if (s_audioOffsetOverride)
        return ClampAudioOffset(*s_audioOffsetOverride, "given for this run");
    return ClampAudioOffset(Store().getInt(kAudioOffsetKey, 0), "in the settings");
}

void Setting::SetAudioOffset(int milliseconds) {
    s_audioOffsetOverride.reset();
    // Unlike a read, this puts the clamped figure in the store: choosing 450 saves 300.
    Store().setInt(kAudioOffsetKey, ClampAudioOffset(milliseconds, "chosen"));
}

void Setting::SetAudioOffsetOverride(std::optional<int> milliseconds) {
    s_audioOffsetOverride = milliseconds;
}

Language Setting::GetLanguage() {
    return LocalizationManager::GetCurrentLanguage();
}

void Setting::SetLanguage(Language lang) {
    LocalizationManager::SetLanguage(lang);
}

// ---- the panel

int Setting::GetMusicVolume() {
    return GetVolume(kMusicVolumeKey);
}

void Setting::SetMusicVolume(int volume) {
    SetVolume(kMusicVolumeKey, volume);
}

int Setting::GetEffectsVolume() {
    return GetVolume(kEffectsVolumeKey);
}

void Setting::SetEffectsVolume(int volume) {
    SetVolume(kEffectsVolumeKey, volume);
}

void Setting::ApplyVolumes() {
    auto* audio = Platform::Engine::current().subsystem<AudioSystem>();
    // Without an audio subsystem the stored volumes stay valid; they are just not applied now.
    if (!audio)
        return;
    // Volume 10 gives gain 1, 5 gives 0.5 squared or 0.25, and 0 gives silence. The casts matter:
    // integer division would turn every volume below 10 into 0.
    auto gain = [](int volume) {
        const float share = static_cast<float>(volume) / static_cast<float>(s_maxVolume);
        return share * share;
    };
    audio->setGroupVolume(AudioGroup::Music, gain(GetMusicVolume()));
    audio->setGroupVolume(AudioGroup::Effects, gain(GetEffectsVolume()));
}

// Each widget is optional, so a scene may leave some out. The stick and English toggles get no
// listener: choosing one is noticed through its partner, m_gyro or m_chinese, reporting that it
// went off. Those pairs therefore have to switch each other.
void Setting::awake() {
    ApplyVolumes();
    if (m_backdrop)
        m_backdrop->onClick.addListener([this] { HidePanel(); });
    if (m_gyro)
        m_gyro->onValueChanged.addListener([this](bool isOn) { OnGyroSelect(isOn); });
    if (m_reverseXToggle)
        m_reverseXToggle->onValueChanged.addListener([this](bool isOn) { OnReverseX(isOn); });
    if (m_reverseYToggle)
        m_reverseYToggle->onValueChanged.addListener([this](bool isOn) { OnReverseY(isOn); });
    if (m_senXMinusBtn)
        m_senXMinusBtn->onClick.addListener([this] { OnMinusSenX(); });
    if (m_senXPlusBtn)
        m_senXPlusBtn->onClick.addListener([this] { OnPlusSenX(); });
    if (m_senYMinusBtn)
        m_senYMinusBtn->onClick.addListener([this] { OnMinusSenY(); });
    if (m_senYPlusBtn)
        m_senYPlusBtn->onClick.addListener([this] { OnPlusSenY(); });
    if (m_chinese)
        m_chinese->onValueChanged.addListener([this](bool isOn) { OnChineseSelect(isOn); });
    if (m_calibrateBtn)
        m_calibrateBtn->onClick.addListener([this] { OnCalibrate(); });
    if (m_musicMinusBtn)
        m_musicMinusBtn->onClick.addListener([this] { OnStepMusic(-1); });
    if (m_musicPlusBtn)
        m_musicPlusBtn->onClick.addListener([this] { OnStepMusic(1); });
    if (m_effectsMinusBtn)
        m_effectsMinusBtn->onClick.addListener([this] { OnStepEffects(-1); });
    if (m_effectsPlusBtn)
        m_effectsPlusBtn->onClick.addListener([this] { OnStepEffects(1); });
    if (m_calibration) {
        // A callback already set on the calibration screen is kept and runs first, then the offset
        // text is refreshed. The check before the call is needed because calling an empty
        // std::function throws.
        auto previous = std::move(m_calibration->onClosed);
        m_calibration->onClosed = [this, previous] {
            if (previous)
                previous();
            ShowAudioOffset();
        };
    }
    RaiseIntercept();
}

// Values changed elsewhere since the last showing are picked up by the refresh. The panel is set
// to scale zero before the tween starts, so it grows from nothing whatever scale the last hide or
// an interrupted animation left.
void Setting::onEnable() {
    RefreshUI();
    RaiseIntercept();
    if (!mainPanel)
        return;
    Transform& panel = mainPanel->transform();
    panel.setLocalScale(glm::vec3(0.0f));
    m_displayAnim = TweenSystem::of(engine())
                        .scale(panel, glm::vec3(1.0f), k_showSeconds)
                        .setEase(Ease::OutBack)
                        .setUpdate(true);
}

// The calibration screen lies over this panel, so it is switched off along with it. The tween is
// killed because the panel can be disabled in the middle of an animation, and its completion
// callback holds this object.
void Setting::onDisable() {
    if (m_calibration && m_calibration->object().activeSelf())
        m_calibration->object().setActive(false);
    m_displayAnim.kill();
    m_displayAnim.reset();
    LowerIntercept();
}

// The handler is looked up afresh and remembered in m_rayClick, so that LowerIntercept releases
// the one raised here even if another camera has become the main one since. With no camera or no
// handler the reference stays empty and nothing is held back.
void Setting::RaiseIntercept() {
    m_rayClick.reset();
    if (Camera* camera = Camera::main(engine()))
        m_rayClick = camera->object().getComponent<WorldClickHandler>();
    if (m_rayClick)
        m_rayClick->interceptRaycast = true;
}

void Setting::LowerIntercept() {
    if (m_rayClick)
        m_rayClick->interceptRaycast = false;
    m_rayClick.reset();
}

// Values come through the getters, so a control mode given for this run is what the panel shows.
// The audio offset has no copy here; ShowAudioOffset reads it each time.
void Setting::LoadData() {
    m_controlMode = GetControlMode();
    m_language = GetLanguage();
    m_reverseX = GetReverseX();
    m_reverseY = GetReverseY();
    m_sensitivityX = GetSensitivityX();
    m_sensitivityY = GetSensitivityY();
    m_musicVolume = GetMusicVolume();
    m_effectsVolume = GetEffectsVolume();
}

void Setting::ShowFigure(const Ref<Text>& text, int value) {
    if (text)
        text->setText(std::to_string(value));
}

// Loading first keeps the refresh from storing anything. With Joystick loaded, m_gyro going off
// reaches OnGyroSelect with the mode already Joystick, and it returns early. Otherwise opening the
// panel would store a mode and clear an override for this run.
void Setting::RefreshUI() {
    LoadData();
    // Showing the stored flags is not choosing them: a stored 5 stays 5.
    if (m_reverseXToggle)
        m_reverseXToggle->setIsOnWithoutNotify(m_reverseX);
    if (m_reverseYToggle)
        m_reverseYToggle->setIsOnWithoutNotify(m_reverseY);
    ShowFigure(m_senXText, m_sensitivityX);
    ShowFigure(m_senYText, m_sensitivityY);
    ShowFigure(m_musicVolumeText, m_musicVolume);
    ShowFigure(m_effectsVolumeText, m_effectsVolume);
    ShowAudioOffset();
    // The toggle turned on goes first: in a group that may not be all off, turning the only one on
    // off first would be refused and would report it as chosen again.
    if (m_controlMode == ControlMode::Joystick) {
        if (m_joystick)
            m_joystick->setIsOn(true);
        if (m_gyro)
            m_gyro->setIsOn(false);
        // Called directly because OnGyroSelect returns early during a refresh and so does not
        // update the greying.
        setGyroParamSettingEnable(false);
    } else if (m_controlMode == ControlMode::Gyro) {
        if (m_gyro)
            m_gyro->setIsOn(true);
        if (m_joystick)
            m_joystick->setIsOn(false);
        setGyroParamSettingEnable(true);
    }
    if (m_language == Language::English) {
        if (m_english)
            m_english->setIsOn(true);
        if (m_chinese)
            m_chinese->setIsOn(false);
    } else {
        if (m_chinese)
            m_chinese->setIsOn(true);
        if (m_english)
            m_english->setIsOn(false);
    }
}

void Setting::ShowAudioOffset() {
    if (!m_audioOffsetText)
        return;
    const AudioCalibration::OffsetWords words = AudioCalibration::DescribeOffset(GetAudioOffset());
    LocalizedText::attach(*m_audioOffsetText, words.term, words.args);
}

void Setting::OnCalibrate() {
    if (m_calibration)
        m_calibration->Open();
}

// Changes input and colours only; the inversions and sensitivities keep their values while greyed
// and are there again when tilt is chosen.
void Setting::setGyroParamSettingEnable(bool enable) {
    for (Toggle* toggle : {m_reverseXToggle.get(), m_reverseYToggle.get()})
        if (toggle)
            toggle->setInteractable(enable);
    for (Button* button :
         {m_senXMinusBtn.get(), m_senXPlusBtn.get(), m_senYMinusBtn.get(), m_senYPlusBtn.get()})
        if (button)
            button->setInteractable(enable);
    const glm::vec4& color = enable ? enableColor : disableColor;
    if (m_reverseText)
        m_reverseText->setColor(color);
    if (m_senHead)
        m_senHead->setColor(color);
    for (const Ref<Text>& label : m_tiltLabels)
        if (label)
            label->setColor(color);
}

// Acts on a real change only: off while the mode is Gyro selects the stick, on while it is
// anything else selects tilt. Repeated reports fall through to the return, before SetControlMode
// can write or clear the override.
void Setting::OnGyroSelect(bool isOn) {
    if (m_controlMode == ControlMode::Gyro && !isOn) {
        m_controlMode = ControlMode::Joystick;
        setGyroParamSettingEnable(false);
    } else if (m_controlMode != ControlMode::Gyro && isOn) {
        m_controlMode = ControlMode::Gyro;
        setGyroParamSettingEnable(true);
    } else {
        return;
    }
    SetControlMode(m_controlMode);
}

void Setting::OnReverseX(bool isOn) {
    SetReverseX(isOn);
    m_reverseX = isOn;
}

void Setting::OnReverseY(bool isOn) {
    SetReverseY(isOn);
    m_reverseY = isOn;
}

// The buttons only move a value toward the range: minus acts from 2 upward, plus up to 9, so a
// stored value outside 1 to 10 is left where it is in the direction it already went too far.
void Setting::OnMinusSenX() {
    // With a stored 15 this steps to 14, while 1 or less returns before anything is shown or
    // stored.
    if (m_sensitivityX < s_minSensitivity + 1)
        return;
    --m_sensitivityX;
    ShowFigure(m_senXText, m_sensitivityX);
    SetSensitivityX(m_sensitivityX);
}

void Setting::OnPlusSenX() {
    // A stored -3 climbs to -2 here, and 10 or more is left alone.
    if (m_sensitivityX > s_maxSensitivity - 1)
        return;
    ++m_sensitivityX;
    ShowFigure(m_senXText, m_sensitivityX);
    SetSensitivityX(m_sensitivityX);
}

void Setting::OnMinusSenY() {
    if (m_sensitivityY < s_minSensitivity + 1)
        return;
    --m_sensitivityY;
    ShowFigure(m_senYText, m_sensitivityY);
    SetSensitivityY(m_sensitivityY);
}

void Setting::OnPlusSenY() {
    if (m_sensitivityY > s_maxSensitivity - 1)
        return;
    ++m_sensitivityY;
    ShowFigure(m_senYText, m_sensitivityY);
    SetSensitivityY(m_sensitivityY);
}

void Setting::OnStepMusic(int step) {
    m_musicVolume = std::clamp(m_musicVolume + step, 0, s_maxVolume);
    ShowFigure(m_musicVolumeText, m_musicVolume);
    // The comparison uses the clamped reading. At 10, another plus changes nothing and skips the
    // write; a stored 14 also reads as 10, so plus leaves it and minus stores 9.
    if (m_musicVolume != GetMusicVolume())
        SetMusicVolume(m_musicVolume);
}

void Setting::OnStepEffects(int step) {
    m_effectsVolume = std::clamp(m_effectsVolume + step, 0, s_maxVolume);
    ShowFigure(m_effectsVolumeText, m_effectsVolume);
    if (m_effectsVolume != GetEffectsVolume())
        SetEffectsVolume(m_effectsVolume);
}

// The early return also matters when RefreshUI sets the toggles: with no language stored the
// system's is followed, and storing one merely because the panel opened would pin it.
void Setting::OnChineseSelect(bool isOn) {
    if (m_language != Language::Chinese && isOn)
        m_language = Language::Chinese;
    else if (m_language == Language::Chinese && !isOn)
        m_language = Language::English;
    else
        return;
    // Every localised text switches now, this panel's own included.
    SetLanguage(m_language);
}

void Setting::HidePanel() {
    // A tap during either animation is dropped, so a hide can not start from a half-grown panel or
    // restart itself.
    if (m_displayAnim.isActive() || !object().activeInHierarchy())
        return;
    if (!mainPanel) {
        object().setActive(false);
        return;
    }
    // The object stays active until the shrinking ends, and OnHidden then switches it off; the
    // world clicks remain held back until that point.
    m_displayAnim = TweenSystem::of(engine())
                        .scale(mainPanel->transform(), glm::vec3(0.0f), k_hideSeconds)
                        .setEase(Ease::InBack)
                        .setUpdate(true)
                        .onComplete([this] { OnHidden(); });
}

void Setting::OnHidden() {
    // The finished tween is let go before the object is switched off, so the onDisable that
    // follows has no tween left to kill from inside its own completion callback.
    m_displayAnim.reset();
    object().setActive(false);
}

} // namespace Corvane::Velomir::Settings
