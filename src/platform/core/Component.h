#pragma once
// Behaviour attached to a scene object. The engine calls, in this order:
//   awake()      once, when the object is first active in the hierarchy (at once when added to
//                an active object; after the whole template or scene is built when instantiated)
//   onEnable()   each time the component becomes active and enabled
//   start()      once, before the first update(), in the frame's start step
//   update() / lateUpdate()   every frame while active and enabled
//   onDisable()  when it stops being active and enabled (deactivation also ends its tasks)
//   onDestroy()  when destroyed (at the end of the frame of the destroy request), if it was awoken
#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Message.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"

namespace Corvane::Velomir::Platform {

class SceneObject;
class Transform;
class Engine;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& object() const { return *m_object; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool awoken() const { return m_awoken; }
    bool started() const { return m_started; }

    // Timed tasks owned by this component.
    TaskHandle startTask(Task task);
    void stopTask(TaskHandle& handle);
    void stopAllTasks();

    // Delayed calls by method name in game time (a registered message handler of this component).
    void invoke(std::string_view method, double delaySeconds);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;

    // Delivers a message to this component; false when it has no handler of that name.
    bool receive(std::string_view method, const MessageArg& arg = {});

    const std::shared_ptr<Lifeline>& lifeline() const { return m_life.lifeline(); }
    bool destroyed() const { return !m_life.alive(); }

    // The concrete class name (for log lines); demangled once per class.
    std::string typeName() const;

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // Not overridden, these tell the engine so on their first call, and it stops calling them: the
    // frame's tick passes walk only the components that tick. An override must not call them.
    virtual void update() { m_noUpdate = true; }
    virtual void lateUpdate() { m_noLateUpdate = true; }
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Registers a handler for messages, delayed calls and animation events by name.
    template <class C> void onMessage(std::string name, void (C::*method)()) {
        C* self = static_cast<C*>(this);
        m_messages.add(std::move(name), [self, method](const MessageArg&) { (self->*method)(); });
    }
    template <class C, class A> void onMessage(std::string name, void (C::*method)(A)) {
        C* self = static_cast<C*>(this);
        using Value = std::remove_cvref_t<A>;
        std::string label = name;
        m_messages.add(std::move(name), [self, method, label](const MessageArg& arg) {
            if (const Value* v = std::any_cast<Value>(&arg))
                (self->*method)(*v);
            else
                reportBadArgument(*self, label);
        });
    }
    void onMessage(std::string name, MessageTable::Handler handler) {
        m_messages.add(std::move(name), std::move(handler));
    }

private:
    friend class SceneObject;
    friend class Engine;
    static void reportBadArgument(const Component& c, std::string_view method);

    SceneObject* m_object = nullptr;
    Lifetime m_life;
    MessageTable m_messages;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false; // onEnable ran and onDisable has not yet
    bool m_pendingDestroy = false;
    bool m_noUpdate = false;
    bool m_noLateUpdate = false;
    bool m_queuedForStart = false; // in the engine's start queue
    std::size_t m_tickIndex = 0;
    std::size_t m_lateTickIndex = 0;
    std::uint64_t m_serial = 0; // the order it was added in, among all components
};

} // namespace Corvane::Velomir::Platform
