#pragma once
// Translation of terms to format strings with {0} placeholders, per language code, from the JSON
// tables in the resources ("localization/en-US", "localization/zh"). Main thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Velomir::Platform::Localization {

// Switches the language, loading its table on first use; true when a table exists for it.
bool setLanguage(std::string_view code);
const std::string& language();
// The term's text in the current language; the term itself when the table has no entry.
std::string translate(std::string_view term);
// translate() with every "{0}", "{1}", ... replaced by the arguments.
std::string format(std::string_view term, const std::vector<std::string>& arguments);
// Called after every language change so that texts re-localise; returns a handle for removal.
int addLocalizeListener(std::function<void()> listener);
void removeLocalizeListener(int handle);

} // namespace Corvane::Velomir::Platform::Localization
