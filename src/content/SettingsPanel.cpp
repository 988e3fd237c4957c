/*
 * Builds the settings panel and its audio calibration overlay in code, and wires each control into
 * the Setting and AudioCalibration components, which hold the behaviour. The helpers at the top
 * make one kind of control each and return the component that the caller stores in a ref.
 * BuildSettingsPanel lays out the canvas from back to front: a backdrop that closes, the main
 * plate with its rows, then the calibration over both. The panel and the calibration are each
 * switched off once they are wired, so they stay hidden until something activates them.
 * SettingsPanelObject finds the finished panel again for the code that opens it.
 */
#include "content/SettingsPanel.h"

#include <memory>
#include <string>
#include <vector>

#include "content/ScreenKit.h"
#include "flow/SoundManager.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "settings/AudioCalibration.h"
#include "settings/Setting.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {

// Opaque: opened over the pause menu or a shop sign, nothing behind may read through it.
const glm::vec4 kPlate{0.08f, 0.12f, 0.22f, 1.0f};
// Titles, headings and the calibration's beat light use this gold, and the setting receives it as
// its enabled colour, so a change here shows in all of them.
const glm::vec4 kGold{1.0f, 0.84f, 0.35f, 1.0f};
const glm::vec4 kCream{1.0f, 0.97f, 0.9f, 1.0f};
// The fill of the round step buttons and of the ordinary wide buttons; only the calibration's save
// button has a colour of its own.
const glm::vec4 kStep{0.26f, 0.36f, 0.58f, 1.0f};

// The grid of the panel, in canvas units from the panel's top centre: a heading column on the left
// and two columns of options.
constexpr float kHeadingX = -270.0f;
// The columns are 250 units apart and 230 wide, which leaves a gap of 20 between them. Column B
// ends at 270 + 115 = 385, inside the 440 units from the centre of the 880-wide panel to its edge.
constexpr float kColumnA = 20.0f;
constexpr float kColumnB = 270.0f;
constexpr float kColumnWidth = 230.0f;

using Screens::Caption;
using Screens::Child;
using Screens::Place;

// A localised text on the panel, placed from the panel's top centre.
Text& Label(SceneObject& parent, const char* name, const char* term, glm::vec2 position, glm::vec2 size,
            int fontSize, const glm::vec4& color, TextAnchor alignment = TextAnchor::MiddleCenter) {
    SceneObject& object = Child(parent, name);
    Place(object, {0.5f, 1.0f}, position, size);
    Text& text = Caption(object, fontSize, color, alignment);
    LocalizedText::attach(text, term);
    return text;
}

// A round button of 56 units placed from the middle of its parent. The sign is a plain text and is
// not localised, as it reads the same in every language.
Button& StepButton(SceneObject& parent, const char* name, glm::vec2 position, const char* sign) {
    SceneObject& object = Child(parent, name);
    Place(object, {0.5f, 0.5f}, position, {56.0f, 56.0f});
    Image& back = object.addComponent<Image>();
    back.sprite = Texture::softCircle(96, 0.92f);
    back.setColor(kStep);
    Button& button = object.addComponent<Button>();
    SceneObject& caption = Child(object, "Label");
    // The sign fills the button but takes no taps, as Caption makes texts that are no tap target,
    // so a tap on the sign still presses the button.
    caption.addComponent<RectTransform>().stretch();
    Caption(caption, 34, kCream, TextAnchor::MiddleCenter).setText(sign);
    return button;
}

// Minus, the value, plus: one sensitivity in its column.
Text& Stepper(SceneObject& panel, const char* name, float column, float y, Ref<Button>& minus,
              Ref<Button>& plus) {
    // The row is as wide as its column, and its parts are placed from its middle. The buttons
    // reach 85 + 28 = 113 of the 115 units to each side, and their inner edges at 57 stay clear of
    // the value, which ends at 50.
    SceneObject& row = Child(panel, name);
    Place(row, {0.5f, 1.0f}, {column, y}, {kColumnWidth, 60.0f});
    minus = &StepButton(row, "Minus", {-85.0f, 0.0f}, "-");
    plus = &StepButton(row, "Plus", {85.0f, 0.0f}, "+");
    SceneObject& value = Child(row, "Value");
    Place(value, {0.5f, 0.5f}, {0.0f, 0.0f}, {100.0f, 56.0f});
    // The value is returned without a text; the component that receives it has to write the
    // number.
    return Caption(value, 34, kCream, TextAnchor::MiddleCenter);
}

// A wide button with a localised caption.
Button& WideButton(SceneObject& parent, const char* name, glm::vec2 anchor, glm::vec2 position,
                   glm::vec2 size, const char* term, const glm::vec4& color) {
    SceneObject& object = Child(parent, name);
    Place(object, anchor, position, size);
    object.addComponent<Image>().setColor(color);
    Button& button = object.addComponent<Button>();
    SceneObject& caption = Child(object, "Label");
    caption.addComponent<RectTransform>().stretch();
    LocalizedText::attach(Caption(caption, 28, kCream, TextAnchor::MiddleCenter), term);
    return button;
}

// The audio offset's calibration, over the whole panel: a darker backdrop that takes every tap,
// and its own plate.
Settings::AudioCalibration& BuildCalibration(SceneObject& panelObject) {
    // A child of the panel object and not of the main plate, so it stretches over the backdrop as
    // well, and hiding the panel hides the calibration with it.
    SceneObject& root = Child(panelObject, "Calibration");
    root.addComponent<RectTransform>().stretch();
    root.addComponent<Image>().setColor({0.0f, 0.0f, 0.0f, 0.6f});
    auto& calibration = root.addComponent<Settings::AudioCalibration>();
    auto& source = root.addComponent<AudioSource>();
    // The component plays through the source on its own object, so the calibration does not depend
    // on the sources of the sound manager, which are paused while it is open.
    calibration.m_source = &source;
    calibration.music = AudioClips::load("music/adventures_in_magical", AudioClips::Decode::WhenPlayed);
    calibration.tick = AudioClips::load("sfx/metronome");

    SceneObject& plate = Child(root, "Plate");
    Place(plate, {0.5f, 0.5f}, {0.0f, 0.0f}, {760.0f, 540.0f});
    // Opaque: the settings under it must not show through while the player listens.
    plate.addComponent<Image>().setColor({0.07f, 0.10f, 0.19f, 1.0f});

    Label(plate, "Title", "calibrationTitle", {0.0f, -50.0f}, {700.0f, 60.0f}, 40, kGold);
    SceneObject& hint = Child(plate, "Hint");
    Place(hint, {0.5f, 1.0f}, {0.0f, -120.0f}, {700.0f, 44.0f});
    calibration.m_hintText = &Caption(hint, 26, kCream, TextAnchor::MiddleCenter);

    SceneObject& light = Child(plate, "Beat");
    Place(light, {0.5f, 1.0f}, {0.0f, -245.0f}, {130.0f, 130.0f});
    Image& lightImage = light.addComponent<Image>();
    lightImage.sprite = Texture::softCircle(128, 0.8f);
    lightImage.setColor(kGold);
    // The light only shows the beat; without this it would take the taps that land on it.
    lightImage.raycastTarget = false;
    calibration.m_beatLight = &lightImage;

    SceneObject& count = Child(plate, "Count");
    Place(count, {0.5f, 1.0f}, {0.0f, -350.0f}, {500.0f, 44.0f});
    calibration.m_countText = &Caption(count, 28, kCream, TextAnchor::MiddleCenter);

    // The proposed offset between its minus and plus buttons, where the beat showed.
    SceneObject& result = Child(plate, "Offset");
    // Shares the place of the beat light, so the two are meant to be seen in turn and not
    // together.
    Place(result, {0.5f, 1.0f}, {0.0f, -245.0f}, {360.0f, 70.0f});
    calibration.m_minusBtn = &StepButton(result, "Minus", {-140.0f, 0.0f}, "-");
    calibration.m_plusBtn = &StepButton(result, "Plus", {140.0f, 0.0f}, "+");
    SceneObject& value = Child(result, "Value");
    Place(value, {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 64.0f});
    calibration.m_offsetText = &Caption(value, 40, kGold, TextAnchor::MiddleCenter);
    // The buttons and the value are children of this one row, so switching the row switches all of
    // them.
    calibration.m_resultRows.emplace_back(&result);

    // Three buttons of 210 units, 240 apart, leave gaps of 30 and take up 690 of the plate's 760
    // units.
    const glm::vec2 buttonSize{210.0f, 64.0f};
    const glm::vec4 kSave{0.22f, 0.55f, 0.36f, 1.0f};
    calibration.m_retryBtn =
        &WideButton(plate, "Retry", {0.5f, 0.0f}, {-240.0f, 70.0f}, buttonSize, "calibrationRetry", kStep);
    calibration.m_saveBtn =
        &WideButton(plate, "Save", {0.5f, 0.0f}, {0.0f, 70.0f}, buttonSize, "calibrationSave", kSave);
    calibration.m_cancelBtn =
        &WideButton(plate, "Cancel", {0.5f, 0.0f}, {240.0f, 70.0f}, buttonSize, "calibrationCancel", kStep);

    // The menu music steps aside while the loop plays and comes back where it was.
    auto paused = std::make_shared<std::vector<Ref<AudioSource>>>();
    // Both callbacks hold the list through a shared pointer, because they run long after this
    // function has returned and must see the same list. It keeps refs and not plain pointers, so a
    // source that is gone by the time of closing is skipped.
    calibration.onOpened = [paused] {
        paused->clear();
        if (SoundManager* sound = SoundManager::soundMan)
            for (const Ref<AudioSource>& music : {sound->musicAudio, sound->musicAudio2})
                if (music && music->isPlaying()) {
                    // Only a source that is playing is paused and noted. Music that was already
                    // silent or paused is left out, so closing the calibration does not start it.
                    music->pause();
                    paused->push_back(music);
                }
    };
    calibration.onClosed = [paused] {
        // A source that is no longer paused has been started or stopped by something else in the
        // meantime and is left as it is.
        for (const Ref<AudioSource>& music : *paused)
            if (music && music->isPaused())
                music->resume();
        // With the list emptied, a second close without an opening in between resumes nothing.
        paused->clear();
    };

    // Hidden only after the refs and callbacks are in place, so the first opening finds everything
    // wired.
    root.setActive(false);
    return calibration;
}

} // namespace

// Expects an object without a canvas, as it adds one itself, and makes the panel as a child of it.
// The canvas object stays active; the child is what gets shown and hidden.
void BuildSettingsPanel(SceneObject& canvasObject) {
    Place(canvasObject, {0.5f, 0.5f}, {0.0f, 0.0f}, {1280.0f, 720.0f});
    Canvas& canvas = canvasObject.addComponent<Canvas>();
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    // With the height as the measure, a 2400 x 1080 screen has 1080 / 720 = 1.5 pixels to a unit
    // and is 1600 units wide, so the 880 x 660 panel fits there as well.
    canvas.referenceResolution = {1280.0f, 720.0f};
    // Always 720 units tall: a wide phone screen only adds room at the sides.
    canvas.matchWidthOrHeight = 1.0f;
    // Over the menus and the flight interface, under the prompt window.
    canvas.sortingOrder = 15;

    SceneObject& panelObject = Child(canvasObject, "SettingsPanel");
    panelObject.addComponent<RectTransform>().stretch();
    // The component sits on the object that is shown and hidden, which is how SettingsPanelObject
    // gets from the component to the object to open.
    auto& setting = panelObject.addComponent<Settings::Setting>();
    setting.enableColor = kGold;
    setting.disableColor = {0.55f, 0.57f, 0.62f, 0.7f};

    // The backdrop dims the screen and closes the panel when tapped beside it.
    SceneObject& backdrop = Child(panelObject, "Backdrop");
    // Made before the main panel so that it lies behind it; in the other order it would cover the
    // controls and take their taps.
    backdrop.addComponent<RectTransform>().stretch();
    backdrop.addComponent<Image>().setColor({0.0f, 0.0f, 0.0f, 0.5f});
    Button& close = backdrop.addComponent<Button>();
    // The image of this button is the dimming of the whole screen, which would change its shade at
    // every press if the button tinted it.
    close.tintByState = false;
    setting.m_backdrop = &close;

    // The panel takes its own taps, so a tap between its controls does not close it.
    SceneObject& panel = Child(panelObject, "MainPanel");
    Place(panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {880.0f, 660.0f});
    panel.addComponent<Image>().setColor(kPlate);
    setting.mainPanel = &panel;

    Label(panel, "Title", "settingsTitle", {0.0f, -45.0f}, {800.0f, 60.0f}, 40, kGold);

    // Every heading shares the left column and one style, so a row gives only its height. The text
    // is returned for the rows whose heading the setting keeps; the other rows ignore it.
    auto heading = [&](const char* name, const char* term, float y) -> Text& {
        return Label(panel, name, term, {kHeadingX, y}, {240.0f, 56.0f}, 30, kGold, TextAnchor::MiddleLeft);
    };

    // Steering: tilt or the on-screen stick, one of the two.
    heading("ControlHead", "settingsControl", -115.0f);
    // An object that only carries the group. The two toggles are children of the panel and join
    // the group through the pointer they are given.
    SceneObject& modes = Child(panel, "ControlModes");
    auto& modeGroup = modes.addComponent<ToggleGroup>();
    setting.m_gyro = &Screens::CheckOption(panel, "Gyro", {kColumnA, -115.0f}, kColumnWidth, "settingsTilt",
                                           "", &modeGroup);
    setting.m_joystick = &Screens::CheckOption(panel, "Joystick", {kColumnB, -115.0f}, kColumnWidth,
                                               "settingsStick", "", &modeGroup);

    // The tilt options.
    setting.m_reverseText = &heading("ReverseHead", "settingsInvert", -185.0f);
    // Filled by the CheckOption calls below, which hand back the caption of each box for the list
    // of tilt labels.
    Text* invertX = nullptr;
    Text* invertY = nullptr;
    // No group here: the two axes are independent, so both, one or neither can be inverted.
    setting.m_reverseXToggle = &Screens::CheckOption(panel, "ReverseX", {kColumnA, -185.0f}, kColumnWidth,
                                                     "settingsAxisX", "", nullptr, &invertX);
    setting.m_reverseYToggle = &Screens::CheckOption(panel, "ReverseY", {kColumnB, -185.0f}, kColumnWidth,
                                                     "settingsAxisY", "", nullptr, &invertY);

    setting.m_senHead = &heading("SensitivityHead", "settingsSensitivity", -265.0f);
    Text& senXCaption = Label(panel, "SensitivityXCaption", "settingsAxisX", {kColumnA, -232.0f},
                              {kColumnWidth, 36.0f}, 24, kCream);
    Text& senYCaption = Label(panel, "SensitivityYCaption", "settingsAxisY", {kColumnB, -232.0f},
                              {kColumnWidth, 36.0f}, 24, kCream);
    setting.m_senXText =
        &Stepper(panel, "SensitivityX", kColumnA, -270.0f, setting.m_senXMinusBtn, setting.m_senXPlusBtn);
    setting.m_senYText =
        &Stepper(panel, "SensitivityY", kColumnB, -270.0f, setting.m_senYMinusBtn, setting.m_senYPlusBtn);
    // Has to follow the check options and the steppers: before them the two caption pointers are
    // null and the value refs are empty. The list gathers the texts that belong to tilt steering,
    // while the two headings are kept in refs of their own.
    for (Text* label :
         {invertX, invertY, &senXCaption, &senYCaption, setting.m_senXText.get(), setting.m_senYText.get()})
        setting.m_tiltLabels.emplace_back(label);

    // The music and the effects, each 0 to 10.
    heading("VolumeHead", "settingsVolume", -355.0f);
    // The row repeats the spacing of the sensitivity row: the captions sit 33 units above the
    // heading's height and the steppers 5 below it. Move the three together.
    Label(panel, "MusicVolumeCaption", "settingsMusic", {kColumnA, -322.0f}, {kColumnWidth, 36.0f}, 24,
          kCream);
    Label(panel, "EffectsVolumeCaption", "settingsEffects", {kColumnB, -322.0f}, {kColumnWidth, 36.0f}, 24,
          kCream);
    setting.m_musicVolumeText =
        &Stepper(panel, "MusicVolume", kColumnA, -360.0f, setting.m_musicMinusBtn, setting.m_musicPlusBtn);
    setting.m_effectsVolumeText = &Stepper(panel, "EffectsVolume", kColumnB, -360.0f,
                                           setting.m_effectsMinusBtn, setting.m_effectsPlusBtn);

    // The language, each named in its own words.
    heading("LanguageHead", "settingsLanguage", -440.0f);
    SceneObject& languages = Child(panel, "Languages");
    // Separate from the steering group; in a shared one, choosing a language would switch off the
    // chosen steering.
    auto& languageGroup = languages.addComponent<ToggleGroup>();
    setting.m_chinese = &Screens::CheckOption(panel, "Chinese", {kColumnA, -440.0f}, kColumnWidth, nullptr,
                                              "中文", &languageGroup);
    setting.m_english = &Screens::CheckOption(panel, "English", {kColumnB, -440.0f}, kColumnWidth, nullptr,
                                              "English", &languageGroup);

    // The audio offset: the stored value and the way to measure it.
    heading("AudioOffsetHead", "settingsAudioOffset", -515.0f);
    SceneObject& offsetValue = Child(panel, "AudioOffset");
    Place(offsetValue, {0.5f, 1.0f}, {kColumnA, -515.0f}, {kColumnWidth, 56.0f});
    // Left empty here, like the stepper values; the setting writes the stored offset into it.
    setting.m_audioOffsetText = &Caption(offsetValue, 30, kCream, TextAnchor::MiddleCenter);
    setting.m_calibrateBtn = &WideButton(panel, "Calibrate", {0.5f, 1.0f}, {kColumnB, -515.0f},
                                         {kColumnWidth, 56.0f}, "settingsCalibrate", kStep);

    Label(panel, "CloseHint", "settingsCloseHint", {0.0f, -610.0f}, {800.0f, 40.0f}, 22,
          {0.75f, 0.8f, 0.9f, 0.9f});

    // Built last so that it lies over the main panel, whose controls its backdrop has to cover.
    setting.m_calibration = &BuildCalibration(panelObject);

    panelObject.setActive(false);
}

SceneObject* SettingsPanelObject(Engine& engine) {
    // The panel is inactive while closed, so the search has to include inactive objects, which the
    // argument asks for. The result is null when no settings panel has been built, and callers
    // must check for that.
    auto* setting = engine.findObjectOfType<Settings::Setting>(true);
    return setting ? &setting->object() : nullptr;
}

} // namespace Corvane::Velomir::Content
