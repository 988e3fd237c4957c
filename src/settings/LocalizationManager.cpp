/*
 * Passes language choices to the localisation tables and keeps the chosen code in the preference
 * store. The enum overload of SetLanguage converts, applies and then saves; the code overload only
 * applies, so start-up can replay the stored code without writing it back. The current language is
 * read from the tables, so no second copy can disagree with them.
 */
#include "settings/LocalizationManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/Localization.h"

namespace Corvane::Velomir::Settings {

using namespace Platform;

void LocalizationManager::awake() {
    PreferenceStore& store = engine().preferences();
    if (!store.hasKey(k_languageKey))
        return;
    std::string code = store.getString(k_languageKey);
    // An unknown code is handed on as it is: the tables report it, and it reads as English.
    SetLanguage(code);
    Log::info("Interface language " + code + " (stored)");
}

Language LocalizationManager::GetCurrentLanguage() {
    return Localization::language() == k_chineseCode ? Language::Chinese : Language::English;
}

std::string LocalizationManager::CodeOf(Language lang) {
    return lang == Language::Chinese ? k_chineseCode : k_englishCode;
}

void LocalizationManager::SetLanguage(Language lang) {
    std::string code = CodeOf(lang);
    SetLanguage(code);
    SaveLanguage(code);
}

void LocalizationManager::SetLanguage(std::string_view code) {
    Localization::setLanguage(code);
}

void LocalizationManager::SaveLanguage(std::string_view code) {
    // Static, with no component to ask, so the store comes from the current engine.
    Engine::current().preferences().setString(k_languageKey, code);
}

} // namespace Corvane::Velomir::Settings
