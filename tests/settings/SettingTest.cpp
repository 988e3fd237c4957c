// The persisted control settings as the control manager and the game manager read them: defaults
// of a fresh install, the signed encoding of the inversion flags, values kept unchecked, and the
// audio offset, which is bounded, survives a restart and can be overridden for one run.
#include <gtest/gtest.h>

#include "settings/Setting.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Settings {
namespace {

using InputController::ControlMode;

class SettingTest : public Testing::EngineTest {
protected:
    // Asked of the engine on each call, so a test that swaps the store with setPreferences checks
    // the new one and holds no reference to the old.
    Platform::PreferenceStore& store() { return engine.preferences(); }
};

TEST_F(SettingTest, FreshInstallReadsTiltUninvertedSixAndFour) {
    EXPECT_EQ(Setting::GetControlMode(), ControlMode::Gyro);
    EXPECT_FALSE(Setting::GetReverseX());
    EXPECT_FALSE(Setting::GetReverseY());
    EXPECT_EQ(Setting::GetSensitivityX(), 6);
    EXPECT_EQ(Setting::GetSensitivityY(), 4);
    EXPECT_EQ(Setting::GetAudioOffset(), 0);
    // Reading writes nothing.
    for (const char* key :
         {"control_mode", "reverseX", "reverseY", "Sensitivity-X", "Sensitivity-Y", "audioOffset"})
        EXPECT_FALSE(store().hasKey(key)) << key;
}

// The sign decides, not equality with 1: a stored 5 inverts, while 0 and -7 do not.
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
    // Checked before SetReverseY runs, so a setter that wrote both axes would show up here.
    EXPECT_FALSE(store().hasKey("reverseY"));
    Setting::SetReverseY(true);
    Setting::SetReverseX(false);
    // False is stored as -1, not 0 and not by removing the key.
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
    // The fallback of -5 differs from Gyro's 0, so reading 0 proves the key was written rather
    // than missing.
    EXPECT_EQ(store().getInt("control_mode", -5), 0);
}

TEST_F(SettingTest, OutOfRangeValuesAreReturnedUnchanged) {
    store().setInt("Sensitivity-X", 15);
    store().setInt("Sensitivity-Y", -3);
    store().setInt("control_mode", 7);
    EXPECT_EQ(Setting::GetSensitivityX(), 15);
    EXPECT_EQ(Setting::GetSensitivityY(), -3);
    // Compared as a plain number, because the getter hands back the stored 7 without checking that
    // it is a usable mode. Callers have to expect such values.
    EXPECT_EQ(static_cast<int>(Setting::GetControlMode()), 7);
}

TEST_F(SettingTest, AudioOffsetSurvivesARestart) {
    Testing::TempDir dir;
    const auto file = dir / "prefs.db";
    engine.setPreferences(Platform::PreferenceStore::open(file));
    Setting::SetAudioOffset(-85);
    // The second store is opened before it replaces the first, so the offset must be readable from
    // the file without the first store having been let go.
    engine.setPreferences(Platform::PreferenceStore::open(file));
    EXPECT_EQ(Setting::GetAudioOffset(), -85);
    EXPECT_EQ(store().getInt("audioOffset"), -85);
}

TEST_F(SettingTest, StoredAudioOffsetOutsideItsRangeIsClampedAndLogged) {
    struct Case {
        int stored;
        int read;
    } const cases[] = {{300, 300}, {-300, -300}, {301, 300}, {-5000, -300}, {123456, 300}};
    for (const auto& c : cases) {
        store().setInt("audioOffset", c.stored);
        EXPECT_EQ(Setting::GetAudioOffset(), c.read) << c.stored;
        // The stored number is part of the searched text, so a warning left by an earlier case
        // does not count for this one.
        const bool logged =
            log.contains(Platform::LogLevel::Warning, "Audio offset " + std::to_string(c.stored));
        // A warning is due exactly when clamping changed the value: 300 passes silently, 301 reads
        // as 300 and is logged.
        EXPECT_EQ(logged, c.read != c.stored) << c.stored;
        // Reading does not rewrite the player's store.
        EXPECT_EQ(store().getInt("audioOffset"), c.stored);
    }
    // The setter clamps before it writes, so 900 lands as 300. An out-of-range number already in
    // the store is left there and clamped on each read.
    Setting::SetAudioOffset(900);
    EXPECT_EQ(store().getInt("audioOffset"), 300);
}

TEST_F(SettingTest, AudioOffsetOverrideHoldsForTheRunUntilThePlayerStoresOne) {
    store().setInt("audioOffset", 40);
    Setting::SetAudioOffsetOverride(-120);
    EXPECT_EQ(Setting::GetAudioOffset(), -120);
    EXPECT_EQ(store().getInt("audioOffset"), 40);
    // Storing an offset ends the override; otherwise the next read would still give -120 and the
    // player's change would seem lost.
    Setting::SetAudioOffset(15);
    EXPECT_EQ(Setting::GetAudioOffset(), 15);
    // Clearing an override that has already ended changes nothing.
    Setting::SetAudioOffsetOverride(std::nullopt);
    EXPECT_EQ(Setting::GetAudioOffset(), 15);
}

} // namespace
} // namespace Corvane::Velomir::Settings
