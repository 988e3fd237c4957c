#pragma once
// Chooses the interface language. The texts come from the localisation tables; this maps the game's
// two languages to their codes ("zh", "en-US"), applies the player's stored choice when the game
// starts and stores a choice made on the settings panel. With nothing stored the tables keep the
// system's language (Chinese for a "zh" locale, English otherwise).
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "settings/Language.h"

namespace Corvane::Velomir::Settings {

class LocalizationManager : public Platform::Component {
public:
    static constexpr const char* k_languageKey = "language";
    static constexpr const char* k_chineseCode = "zh";
    static constexpr const char* k_englishCode = "en-US";

    // Chinese exactly when the current code is "zh"; English for every other code, regional
    // Chinese codes and an unknown code included.
    static Language GetCurrentLanguage();
    // Applies the language at once (every localised text switches) and stores its code.
    static void SetLanguage(Language lang);
    // Applies a code for this run without storing it.
    static void SetLanguage(std::string_view code);
    static void SaveLanguage(std::string_view code);
    static std::string CodeOf(Language lang);

protected:
    // The start-up step: the stored code, when there is one, is applied (not stored again).
    void awake() override;
};

} // namespace Corvane::Velomir::Settings
