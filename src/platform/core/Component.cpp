/*
 * Gives a component its calls for tasks, delayed calls and enabling by passing them to the engine,
 * which it reaches through its scene object. Those calls therefore need an attached object;
 * setEnabled and isActiveAndEnabled also work without one. Messages are handled here, by looking
 * up the name in the component's own table.
 */
#include "platform/core/Component.h"

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

Transform& Component::transform() const {
    return m_object->transform();
}

Engine& Component::engine() const {
    return m_object->engine();
}

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    // Stored before the engine is told, so isActiveAndEnabled() already gives the new answer
    // during that call. While the component is detached, inactive or not yet awoken, only the flag
    // changes.
    m_enabled = enabled;
    if (!m_object || !m_object->activeInHierarchy() || !m_awoken)
        return;
    if (enabled)
        engine().enableComponent(*this);
    else
        engine().disableComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && m_object && m_object->activeInHierarchy();
}

// The component is passed along as the owner, which is what stopAllTasks() later selects by.
TaskHandle Component::startTask(Task task) {
    return engine().tasks().start(*this, std::move(task));
}

void Component::stopTask(TaskHandle& handle) {
    handle.stop();
    handle.reset();
}

void Component::stopAllTasks() {
    engine().tasks().stopAllOwnedBy(this);
}

void Component::invoke(std::string_view method, double delaySeconds) {
    engine().invoke(*this, method, delaySeconds);
}

void Component::cancelInvoke(std::string_view method) {
    engine().cancelInvoke(*this, method);
}

void Component::cancelInvoke() {
    engine().cancelAllInvokes(*this);
}

bool Component::isInvoking(std::string_view method) const {
    return engine().isInvoking(*this, method);
}

// True means a handler was found, not that it accepted the argument: a typed handler given the
// wrong type logs an error and this still returns true.
bool Component::receive(std::string_view method, const MessageArg& arg) {
    const MessageTable::Handler* handler = m_messages.find(method);
    if (!handler)
        return false;
    (*handler)(arg);
    return true;
}

std::string Component::typeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence the free deleter. If it fails, the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Drops the namespaces: a::b::Foo becomes Foo.
    if (auto colon = name.rfind("::"); colon != std::string::npos)
        name.erase(0, colon + 2);
    return name;
}

void Component::reportBadArgument(const Component& c, std::string_view method) {
    Log::error("Message " + std::string(method) + " to " + c.typeName() + " on '" + c.object().name() +
               "' has an argument of the wrong type");
}

} // namespace Corvane::Velomir::Platform
