// The interface language: the system's language when nothing is stored, the stored choice applied at
// start-up, the mapping of codes to the game's two languages, term look-up with placeholders, and the
// texts that follow a change at once.
#include <gtest/gtest.h>

#include "platform/core/PreferenceStore.h"
#include "platform/core/Resources.h"
#include "platform/services/Localization.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Text.h"
#include "settings/LocalizationManager.h"
#include "settings/Setting.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Settings {
namespace {

using namespace Platform;

// The language is static state that outlives the engine, so it is set to English before each test
// and put back afterwards; otherwise a test that ends in Chinese would change the texts seen by
// the next one.
class LocalizationTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        Resources::setRoots({VELOMIR_SOURCE_ASSETS});
        Localization::setLanguage("en-US");
    }
    void TearDown() override {
        EngineTest::TearDown();
        Localization::setLanguage("en-US");
    }
    // What the game's start-up does: the game manager's object wakes with its localisation manager.
    void startUp() { engine.createObject("GameManager").addComponent<LocalizationManager>(); }
};

// The language part, up to the first underscore, dot, hyphen or at sign, must be exactly zh:
// zh_HK@x passes, while zhx_CN falls back to en-US although it begins with the same letters. A
// null or empty locale falls back too.
TEST_F(LocalizationTest, TheSystemLocaleGivesChineseOnlyForZh) {
    struct Case {
        const char* locale;
        const char* code;
    } const cases[] = {
        {"zh_CN.UTF-8", "zh"}, {"zh_TW.UTF-8", "zh"},    {"zh", "zh"},        {"zh-Hans", "zh"},
        {"zh_HK@x", "zh"},     {"en_US.UTF-8", "en-US"}, {"C", "en-US"},      {"C.UTF-8", "en-US"},
        {"", "en-US"},         {nullptr, "en-US"},       {"zhx_CN", "en-US"}, {"fr_FR.UTF-8", "en-US"},
    };
    // The null locale is replaced in the message, since streaming a null C string is undefined.
    for (const auto& c : cases)
        EXPECT_EQ(Localization::languageForLocale(c.locale), c.code) << (c.locale ? c.locale : "(none)");
}

// Codes are compared whole and with case, unlike locales: zh_CN gives Chinese as a system locale
// but reads as English when it is handed over as a code.
TEST_F(LocalizationTest, OnlyExactlyZhReadsAsChinese) {
    struct Case {
        const char* code;
        Language language;
    } const cases[] = {{"zh", Language::Chinese},    {"en-US", Language::English},
                       {"zh-CN", Language::English}, {"zh_CN", Language::English},
                       {"ZH", Language::English},    {"fr", Language::English},
                       {"", Language::English}};
    for (const auto& c : cases) {
        LocalizationManager::SetLanguage(c.code);
        EXPECT_EQ(LocalizationManager::GetCurrentLanguage(), c.language) << c.code;
        EXPECT_EQ(Setting::GetLanguage(), c.language) << c.code;
    }
    // Handing a code on for the run stores nothing.
    EXPECT_FALSE(engine.preferences().hasKey("language"));
}

// A stored language wins over the system's at the next start, so storing the initial one here
// would tie the player to it even after the system's language changed.
TEST_F(LocalizationTest, WithNothingStoredTheStartKeepsTheInitialLanguageAndStoresNothing) {
    for (const char* initial : {"en-US", "zh"}) {
        Localization::setLanguage(initial);
        startUp();
        EXPECT_EQ(Localization::language(), initial);
        EXPECT_FALSE(engine.preferences().hasKey("language"));
    }
}

TEST_F(LocalizationTest, ChoosingChineseStoresZhAndTheNextStartAppliesIt) {
    Testing::TempDir data;
    // A store backed by a file, so that the second half can open the same file again as a new run
    // would.
    engine.setPreferences(PreferenceStore::open(data / "prefs.db"));
    Setting::SetLanguage(Language::Chinese);
    EXPECT_EQ(Localization::language(), "zh");
    EXPECT_EQ(engine.preferences().getString("language"), "zh");
    // Switching to English and back shows that each choice overwrites the one before.
    Setting::SetLanguage(Language::English);
    EXPECT_EQ(engine.preferences().getString("language"), "en-US");
    Setting::SetLanguage(Language::Chinese);

    // The next run: the system's language is English, the stored choice wins.
    engine.destroyAllObjects();
    // Read afresh from the file, so the value found was really written and not just held in
    // memory.
    engine.setPreferences(PreferenceStore::open(data / "prefs.db"));
    // Stands for the system's language; startUp() must override it with the stored zh.
    Localization::setLanguage("en-US");
    startUp();
    EXPECT_EQ(Localization::language(), "zh");
    EXPECT_EQ(LocalizationManager::GetCurrentLanguage(), Language::Chinese);
    EXPECT_EQ(Localization::translate("confirm"), "确定");
}

// An unknown code is kept as the current language and not replaced by English, so look-ups find no
// table and return the term itself, although the game's own two-way choice reads it as English.
TEST_F(LocalizationTest, AStoredCodeTheTablesDoNotKnowIsHandedOnAndReadsAsEnglish) {
    engine.preferences().setString("language", "fr");
    startUp();
    EXPECT_EQ(Localization::language(), "fr");
    EXPECT_EQ(LocalizationManager::GetCurrentLanguage(), Language::English);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "No localisation table for language fr"));
    // Terms read as themselves rather than as nothing.
    EXPECT_EQ(Localization::translate("confirm"), "confirm");
    // Start-up leaves the stored code as it was.
    EXPECT_EQ(engine.preferences().getString("language"), "fr");
}

// The text is filled in one pass and inserted arguments are not scanned again: {0} and {1} with
// the arguments {1} and x gives {1} and x, not x and x. A number without an argument, a name in
// braces and a lone brace stay as they are.
TEST_F(LocalizationTest, PlaceholdersTakeTheirArgumentsAndNothingMore) {
    struct Case {
        const char* text;
        std::vector<std::string> arguments;
        const char* expected;
    } const cases[] = {
        {"You got {0} crystals!", {"50"}, "You got 50 crystals!"},
        {"{1} before {0}, {0} again", {"a", "b"}, "b before a, a again"},
        // An argument's own braces are text, not a placeholder.
        {"{0} and {1}", {"{1}", "x"}, "{1} and x"},
        {"no argument for {2}", {"a"}, "no argument for {2}"},
        {"{zero} {} {", {"a"}, "{zero} {} {"},
        {"第 {0} 关", {"3"}, "第 3 关"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Localization::fillPlaceholders(c.text, c.arguments), c.expected) << c.text;
    EXPECT_EQ(Localization::format("shopLevel", {"4"}), "Level 4");
    LocalizationManager::SetLanguage("zh");
    EXPECT_EQ(Localization::format("getRewardPrompt", {"100"}), "恭喜获得 100 水晶！");
}

TEST_F(LocalizationTest, AMissingTermReadsAsItselfWithOneWarning) {
    // Looked up twice because the warning is given once per missing term; a text refreshed again
    // and again would otherwise flood the log.
    EXPECT_EQ(Localization::translate("noSuchTermAnywhere"), "noSuchTermAnywhere");
    EXPECT_EQ(Localization::translate("noSuchTermAnywhere"), "noSuchTermAnywhere");
    EXPECT_EQ(log.count(LogLevel::Warning, "The localisation term noSuchTermAnywhere is missing from en-US"),
              1);
}

TEST_F(LocalizationTest, LocalizedTextsFollowEveryChangeAndCatchUpWhenShownAgain) {
    SceneObject& shown = engine.createObject("Shown");
    Text& confirm = shown.addComponent<Text>();
    LocalizedText::attach(confirm, "confirm");
    SceneObject& hidden = engine.createObject("Hidden");
    Text& level = hidden.addComponent<Text>();
    LocalizedText& levelText = LocalizedText::attach(level, "shopLevel", {"2"});
    // Deactivated after attaching, so it already holds its English text when the language changes.
    hidden.setActive(false);
    SceneObject& composed = engine.createObject("Composed");
    Text& both = composed.addComponent<Text>();
    // The term is empty because the callback composes the text from two terms. It runs again at
    // each change, and it refers to the Text itself, so it must not outlive that object.
    LocalizedText::attach(both, "").setOnLocalize([&both] {
        both.setText(Localization::translate("MountAdPrompt") + Localization::translate("NormalAdPrompt"));
    });
    EXPECT_EQ(confirm.text(), "OK");
    EXPECT_EQ(level.text(), "Level 2");

    LocalizationManager::SetLanguage(Language::Chinese);
    EXPECT_EQ(confirm.text(), "确定");
    EXPECT_EQ(both.text(),
              Localization::translate("MountAdPrompt") + Localization::translate("NormalAdPrompt"));
    EXPECT_EQ(level.text(), "Level 2") << "hidden: not yet";
    // Showing the object brings the missed change in at once, without a frame in between.
    hidden.setActive(true);
    EXPECT_EQ(level.text(), "第 2 关");
    // New arguments refresh the text immediately, in the current language.
    levelText.setArguments({"7"});
    EXPECT_EQ(level.text(), "第 7 关");

    // A text destroyed by another's change is not called afterwards, and gone texts stop listening.
    std::size_t listening = Localization::listenerCount();
    // The killer's text is attached before the victim's, so that its callback runs first and hides
    // the victim while the same change is still being passed round.
    SceneObject& killer = engine.createObject("Killer");
    SceneObject& victim = engine.createObject("Victim");
    LocalizedText::attach(killer.addComponent<Text>(), "").setOnLocalize([&] {
        if (Localization::language() == "en-US")
            victim.setActive(false);
    });
    // Attached while the language is Chinese, so the text starts as 取消. It must still read so
    // after the change to English, since the victim was hidden before its turn came.
    LocalizedText::attach(victim.addComponent<Text>(), "cancel");
    LocalizationManager::SetLanguage(Language::English);
    EXPECT_EQ(victim.getComponent<Text>()->text(), "取消");
    engine.destroyAllObjects();
    // The earlier count was taken before the killer and victim existed, so falling below it shows
    // that the first three texts have also stopped listening. The language is set once more in
    // TearDown, when their callbacks would refer to destroyed texts.
    EXPECT_LT(Localization::listenerCount(), listening);
}

} // namespace
} // namespace Corvane::Velomir::Settings
