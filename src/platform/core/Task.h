#pragma once
// Timed tasks: C++20 coroutines owned by a component. A task runs synchronously until its first
// wait, then resumes between frames (after the per-frame ticks) once its wait is over. A task ends
// when its body returns, when it is stopped by handle, or when its owner is deactivated or destroyed.
//
//   Task Component::FadeOut() {
//       co_await Wait::seconds(1.0);          // game time: frozen while the time scale is 0
//       co_await Wait::realSeconds(0.5);      // real time: runs on while frozen
//       co_await Wait::until([&] { return load->isDone(); });
//       co_await Wait::nextFrame();
//       co_await OtherTask();                 // starts it on the same owner and waits for its end
//   }
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {

class Component;
class TaskScheduler;
struct TaskState;

enum class WaitKind { NextFrame, GameSeconds, RealSeconds, Until, Task };

// Refers to a started task; stays valid (reading as not running) after the task ended.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> state) : m_state(std::move(state)) {}
    bool running() const;
    explicit operator bool() const { return running(); }
    // Ends the task; nothing of it runs afterwards. Safe on an ended or empty handle.
    void stop();
    void reset() { m_state.reset(); }
    const std::shared_ptr<TaskState>& state() const { return m_state; }

private:
    std::shared_ptr<TaskState> m_state;
};

class Task {
public:
    struct promise_type {
        WaitKind kind = WaitKind::NextFrame;
        double until = 0.0;
        std::function<bool()> condition;
        std::shared_ptr<TaskState> child;
        std::int64_t suspendedAtFrame = 0;
        TaskState* state = nullptr;
        std::exception_ptr error;

        // Coroutine frames come from size-class free lists: the game starts a few tasks per note, and
        // steady play should not reach the heap for them.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        // `co_await OtherTask()` starts the other task on the same owner and waits for its end.
        struct ChildAwaiter {
            std::shared_ptr<TaskState> child;
            bool await_ready() const noexcept;
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() const noexcept {}
        };
        ChildAwaiter await_transform(Task child);
        // Waiting on an already started task.
        ChildAwaiter await_transform(TaskHandle handle);
        template <class Awaitable> Awaitable&& await_transform(Awaitable&& a) noexcept {
            return std::forward<Awaitable>(a);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    Handle release() { return std::exchange(m_handle, {}); }

private:
    explicit Task(Handle handle) : m_handle(handle) {}
    Handle m_handle;
};

namespace Wait {

struct Awaiter {
    WaitKind kind;
    double amount = 0.0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

// Resumes in the next frame.
inline Awaiter nextFrame() {
    return {WaitKind::NextFrame, 0.0, {}};
}
// Resumes once this many seconds of game time have passed (never in the same frame).
inline Awaiter seconds(double s) {
    return {WaitKind::GameSeconds, s, {}};
}
// Resumes once this many seconds of real time have passed, whatever the time scale.
inline Awaiter realSeconds(double s) {
    return {WaitKind::RealSeconds, s, {}};
}
// Checked once per frame from the next frame on.
inline Awaiter until(std::function<bool()> condition) {
    return {WaitKind::Until, 0.0, std::move(condition)};
}

} // namespace Wait

struct TaskState {
    Task::Handle handle;
    Component* owner = nullptr;
    std::shared_ptr<Lifeline> ownerLife;
    TaskScheduler* scheduler = nullptr;
    bool finished = false;
    bool stopRequested = false;
    bool executing = false;
};

class TaskScheduler {
public:
    TaskScheduler() = default;
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;
    ~TaskScheduler();

    void setFrameSource(const struct Time* time) { m_time = time; }

    // Runs the task up to its first wait; the handle reads as not running if it already ended.
    TaskHandle start(Component& owner, Task task);
    void stop(TaskState& state);
    void stopAllOwnedBy(const Component* owner);
    // Resumes every task whose wait is over (the frame loop's task step).
    void resumeDue();
    std::size_t count() const;
    void clear();

    double gameTime() const;
    double realTime() const;
    std::int64_t frame() const;

private:
    void run(const std::shared_ptr<TaskState>& state);
    void finish(TaskState& state);
    bool due(const TaskState& state) const;

    const struct Time* m_time = nullptr;
    std::vector<std::shared_ptr<TaskState>> m_tasks;
    std::vector<std::shared_ptr<TaskState>> m_scratch;
};

} // namespace Corvane::Velomir::Platform
