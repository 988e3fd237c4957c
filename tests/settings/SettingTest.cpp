// The persisted control settings as the control manager and the game manager read them: defaults
// of a fresh install, the signed encoding of the inversion flags, values kept unchecked, and the
// audio offset, which is bounded, survives a restart and can be overridden for one run.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Resources.h"
#include "platform/services/Localization.h"
#include "platform/subsystems/StandardSubsystems.h"
#include "settings/AudioCalibration.h"
#include "settings/Setting.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Settings {
namespace {

using InputController::ControlMode;

// The tests set raw keys and read them through Setting's static getters, or the other way round,
// so both directions of the encoding are checked.
class SettingTest : public Testing::EngineTest {
protected:
    // Asks the engine each time, because the restart test replaces the store and a kept reference
    // would point at the old one.
    Platform::PreferenceStore& store() { return engine.preferences(); }
};

TEST_F(SettingTest, FreshInstallReadsTiltUninvertedSixAndFour) {
    EXPECT_EQ(Setting::GetControlMode(), ControlMode::Gyro);
    EXPECT_FALSE(Setting::GetReverseX());
    EXPECT_FALSE(Setting::GetReverseY());
    EXPECT_EQ(Setting::GetSensitivityX(), 6);
    EXPECT_EQ(Setting::GetSensitivityY(), 4);
    EXPECT_EQ(Setting::GetAudioOffset(), 0);
    EXPECT_EQ(Setting::GetMusicVolume(), Setting::s_maxVolume);
    EXPECT_EQ(Setting::GetEffectsVolume(), Setting::s_maxVolume);
    // Reading writes nothing.
    for (const char* key : {"control_mode", "reverseX", "reverseY", "Sensitivity-X", "Sensitivity-Y",
                            "audioOffset", "musicVolume", "effectsVolume"})
        EXPECT_FALSE(store().hasKey(key)) << key;
}

// The setters write only 1 and -1, but the getters go by the sign, so a stored 5 counts as
// inverted and 0 does not.
TEST_F(SettingTest, InversionIsTrueOnlyForStoredValuesAboveZero) {
    struct Case {
        int stored;
        bool inverted;
    } const cases[] = {{-1, false}, {0, false}, {1, true}, {5, true}, {-7, false}};
    for (const auto& c : cases) {
        store().setInt("reverseX", c.stored);
        store().setInt("reverseY", c.stored);
        EXPECT_EQ(Setting::GetReverseX(), c.inverted) << c.stored;
        EXPECT_EQ(Setting::GetReverseY(), c.inverted) << c.stored;
    }
}

TEST_F(SettingTest, SettersWriteTheStoredEncodingUnderTheirOwnKeys) {
    Setting::SetReverseX(true);
    EXPECT_EQ(store().getInt("reverseX"), 1);
    EXPECT_FALSE(store().hasKey("reverseY"));
    Setting::SetReverseY(true);
    // X is switched off after Y is switched on, so a setter that wrote to the other key would show
    // in the values below.
    Setting::SetReverseX(false);
    EXPECT_EQ(store().getInt("reverseX"), -1);
    EXPECT_EQ(store().getInt("reverseY"), 1);

    Setting::SetSensitivityX(9);
    Setting::SetSensitivityY(2);
    EXPECT_EQ(store().getInt("Sensitivity-X"), 9);
    EXPECT_EQ(store().getInt("Sensitivity-Y"), 2);

    Setting::SetControlMode(ControlMode::Joystick);
    EXPECT_EQ(store().getInt("control_mode"), 1);
    EXPECT_EQ(Setting::GetControlMode(), ControlMode::Joystick);
    Setting::SetControlMode(ControlMode::Gyro);
    // The fallback of -5 would come back if the key were missing, so reading 0 proves that tilt
    // was really stored.
    EXPECT_EQ(store().getInt("control_mode", -5), 0);
}

// Callers get these values as they are, including a control mode that is neither Gyro nor
// Joystick, and must cope with them. Only the audio offset and the volumes are bounded when read.
TEST_F(SettingTest, OutOfRangeValuesAreReturnedUnchanged) {
    store().setInt("Sensitivity-X", 15);
    store().setInt("Sensitivity-Y", -3);
    store().setInt("control_mode", 7);
    EXPECT_EQ(Setting::GetSensitivityX(), 15);
    EXPECT_EQ(Setting::GetSensitivityY(), -3);
    EXPECT_EQ(static_cast<int>(Setting::GetControlMode()), 7);
}

TEST_F(SettingTest, AudioOffsetSurvivesARestart) {
    Testing::TempDir dir;
    const auto file = dir / "prefs.db";
    engine.setPreferences(Platform::PreferenceStore::open(file));
    Setting::SetAudioOffset(-85);
    // A second store on the same file stands for the restart. It is opened while the engine still
    // holds the first, so the value must be readable before that one is let go.
    engine.setPreferences(Platform::PreferenceStore::open(file));
    EXPECT_EQ(Setting::GetAudioOffset(), -85);
    EXPECT_EQ(store().getInt("audioOffset"), -85);
}

TEST_F(SettingTest, StoredAudioOffsetOutsideItsRangeIsClampedAndLogged) {
    // The limits of -300 and 300 belong to the range: 300 passes silently, 301 reads as 300 and
    // leaves a warning.
    struct Case {
        int stored;
        int read;
    } const cases[] = {{300, 300}, {-300, -300}, {301, 300}, {-5000, -300}, {123456, 300}};
    for (const auto& c : cases) {
        store().setInt("audioOffset", c.stored);
        EXPECT_EQ(Setting::GetAudioOffset(), c.read) << c.stored;
        // The text searched for contains the stored value, so a warning from an earlier row cannot
        // stand in for this one.
        const bool logged =
            log.contains(Platform::LogLevel::Warning, "Audio offset " + std::to_string(c.stored));
        EXPECT_EQ(logged, c.read != c.stored) << c.stored;
        // Reading does not rewrite the player's store.
        EXPECT_EQ(store().getInt("audioOffset"), c.stored);
    }
    // The setter clamps before it writes, so a value out of range can only come from elsewhere.
    Setting::SetAudioOffset(900);
    EXPECT_EQ(store().getInt("audioOffset"), 300);
}

TEST_F(SettingTest, AudioOffsetOverrideHoldsForTheRunUntilThePlayerStoresOne) {
    store().setInt("audioOffset", 40);
    Setting::SetAudioOffsetOverride(-120);
    EXPECT_EQ(Setting::GetAudioOffset(), -120);
    EXPECT_EQ(store().getInt("audioOffset"), 40);
    // Storing an offset also drops the override; otherwise the player's new choice would seem to
    // have no effect until the next run.
    Setting::SetAudioOffset(15);
    EXPECT_EQ(Setting::GetAudioOffset(), 15);
    // Clearing an override that is already gone changes nothing, which shows that 15 comes from
    // the store.
    Setting::SetAudioOffsetOverride(std::nullopt);
    EXPECT_EQ(Setting::GetAudioOffset(), 15);
}

// The two volumes live under their own keys, beside the stored settings and never over them; each
// reaches its own group of sources at once, and a stored value out of range is heard clamped.
TEST_F(SettingTest, VolumesAreStoredApartAndEachReachesOnlyItsOwnSources) {
    addSubsystems({.audio = Platform::AudioSystemOptions{}});
    auto& audio = *engine.subsystem<Platform::AudioSystem>();
    store().setInt("Sensitivity-X", 7);
    // The setters reach the audio system themselves: the gains below are read before ApplyVolumes
    // is called. The gain is the square of the share of steps, so 5 of 10 gives 0.5 * 0.5 = 0.25.
    Setting::SetMusicVolume(5);
    Setting::SetEffectsVolume(12);
    EXPECT_EQ(store().getInt("musicVolume"), 5);
    EXPECT_EQ(store().getInt("effectsVolume"), Setting::s_maxVolume) << "stored clamped";
    EXPECT_EQ(store().getInt("Sensitivity-X"), 7) << "nothing else is touched";
    EXPECT_FLOAT_EQ(audio.groupVolume(Platform::AudioGroup::Music), 0.25f)
        << "half the steps, a quarter the gain";
    EXPECT_FLOAT_EQ(audio.groupVolume(Platform::AudioGroup::Effects), 1.0f);
    struct Case {
        const char* key;
        int stored;
        int read;
    };
    for (const Case& c : {Case{"musicVolume", -3, 0}, Case{"musicVolume", 40, Setting::s_maxVolume},
                          Case{"effectsVolume", 0, 0}}) {
        store().setInt(c.key, c.stored);
        // Wrapped in a string because comparing two character pointers would compare addresses,
        // not text.
        EXPECT_EQ(std::string(c.key) == "musicVolume" ? Setting::GetMusicVolume()
                                                      : Setting::GetEffectsVolume(),
                  c.read)
            << c.key << " " << c.stored;
    }
    // The loop wrote the store directly, which the sources do not hear until this call. It left 40
    // for the music, heard as full volume, and 0 for the effects.
    Setting::ApplyVolumes();
    EXPECT_FLOAT_EQ(audio.groupVolume(Platform::AudioGroup::Music), 1.0f);
    EXPECT_FLOAT_EQ(audio.groupVolume(Platform::AudioGroup::Effects), 0.0f);
}

// The sign chooses the term and the figure is passed on without it: -153 becomes "153 ms early",
// 80 becomes "80 ms late", and 0 has a wording of its own with no figure.
TEST(AudioOffsetWords, TheDirectionIsAWordAndTheFigureHasNoSign) {
    // There is no fixture here to prepare the assets, so the test sets the root and the language
    // before it formats a term.
    Platform::Resources::setRoots({VELOMIR_SOURCE_ASSETS});
    Platform::Localization::setLanguage("en-US");
    struct Case {
        int ms;
        const char* english;
    };
    for (const Case& c : {Case{-153, "153 ms early"}, Case{80, "80 ms late"}, Case{0, "On time"}}) {
        const AudioCalibration::OffsetWords words = AudioCalibration::DescribeOffset(c.ms);
        EXPECT_EQ(Platform::Localization::format(words.term, words.args), c.english) << c.ms;
    }
}

} // namespace
} // namespace Corvane::Velomir::Settings
