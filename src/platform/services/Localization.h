#pragma once
// Translation of terms to format strings with {0} placeholders, per language code, from the JSON
// tables in the resources ("localization/en-US", "localization/zh"), and the event on which every
// localised text re-renders when the language changes. Main thread.
//
// The current code starts as the system's: "zh" for a Chinese locale in LANG, else "en-US". The game
// applies the player's stored choice on top of it at start-up.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Velomir::Platform::Localization {

// The code a locale name stands for: "zh" for "zh", "zh_CN.UTF-8", "zh_TW"...; "en-US" for anything
// else, no locale included.
std::string languageForLocale(const char* locale);
// languageForLocale() of the LANG environment variable.
std::string systemLanguage();

// Switches the language, loading its table on first use, and re-localises every listener when the
// code changed. True when a table exists for the code; an unknown code is kept all the same (every
// term then reads as itself).
bool setLanguage(std::string_view code);
const std::string& language();
// The term's text in the current language; the term itself (and one warning per term and
// language) when the table has no entry.
std::string translate(std::string_view term);
// translate() with every "{0}", "{1}", ... replaced by the arguments. A placeholder without an
// argument stays as written; text brought in by an argument is never read as a placeholder.
std::string format(std::string_view term, const std::vector<std::string>& arguments);
// Fills a format string's placeholders (what format() does after the lookup).
std::string fillPlaceholders(std::string_view text, const std::vector<std::string>& arguments);

// Every term translate() has been asked for in this run, in any language.
const std::set<std::string, std::less<>>& requestedTerms();

// The terms of a language's table (empty when it has none), and whether it has one term.
std::vector<std::string> terms(std::string_view code);
bool hasTerm(std::string_view code, std::string_view term);

// Called after every change of language so that texts re-localise; returns a handle for removal.
// A listener removed while the others are being called is not called any more.
int addLocalizeListener(std::function<void()> listener);
void removeLocalizeListener(int handle);
std::size_t listenerCount();

} // namespace Corvane::Velomir::Platform::Localization
