/*
 * Looks up translated text in per-language tables, read from JSON resources when first needed and
 * then kept for the rest of the run. One lazily created state object holds the current code, the
 * loaded tables, the terms asked for or found missing, and the listeners. A lookup goes from
 * translate() through table() to loadTable(), and format() then fills the placeholders.
 * setLanguage() stores the new code before it calls the listeners, so a listener that translates
 * again reads the new language. Nothing here takes a lock.
 */
#include "platform/services/Localization.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace Corvane::Velomir::Platform::Localization {

namespace {
using Table = std::map<std::string, std::string, std::less<>>;

struct State {
    std::string language = systemLanguage();
    // Only tables found are kept: a table looked for before the resource folders are set is looked
    // for again later.
    std::map<std::string, Table, std::less<>> tables;
    // Pairs of language and term, so a term missing from two tables is warned about once for each.
    std::set<std::pair<std::string, std::string>> reportedMissing;
    std::set<std::string, std::less<>> requested;
    std::vector<std::pair<int, std::function<void()>>> listeners;
    // Handles count up from 1 and are not reused, so an old handle cannot remove a newer listener.
    int nextHandle = 1;
};

// Built on the first call, which is also when LANG is read for the starting language.
State& state() {
    static State s;
    return s;
}

std::optional<Table> loadTable(std::string_view code) {
    auto text = Resources::loadText("localization/" + std::string(code));
    if (!text)
        return std::nullopt;
    // Parsing without exceptions turns malformed text into a discarded value, which is not an
    // object, so bad syntax and a wrong top-level type both end in the error below.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        Log::error("The localisation table " + std::string(code) + " is not a JSON object");
        return std::nullopt;
    }
    Table entries;
    for (const auto& [term, value] : json.items()) {
        if (value.is_string())
            entries[term] = value.get<std::string>();
        else
            Log::warning("The localisation term " + term + " of " + std::string(code) + " is not a text");
    }
    return entries;
}

// The returned pointer stays valid for the rest of the run: map nodes do not move when other
// tables are added, and no table is erased.
const Table* table(std::string_view code) {
    State& s = state();
    if (auto it = s.tables.find(code); it != s.tables.end())
        return &it->second;
    std::optional<Table> loaded = loadTable(code);
    if (!loaded)
        return nullptr;
    return &s.tables.emplace(std::string(code), std::move(*loaded)).first->second;
}
} // namespace

std::string languageForLocale(const char* locale) {
    // "zh", "zh_CN.UTF-8", "zh-Hans", "zh_TW@stroke": the language part is "zh".
    std::string_view name = locale ? locale : "";
    // The third character must end the language part: "zh_TW" gives "zh", while "zha" falls
    // through to "en-US".
    if (name.size() >= 2 && name.substr(0, 2) == "zh" &&
        (name.size() == 2 || name[2] == '_' || name[2] == '-' || name[2] == '.' || name[2] == '@'))
        return "zh";
    return "en-US";
}

std::string systemLanguage() {
    return languageForLocale(std::getenv("LANG"));
}

bool setLanguage(std::string_view code) {
    bool found = table(code) != nullptr;
    if (!found)
        Log::warning("No localisation table for language " + std::string(code));
    State& s = state();
    // Setting the current code again calls no listener, but the result still tells whether its
    // table exists.
    if (s.language == code)
        return found;
    s.language = std::string(code);
    // A listener may remove others (a text destroyed by another's change): each is looked up again
    // before it is called.
    std::vector<int> handles;
    handles.reserve(s.listeners.size());
    // Only handles taken here are called, so a listener added during the round waits for the next
    // change.
    for (const auto& entry : s.listeners)
        handles.push_back(entry.first);
    for (int handle : handles) {
        auto it = std::find_if(s.listeners.begin(), s.listeners.end(),
                               [handle](const auto& entry) { return entry.first == handle; });
        if (it == s.listeners.end())
            continue;
        // A copy: the listener may add or remove listeners while it runs.
        std::function<void()> listener = it->second;
        listener();
    }
    return found;
}

const std::string& language() {
    return state().language;
}

std::string translate(std::string_view term) {
    State& s = state();
    // Looking first avoids building a string for a term already recorded.
    if (s.requested.find(term) == s.requested.end())
        s.requested.emplace(term);
    const Table* entries = table(s.language);
    if (entries)
        if (auto it = entries->find(term); it != entries->end())
            return it->second;
    // An unknown language is reported once by setLanguage; a term missing from a known table here.
    if (entries && s.reportedMissing.emplace(s.language, std::string(term)).second)
        Log::warning("The localisation term " + std::string(term) + " is missing from " + s.language);
    return std::string(term);
}

std::string fillPlaceholders(std::string_view text, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            std::size_t close = text.find('}', i + 1);
            // Accepts one to three characters between the braces, which also bounds the index at
            // 999. For "{12}" at i = 0, close is 3 and the index becomes 12; "{}" fails the second
            // test and is copied as it stands.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                std::size_t index = 0;
                bool digits = true;
                for (std::size_t j = i + 1; j < close; ++j) {
                    if (text[j] < '0' || text[j] > '9') {
                        digits = false;
                        break;
                    }
                    index = index * 10 + static_cast<std::size_t>(text[j] - '0');
                }
                if (digits && index < arguments.size()) {
                    out += arguments[index];
                    // Continues after the closing brace in the source text, so the inserted
                    // argument is not scanned.
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

std::string format(std::string_view term, const std::vector<std::string>& arguments) {
    return fillPlaceholders(translate(term), arguments);
}

const std::set<std::string, std::less<>>& requestedTerms() {
    return state().requested;
}

// The terms come out sorted, in the map's key order.
std::vector<std::string> terms(std::string_view code) {
    std::vector<std::string> out;
    if (const Table* entries = table(code))
        for (const auto& entry : *entries)
            out.push_back(entry.first);
    return out;
}

// Unlike translate(), this neither records the term as requested nor warns when it is absent.
bool hasTerm(std::string_view code, std::string_view term) {
    const Table* entries = table(code);
    return entries && entries->find(term) != entries->end();
}

int addLocalizeListener(std::function<void()> listener) {
    int handle = state().nextHandle++;
    state().listeners.emplace_back(handle, std::move(listener));
    return handle;
}

void removeLocalizeListener(int handle) {
    std::erase_if(state().listeners, [handle](const auto& entry) { return entry.first == handle; });
}

std::size_t listenerCount() {
    return state().listeners.size();
}

} // namespace Corvane::Velomir::Platform::Localization
