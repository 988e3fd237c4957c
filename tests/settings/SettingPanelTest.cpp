// The settings panel as the player meets it: opened by a settings control, driven by taps on its
// toggles and buttons, closed by its backdrop, with every change stored at once.
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "content/SettingsPanel.h"
#include "flow/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/InputSystem.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "settings/AudioCalibration.h"
#include "settings/Setting.h"
#include "shop/ShopFixture.h"

namespace Corvane::Velomir::Settings {
namespace {

using namespace Platform;
using InputController::ControlMode;

// Drives the real panel on top of the shop fixture, which supplies the boot, the room, the world
// controls, the message record and the click ray. Tests change settings through the panel and read
// the raw keys in the store, or write the store first and read the panel.
class SettingPanel : public Testing::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        // The language is global to the process, so it is set before the panel is built and put
        // back in TearDown; a test that ends in Chinese would otherwise hand it to the next.
        Localization::setLanguage("en-US");
        ui = &engine.addSubsystem<UiSystem>(engine);
        boot();
        buildRoom();
        panelObject = Content::SettingsPanelObject(engine);
        ASSERT_NE(panelObject, nullptr);
        panel = panelObject->getComponent<Setting>();
        // The panel is opened by a control in the world, as in the game. The callback points that
        // control at the panel.
        opener =
            &addControl(ButtonType::OpenSetting, 0.0f, [this](H_UIClick& c) { c.m_settingUI = panelObject; });
        engine.frame();
    }
    void TearDown() override {
        ShopTest::TearDown();
        Localization::setLanguage("en-US");
    }

    PreferenceStore& store() { return engine.preferences(); }

    // Taps the settings control and waits for the panel to finish growing in.
    void open() {
        tap(*opener);
        ASSERT_TRUE(panelObject->activeSelf());
        engine.runFor(Setting::k_showSeconds + 0.1);
    }
    // A tap on the middle of a UI element as it shows on screen.
    void tapUi(const Component& element) {
        // Positions are brought up to date first, since an element that has just been shown or
        // moved may not have been laid out yet. The middle is halfway between two opposite
        // corners: (100, 200) and (300, 260) give (200, 230).
        ui->layout();
        auto& rect = *element.object().getComponent<RectTransform>();
        auto corners = rect.worldCorners();
        Testing::TapAt(engine, glm::vec2((corners[0] + corners[2]) * 0.5f));
    }
    // A tap on the backdrop, beside the panel (the top left corner of the screen).
    void tapBackdrop() { Testing::TapAt(engine, {20.0f, 700.0f}); }

    // One tap of the calibration, each kind of press a player has in turn: the mouse, a finger, the
    // space bar and a controller's A button, down for one frame.
    void pressForCalibration(int kind) {
        auto& input = *engine.subsystem<InputSystem>();
        const glm::vec2 point{640.0f, 420.0f};
        switch (kind % 4) {
        case 0:
            input.injectMouseMove(point);
            input.injectMouseButton(MouseButton::Left, true);
            engine.frame();
            input.injectMouseButton(MouseButton::Left, false);
            break;
        case 1:
            input.injectTouchDown(3, point);
            engine.frame();
            input.injectTouchUp(3, point);
            break;
        case 2:
            input.injectKey(Key::Space, true);
            engine.frame();
            input.injectKey(Key::Space, false);
            break;
        default:
            input.injectControllerButton(0, ControllerButton::A, true);
            engine.frame();
            input.injectControllerButton(0, ControllerButton::A, false);
            break;
        }
    }

    // Plays the calibration's loop and taps `late[i]` seconds after beat i + 1, each on the frame
    // whose song clock comes nearest (a real tap is seen at a frame too).
    void tapCalibration(AudioCalibration& calibration, const std::vector<double>& late) {
        AudioSource& loop = *calibration.m_source;
        const double beat = calibration.beatSeconds();
        const double loopLength = loop.clip()->length();
        // Playback time falls back to 0 at the end of the loop, so wraps adds the length of every
        // pass already played and keeps the clock rising. With a loop of 8 s, a step from 7.99 to
        // 0.01 reads as 8.01.
        double previous = loop.time(), wraps = 0.0, step = 1.0 / 60.0;
        for (std::size_t i = 0; i < late.size();) {
            const double clock = loop.time() + wraps;
            // Counting starts at beat 1, which leaves room for a first tap that is early.
            const double target = static_cast<double>(i + 1) * beat + late[i];
            // The press runs a frame itself and is seen one step from now, so the comparison looks
            // a step ahead. With a target of 0.58 s and a step of 0.0167 s, it presses once the
            // clock is within 0.0083 s of 0.5633 s.
            if (std::abs(clock + step - target) <= 0.5 * step) {
                pressForCalibration(static_cast<int>(i));
                ++i;
            } else {
                engine.frame();
            }
            // A smaller time means the loop wrapped; that step is not measured, as the difference
            // would be negative. An unchanged time keeps the last step, and the cap of 0.05 s
            // stops one long frame from throwing off the next prediction.
            if (loop.time() < previous)
                wraps += loopLength;
            else if (loop.time() > previous)
                step = std::min(loop.time() - previous, 0.05);
            previous = loop.time();
            // Ends the wait if a target was passed without a press.
            ASSERT_LT(clock, 60.0) << "the taps never all landed";
        }
        // Lets the last release through before the caller looks at the phase.
        engine.frame();
    }

    UiSystem* ui = nullptr;
    SceneObject* panelObject = nullptr;
    Setting* panel = nullptr;
    H_UIClick* opener = nullptr;
};

// Filling the toggles and texts from the defaults must not pass for a change by the player, so
// after opening none of the keys may exist.
TEST_F(SettingPanel, AFreshInstallShowsTiltUninvertedSixAndFourAndOpeningWritesNothing) {
    open();
    EXPECT_TRUE(panel->m_gyro->isOn());
    EXPECT_FALSE(panel->m_joystick->isOn());
    EXPECT_FALSE(panel->m_reverseXToggle->isOn());
    EXPECT_FALSE(panel->m_reverseYToggle->isOn());
    EXPECT_EQ(panel->m_senXText->text(), "6");
    EXPECT_EQ(panel->m_senYText->text(), "4");
    EXPECT_TRUE(panel->m_english->isOn());
    EXPECT_FALSE(panel->m_chinese->isOn());
    EXPECT_EQ(panel->m_senHead->color(), panel->enableColor);
    for (const char* key :
         {"control_mode", "reverseX", "reverseY", "Sensitivity-X", "Sensitivity-Y", "language"})
        EXPECT_FALSE(store().hasKey(key)) << key;
}

// The stored values are ones the panel would not write itself: 5 and 0 for the inversions, 15 for
// a sensitivity. If showing them triggered a save, 5 would turn into 1 and 0 into -1.
TEST_F(SettingPanel, ShowsTheStoredSettingsEachTimeItOpens) {
    store().setInt("control_mode", 1);
    store().setInt("reverseX", 5);
    store().setInt("reverseY", 0);
    store().setInt("Sensitivity-X", 15);
    open();
    EXPECT_TRUE(panel->m_joystick->isOn());
    EXPECT_FALSE(panel->m_gyro->isOn());
    EXPECT_TRUE(panel->m_reverseXToggle->isOn());
    EXPECT_FALSE(panel->m_reverseYToggle->isOn());
    EXPECT_EQ(panel->m_senXText->text(), "15");
    EXPECT_EQ(panel->m_senHead->color(), panel->disableColor);
    // Showing the stored values writes nothing over them.
    EXPECT_EQ(store().getInt("control_mode"), 1);
    EXPECT_EQ(store().getInt("reverseX"), 5);
    EXPECT_EQ(store().getInt("reverseY"), 0);

    tapBackdrop();
    engine.runFor(Setting::k_hideSeconds + 0.1);
    // Changed while the panel is hidden, so the second opening passes only if it reads the store
    // again.
    store().setInt("control_mode", 0);
    store().setInt("Sensitivity-X", 3);
    open();
    EXPECT_TRUE(panel->m_gyro->isOn());
    EXPECT_EQ(panel->m_senXText->text(), "3");
}

TEST_F(SettingPanel, TheSensitivityButtonsStepWithinOneToTenAndStoreAtOnce) {
    // Plus acts only below 10 and minus only above 1, so an outside value is neither pulled into
    // the range nor pushed further away: 15 stays on plus and becomes 14 on minus, -3 stays on
    // minus and becomes -2 on plus.
    struct Case {
        int stored;
        bool plus;
        int expected;
    } const cases[] = {
        {6, true, 7},
        {6, false, 5},
        {10, true, 10},
        {9, true, 10},
        {1, false, 1},
        {2, false, 1},
        // Stored values outside the range move only toward it.
        {15, true, 15},
        {15, false, 14},
        {-3, false, -3},
        {-3, true, -2},
    };
    open();
    for (const auto& c : cases) {
        // The store is written behind the panel's back, so RefreshUI has to follow before the
        // buttons are pressed. Both axes get the same value here; the taps further down use
        // different ones to tell the axes apart.
        store().setInt("Sensitivity-X", c.stored);
        store().setInt("Sensitivity-Y", c.stored);
        panel->RefreshUI();
        (c.plus ? panel->m_senXPlusBtn : panel->m_senXMinusBtn)->click();
        (c.plus ? panel->m_senYPlusBtn : panel->m_senYMinusBtn)->click();
        EXPECT_EQ(store().getInt("Sensitivity-X"), c.expected) << c.stored << (c.plus ? " +" : " -");
        EXPECT_EQ(store().getInt("Sensitivity-Y"), c.expected) << c.stored << (c.plus ? " +" : " -");
        EXPECT_EQ(panel->m_senXText->text(), std::to_string(c.expected));
        EXPECT_EQ(panel->m_senYText->text(), std::to_string(c.expected));
    }

    // And by taps on the open panel.
    store().setInt("Sensitivity-X", 6);
    // Different starts and tap counts show up a button wired to the wrong axis: 6 + 1 + 1 = 8 for
    // X, 4 - 1 = 3 for Y.
    store().setInt("Sensitivity-Y", 4);
    panel->RefreshUI();
    tapUi(*panel->m_senXPlusBtn);
    tapUi(*panel->m_senXPlusBtn);
    tapUi(*panel->m_senYMinusBtn);
    EXPECT_EQ(store().getInt("Sensitivity-X"), 8);
    EXPECT_EQ(store().getInt("Sensitivity-Y"), 3);
    EXPECT_EQ(panel->m_senXText->text(), "8");
}

// Zero is a valid volume, unlike the sensitivities, whose lowest step is 1.
TEST_F(SettingPanel, TheVolumeButtonsStepWithinZeroToTenAndStoreAtOnce) {
    struct Case {
        int stored;
        bool plus;
        int expected;
    } const cases[] = {
        {10, true, 10}, {10, false, 9}, {0, false, 0}, {0, true, 1}, {5, true, 6},
    };
    open();
    for (const auto& c : cases) {
        store().setInt("musicVolume", c.stored);
        store().setInt("effectsVolume", c.stored);
        panel->RefreshUI();
        (c.plus ? panel->m_musicPlusBtn : panel->m_musicMinusBtn)->click();
        (c.plus ? panel->m_effectsPlusBtn : panel->m_effectsMinusBtn)->click();
        EXPECT_EQ(store().getInt("musicVolume"), c.expected) << c.stored << (c.plus ? " +" : " -");
        EXPECT_EQ(store().getInt("effectsVolume"), c.expected) << c.stored << (c.plus ? " +" : " -");
        EXPECT_EQ(panel->m_musicVolumeText->text(), std::to_string(c.expected));
        EXPECT_EQ(panel->m_effectsVolumeText->text(), std::to_string(c.expected));
    }
    // And by taps on the open panel, each control its own setting.
    store().setInt("musicVolume", 10);
    store().setInt("effectsVolume", 10);
    panel->RefreshUI();
    // Two taps on one and one on the other, from the same start of 10, must end at 8 and 9; a
    // shared key would give 7.
    tapUi(*panel->m_musicMinusBtn);
    tapUi(*panel->m_musicMinusBtn);
    tapUi(*panel->m_effectsMinusBtn);
    EXPECT_EQ(store().getInt("musicVolume"), 8);
    EXPECT_EQ(store().getInt("effectsVolume"), 9);
}

TEST_F(SettingPanel, ChoosingTheStickGreysAndLocksTheTiltOptionsAndTiltRestoresThem) {
    open();
    // The two mode toggles exclude each other, so choosing the stick also has to switch tilt off.
    tapUi(*panel->m_joystick);
    EXPECT_EQ(store().getInt("control_mode"), 1);
    EXPECT_EQ(panel->m_controlMode, ControlMode::Joystick);
    EXPECT_FALSE(panel->m_gyro->isOn());
    EXPECT_EQ(panel->m_reverseText->color(), panel->disableColor);
    EXPECT_EQ(panel->m_senHead->color(), panel->disableColor);
    // Colour alone does not lock anything, so each toggle and button is checked for its
    // interactable state too.
    for (const Ref<Toggle>& toggle : {panel->m_reverseXToggle, panel->m_reverseYToggle})
        EXPECT_FALSE(toggle->isInteractable());
    for (const Ref<Button>& button :
         {panel->m_senXMinusBtn, panel->m_senXPlusBtn, panel->m_senYMinusBtn, panel->m_senYPlusBtn})
        EXPECT_FALSE(button->isInteractable());
    // Locked means locked: taps on them change nothing, and the values stay on show.
    tapUi(*panel->m_reverseXToggle);
    tapUi(*panel->m_senXPlusBtn);
    // Neither key was stored before, so its absence proves that the taps wrote nothing at all, not
    // even the old value.
    EXPECT_FALSE(store().hasKey("reverseX"));
    EXPECT_FALSE(store().hasKey("Sensitivity-X"));
    EXPECT_TRUE(panel->m_senXText->object().activeInHierarchy());

    tapUi(*panel->m_gyro);
    EXPECT_EQ(store().getInt("control_mode"), 0);
    EXPECT_TRUE(panel->m_joystick->isOn() == false);
    EXPECT_EQ(panel->m_reverseText->color(), panel->enableColor);
    EXPECT_TRUE(panel->m_reverseXToggle->isInteractable());
    EXPECT_TRUE(panel->m_senYPlusBtn->isInteractable());
    tapUi(*panel->m_reverseXToggle);
    EXPECT_EQ(store().getInt("reverseX"), 1);
    // Switching an inversion off stores -1 and keeps the key; the getters treat only values above
    // zero as inverted.
    tapUi(*panel->m_reverseXToggle);
    EXPECT_EQ(store().getInt("reverseX"), -1);
    tapUi(*panel->m_reverseYToggle);
    EXPECT_EQ(store().getInt("reverseY"), 1);
    EXPECT_TRUE(Setting::GetReverseY());
}

// Taps the opener directly, because open() would wait out the very animation this test needs to
// interrupt.
TEST_F(SettingPanel, TheBackdropIgnoresTheShowAnimationAndHidesOnceWhileHiding) {
    tap(*opener);
    ASSERT_TRUE(panelObject->activeSelf());
    // While the panel is up, the click ray is held back from the world; hiding has to release it
    // again.
    EXPECT_TRUE(rayClick->interceptRaycast);
    // During the show animation the backdrop does nothing.
    tapBackdrop();
    // Long enough for the show animation to end, so a hide wrongly started by the tap would show
    // as an inactive or shrunken panel.
    engine.runFor(1.0);
    EXPECT_TRUE(panelObject->activeSelf());
    EXPECT_FLOAT_EQ(panel->mainPanel->transform().localScale().x, 1.0f);

    // A tap on the panel between its controls is the panel's own, not the backdrop's.
    Testing::TapAt(engine, {640.0f, 360.0f + 290.0f});
    engine.runFor(0.5);
    EXPECT_TRUE(panelObject->activeSelf());

    tapBackdrop();
    // The second tap lands while the panel is shrinking and must not start another hide.
    tapBackdrop();
    EXPECT_TRUE(panelObject->activeSelf()) << "still shrinking";
    engine.runFor(Setting::k_hideSeconds + 0.1);
    EXPECT_FALSE(panelObject->activeSelf());
    EXPECT_FALSE(rayClick->interceptRaycast);
    // Hidden once: it opens again normally and grows to full size.
    open();
    EXPECT_TRUE(panelObject->activeSelf());
    EXPECT_FLOAT_EQ(panel->mainPanel->transform().localScale().x, 1.0f);
}

// The same control is tapped three times: behind the open panel, again after a prompt has come and
// gone, and once the panel is closed. The last tap does send its message, which shows that the
// earlier silence was the panel's doing and not a missed target.
TEST_F(SettingPanel, TapsOnTheOpenPanelNeverReachTheWorldControlsBehindIt) {
    H_UIClick& behind = addControl(ButtonType::NextPage, 0.0f);
    behind.object().transform().setLocalPosition({4.0f, 0.0f, 10.0f});
    engine.frame();
    open();
    tap(behind);
    EXPECT_TRUE(messages->received.empty());

    // A prompt over the panel (the back key's quit question) leaves the taps held when it goes.
    Testing::PressBack(engine);
    ASSERT_TRUE(GameManager::instance->mPromptWindowShow);
    engine.runFor(0.5);
    // The second press of back closes the prompt. Closing it must not release the hold on the ray
    // that belongs to the panel still open beneath it.
    Testing::PressBack(engine);
    engine.runFor(1.0);
    EXPECT_TRUE(panelObject->activeSelf());
    EXPECT_TRUE(rayClick->interceptRaycast);
    tap(behind);
    EXPECT_TRUE(messages->received.empty());

    tapBackdrop();
    engine.runFor(Setting::k_hideSeconds + 0.1);
    tap(behind);
    EXPECT_EQ(messages->received, std::vector<std::string>{"NextPage"});
}

// Switches to Chinese and back. The loop compares each text with what the current table gives for
// its term, and the literal titles prove that the table itself changed.
TEST_F(SettingPanel, ChoosingChineseSwitchesEveryTextAtOnceAndStoresZh) {
    open();
    Text& title = *panelObject->find("MainPanel/Title")->getComponent<Text>();
    EXPECT_EQ(title.text(), "Settings");
    tapUi(*panel->m_chinese);
    EXPECT_EQ(store().getString("language"), "zh");
    EXPECT_EQ(Setting::GetLanguage(), Language::Chinese);
    EXPECT_TRUE(panel->m_chinese->isOn());
    EXPECT_FALSE(panel->m_english->isOn());
    // Every localised text of the panel now reads as the Chinese table has it.
    std::vector<LocalizedText*> texts;
    panelObject->getComponentsInChildren(texts);
    // Guards against a loop that passes because it found nothing to compare.
    ASSERT_GT(texts.size(), 8u);
    for (LocalizedText* localized : texts)
        EXPECT_EQ(localized->object().getComponent<Text>()->text(),
                  Localization::format(localized->term(), localized->arguments()))
            << localized->term();
    EXPECT_EQ(title.text(), "设置");
    EXPECT_EQ(panel->m_audioOffsetText->text(), "准时");

    // A text hidden during the change catches up when it shows: the prompt's buttons.
    GameManager::instance->OpenWindow("?", nullptr, nullptr, true, true);
    engine.runFor(0.5);
    SceneObject* confirm = engine.find("GameManager/Canvas/PromptWindow/Panel/Confirm/Label");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getComponent<Text>()->text(), "确定");
    Testing::PressBack(engine);
    engine.runFor(1.0);
    ASSERT_FALSE(GameManager::instance->mPromptWindowShow);

    tapUi(*panel->m_english);
    EXPECT_EQ(store().getString("language"), "en-US");
    EXPECT_EQ(title.text(), "Settings");
    EXPECT_EQ(Setting::GetLanguage(), Language::English);
}

// Follows one calibration from the first tap to the stored value: the tapping ends by itself, a
// proposal appears, the buttons adjust it, and only Save writes the key.
TEST_F(SettingPanel, CalibrationFedTapsEightyMsLateProposesEightyAndSavesItsChoice) {
    open();
    EXPECT_EQ(panel->m_audioOffsetText->text(), "On time");
    tapUi(*panel->m_calibrateBtn);
    AudioCalibration& calibration = *panel->m_calibration;
    ASSERT_TRUE(calibration.object().activeInHierarchy());
    ASSERT_TRUE(calibration.m_source->isPlaying());
    ASSERT_EQ(calibration.phase(), AudioCalibration::Phase::Tapping);
    ui->layout();
    // The loop is the home music with a tick starting on each beat's own sample: the sound jumps
    // there, over the music in the few milliseconds before.
    {
        const AudioClip& loop = *calibration.m_source->clip();
        ASSERT_GT(loop.length(), 8.0);
        const int rate = loop.sampleRate();
        // Sums the squares of the first channel's samples, keeping inside the clip at both ends.
        auto energy = [&](std::int64_t from, std::int64_t count) {
            double sum = 0.0;
            for (std::int64_t f = std::max<std::int64_t>(from, 0); f < from + count && f < loop.frames(); ++f)
                sum += double(loop.sample(f, 0)) * loop.sample(f, 0);
            return sum;
        };
        // Five milliseconds of samples, for example 240 at 48000 per second.
        const std::int64_t window = rate / 200;
        // Starts at beat 1 because beat 0 has no sound before it to compare with. Four times the
        // energy means about twice the amplitude.
        for (int b = 1; b < 16; ++b) {
            const auto at = static_cast<std::int64_t>(std::llround(b * calibration.beatSeconds() * rate));
            EXPECT_GT(energy(at, window), 4.0 * energy(at - window, window)) << "beat " << b;
        }
    }

    // Fourteen taps 80 ms late and two slips, a third of a beat early and well late.
    std::vector<double> late(16, 0.080);
    // The slips are chosen so that a plain average fails: (14 * 80 - 180 + 210) / 16 is about 72
    // ms, outside the 80 ± 5 accepted below. The tolerance itself covers taps that can only land
    // on a frame.
    late[5] = -0.18;
    late[11] = 0.21;
    tapCalibration(calibration, late);
    ASSERT_EQ(calibration.taps(), 16);
    ASSERT_EQ(calibration.phase(), AudioCalibration::Phase::Proposed);
    EXPECT_NEAR(calibration.proposedMs(), 80, 5);
    EXPECT_FALSE(calibration.m_source->isPlaying());
    EXPECT_FALSE(store().hasKey("audioOffset")) << "nothing is stored before Save";

    const int proposed = calibration.proposedMs();
    tapUi(*calibration.m_plusBtn);
    tapUi(*calibration.m_plusBtn);
    tapUi(*calibration.m_minusBtn);
    // Two steps up and one down leave a single step of 5 ms.
    EXPECT_EQ(calibration.proposedMs(), proposed + 5);
    EXPECT_EQ(calibration.m_offsetText->text(), std::to_string(proposed + 5) + " ms late");
    tapUi(*calibration.m_saveBtn);
    EXPECT_EQ(store().getInt("audioOffset"), proposed + 5);
    EXPECT_FALSE(calibration.object().activeSelf());
    EXPECT_EQ(panel->m_audioOffsetText->text(), std::to_string(proposed + 5) + " ms late");
    EXPECT_TRUE(panelObject->activeSelf()) << "the panel stays open under it";
}

TEST_F(SettingPanel, CalibrationOfScatteredTapsProposesNothingAndCancelStoresNothing) {
    store().setInt("audioOffset", 40);
    // Music has to be playing before the calibration opens, or the pause and the return checked
    // below would prove nothing.
    SoundManager::PlayMusic("adventures_in_magical");
    engine.frame();
    AudioSource& menuMusic = *SoundManager::soundMan->musicAudio;
    ASSERT_TRUE(menuMusic.isPlaying());
    open();
    tapUi(*panel->m_calibrateBtn);
    AudioCalibration& calibration = *panel->m_calibration;
    ui->layout();
    EXPECT_TRUE(menuMusic.isPaused()) << "the menu music steps aside for the loop";
    // Taps all over the beat: no offset can be read from them.
    std::vector<double> late;
    // The offsets run evenly from -0.24 to 0.21 s, so no group of taps stands out.
    for (int i = 0; i < 16; ++i)
        late.push_back(-0.24 + 0.03 * i);
    tapCalibration(calibration, late);
    EXPECT_EQ(calibration.phase(), AudioCalibration::Phase::Uneven);
    // Without a proposal there is nothing to store, so Save is not offered.
    EXPECT_FALSE(calibration.m_saveBtn->object().activeSelf());
    // Again starts over; cancel leaves the stored offset alone.
    tapUi(*calibration.m_retryBtn);
    EXPECT_EQ(calibration.phase(), AudioCalibration::Phase::Tapping);
    // The press on the retry button must not count as the first tap of the new round.
    EXPECT_EQ(calibration.taps(), 0);
    EXPECT_TRUE(calibration.m_source->isPlaying());
    tapUi(*calibration.m_cancelBtn);
    EXPECT_FALSE(calibration.object().activeSelf());
    EXPECT_EQ(calibration.taps(), 0) << "a press on Cancel is not a tap";
    EXPECT_EQ(store().getInt("audioOffset"), 40);
    EXPECT_EQ(panel->m_audioOffsetText->text(), "40 ms late");
    EXPECT_TRUE(menuMusic.isPlaying()) << "and comes back when the calibration closes";
}

// Calls the calculation directly, without an engine or a panel. Taps are offsets in seconds from
// the nearest beat; the result is empty when they do not agree well enough.
TEST(AudioCalibrationOffset, MedianOfTheTapsThatKeepTime) {
    // A beat of about 0.536 s, so offsets reach roughly 0.268 s to either side and the rows with
    // -0.26 and 0.26 cover nearly all of it.
    const double beat = 60.0 / 112.0;
    struct Case {
        std::vector<double> taps;
        std::optional<double> proposed;
    } const cases[] = {
        {{0.08, 0.07, 0.09, 0.085, 0.075, 0.08}, 0.08},
        // A tap on the wrong beat and a slip are dropped, not averaged in.
        {{0.05, 0.055, 0.06, 0.05, 0.06, -0.25, 0.055, 0.26, 0.05}, 0.055},
        {{-0.03, -0.02, -0.025, -0.02, 0.1, -0.03}, -0.025},
        // Too few, or too scattered to trust.
        {{0.08, 0.08, 0.08}, std::nullopt},
        {{-0.26, -0.2, -0.1, 0.0, 0.1, 0.2, 0.26, -0.15}, std::nullopt},
        {{-0.12, -0.09, -0.06, -0.03, 0.0, 0.03, 0.06, 0.09, 0.12}, std::nullopt},
    };
    // In the second row -0.25 and 0.26 drop out and the fourth of the seven left is 0.055, where
    // the average of all nine would be about 0.043. In the third row 0.1 drops out; keeping it
    // would move the median from -0.025 to -0.0225.
    for (const auto& c : cases) {
        const auto got = AudioCalibration::ProposeOffset(c.taps, beat);
        // Has to be fatal, since the comparison below reads the expected value whenever a result
        // came back.
        ASSERT_EQ(got.has_value(), c.proposed.has_value()) << c.taps.size();
        if (got) {
            EXPECT_NEAR(*got, *c.proposed, 1e-9);
        }
    }
}

// Entering the tutorial overwrites the player's stored choice of the stick, and does not merely
// use tilt while it runs.
TEST_F(SettingPanel, TheTutorialStoresTiltEvenAfterTheStickWasChosen) {
    open();
    tapUi(*panel->m_joystick);
    ASSERT_EQ(store().getInt("control_mode"), 1);
    tapBackdrop();
    engine.runFor(Setting::k_hideSeconds + 0.1);
    GameManager::instance->EnterNoviceGuide();
    ASSERT_TRUE(
        runUntil([] { return GameManager::instance->state == GameManager::GameState::Playing; }, 20.0));
    EXPECT_TRUE(GameManager::instance->isGuideLevel);
    EXPECT_EQ(engine.activeSceneName(), "SenLin");
    EXPECT_EQ(store().getInt("control_mode"), 0);
}

} // namespace
} // namespace Corvane::Velomir::Settings
