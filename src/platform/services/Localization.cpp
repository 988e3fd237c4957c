#include "platform/services/Localization.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace Corvane::Velomir::Platform::Localization {

namespace {
struct State {
    std::string language = "en-US";
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> tables;
    std::vector<std::pair<int, std::function<void()>>> listeners;
    int nextHandle = 1;
};

State& state() {
    static State s;
    return s;
}

const std::map<std::string, std::string, std::less<>>* table(std::string_view code) {
    State& s = state();
    if (auto it = s.tables.find(code); it != s.tables.end())
        return &it->second;
    auto text = Resources::loadText("localization/" + std::string(code));
    if (!text)
        return nullptr;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        Log::error("The localisation table " + std::string(code) + " is not a JSON object");
        return nullptr;
    }
    std::map<std::string, std::string, std::less<>> entries;
    for (const auto& [term, value] : json.items()) {
        if (value.is_string())
            entries[term] = value.get<std::string>();
        else
            Log::warning("The localisation term " + term + " of " + std::string(code) + " is not a text");
    }
    return &s.tables.emplace(std::string(code), std::move(entries)).first->second;
}
} // namespace

bool setLanguage(std::string_view code) {
    bool found = table(code) != nullptr;
    if (!found)
        Log::warning("No localisation table for language " + std::string(code));
    state().language = std::string(code);
    auto listeners = state().listeners;
    for (auto& [handle, listener] : listeners)
        listener();
    return found;
}

const std::string& language() {
    return state().language;
}

std::string translate(std::string_view term) {
    if (const auto* entries = table(state().language))
        if (auto it = entries->find(term); it != entries->end())
            return it->second;
    return std::string(term);
}

std::string format(std::string_view term, const std::vector<std::string>& arguments) {
    std::string text = translate(term);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string placeholder = "{" + std::to_string(i) + "}";
        for (auto pos = text.find(placeholder); pos != std::string::npos;
             pos = text.find(placeholder, pos + arguments[i].size()))
            text.replace(pos, placeholder.size(), arguments[i]);
    }
    return text;
}

int addLocalizeListener(std::function<void()> listener) {
    int handle = state().nextHandle++;
    state().listeners.emplace_back(handle, std::move(listener));
    return handle;
}

void removeLocalizeListener(int handle) {
    std::erase_if(state().listeners, [handle](const auto& entry) { return entry.first == handle; });
}

} // namespace Corvane::Velomir::Platform::Localization
