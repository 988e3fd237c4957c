#pragma once
// The bridge to the app's Android activity: obtain the current activity (the player class's static
// field "currentActivity") and call one of its Java methods with string arguments. On desktop there
// is no Java side; every call the game would make is written to the log and kept in a record that
// tests read.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Velomir::Platform {

struct JavaCall {
    std::string method;
    std::vector<std::string> arguments;
};

// A Java object reached through the bridge; empty when it could not be obtained.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(std::string className) : m_className(std::move(className)) {}
    bool empty() const { return m_className.empty(); }
    const std::string& className() const { return m_className; }
    // Calls a void Java method with string arguments.
    void call(std::string_view method, const std::vector<std::string>& arguments) const;

private:
    std::string m_className;
};

namespace ActivityBridge {
// The app's current activity.
JavaObject currentActivity();
// Every call made on desktop so far, oldest first; thread-safe.
std::vector<JavaCall> recordedCalls();
void clearRecordedCalls();
} // namespace ActivityBridge

} // namespace Corvane::Velomir::Platform
