#include "platform/services/ActivityBridge.h"

#include "platform/core/Log.h"

namespace Corvane::Velomir::Platform {

namespace {
std::mutex g_mutex;
std::vector<JavaCall> g_calls;

// Quotes an argument the way the log line shows it.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}
} // namespace

void JavaObject::call(std::string_view method, const std::vector<std::string>& arguments) const {
    if (empty()) {
        Log::warning("Java call " + std::string(method) + " on an empty object was skipped");
        return;
    }
    std::string line = "Java call " + m_className + "." + std::string(method) + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i)
        line += (i ? ", " : "") + quoted(arguments[i]);
    Log::info(line + ")");
    std::lock_guard lock(g_mutex);
    g_calls.push_back({std::string(method), arguments});
}

namespace ActivityBridge {

JavaObject currentActivity() {
    // The desktop build has no Java virtual machine: the activity stands for the one the phone's
    // player class would hand out.
    return JavaObject("currentActivity");
}

std::vector<JavaCall> recordedCalls() {
    std::lock_guard lock(g_mutex);
    return g_calls;
}

void clearRecordedCalls() {
    std::lock_guard lock(g_mutex);
    g_calls.clear();
}

} // namespace ActivityBridge

} // namespace Corvane::Velomir::Platform
