/*
 * Drives coroutines from the frame loop: start() moves the frame out of its Task into a shared
 * TaskState, lists it in m_tasks and runs it to its first wait, and resumeDue() later resumes
 * those that due() accepts. An awaiter writes what it waits for into the promise, where due()
 * reads it. A started frame is destroyed in finish(); a stop during execution is only flagged, and
 * run() carries it out after the suspend. Handles share the TaskState, so they can still read it
 * once the frame is gone.
 */
#include "platform/core/Task.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace Corvane::Velomir::Platform {

namespace {
// Clocks are sums of frame steps; a wait of exactly N steps must end on the Nth frame.
constexpr double kEpsilon = 1e-7;

// Frames up to 4 KiB in 64-byte classes. Tasks live on the main thread only, so the lists need no
// lock. Under AddressSanitizer every frame goes to the heap, so that a use after the end of a task
// is still caught.
constexpr std::size_t kFrameClass = 64;
constexpr std::size_t kFrameClasses = 64;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
#else
constexpr bool kPoolFrames = true;
#endif

std::vector<void*>& freeFrames(std::size_t sizeClass) {
    static std::array<std::vector<void*>, kFrameClasses> lists;
    return lists[sizeClass];
}

// Rounds up: 64 bytes give class 1, 65 give class 2. The largest pooled class is 63, for frames of
// up to 4032 bytes.
std::size_t frameClass(std::size_t size) {
    return (size + kFrameClass - 1) / kFrameClass;
}
} // namespace

void* Task::promise_type::operator new(std::size_t size) {
    std::size_t sizeClass = frameClass(size);
    if (!kPoolFrames || sizeClass >= kFrameClasses)
        return ::operator new(size);
    auto& list = freeFrames(sizeClass);
    // A new block gets the full class size, since a later frame of 128 bytes may reuse one first
    // made for 65.
    if (list.empty())
        return ::operator new(sizeClass* kFrameClass);
    void* frame = list.back();
    list.pop_back();
    return frame;
}

void Task::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    std::size_t sizeClass = frameClass(size);
    if (!kPoolFrames || sizeClass >= kFrameClasses) {
        ::operator delete(frame);
        return;
    }
    auto& list = freeFrames(sizeClass);
    // Growing the list can throw, which noexcept would turn into termination; the block then goes
    // back to the heap.
    try {
        list.push_back(frame);
    } catch (...) {
        ::operator delete(frame);
    }
}

bool TaskHandle::running() const {
    return m_state && !m_state->finished;
}

void TaskHandle::stop() {
    if (m_state && !m_state->finished && m_state->scheduler)
        m_state->scheduler->stop(*m_state);
}

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (m_handle)
            m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Task::~Task() {
    if (m_handle)
        m_handle.destroy();
}

// A child that already ended costs the parent no frame: it goes on without suspending.
bool Task::promise_type::ChildAwaiter::await_ready() const noexcept {
    return !child || child->finished;
}

void Task::promise_type::ChildAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    p.kind = WaitKind::Task;
    p.child = child;
    p.suspendedAtFrame = p.state && p.state->scheduler ? p.state->scheduler->frame() : 0;
}

// The child runs its first step inside start(), before the parent suspends. It is a task of its
// own in m_tasks, so stopping the parent does not stop it. Without a scheduler or owner, the empty
// awaiter is ready at once and the child is destroyed unrun.
Task::promise_type::ChildAwaiter Task::promise_type::await_transform(Task child) {
    if (!state || !state->scheduler || !state->owner)
        return {};
    TaskHandle handle = state->scheduler->start(*state->owner, std::move(child));
    return {handle.state()};
}

Task::promise_type::ChildAwaiter Task::promise_type::await_transform(TaskHandle handle) {
    return {handle.state()};
}

void Wait::Awaiter::await_suspend(Task::Handle h) {
    auto& p = h.promise();
    p.kind = kind;
    p.condition = std::move(condition);
    TaskScheduler* scheduler = p.state ? p.state->scheduler : nullptr;
    p.suspendedAtFrame = scheduler ? scheduler->frame() : 0;
    // Counted from the moment of the wait: 1.0 second awaited at game time 2.5 gives until = 3.5.
    if (kind == WaitKind::GameSeconds)
        p.until = (scheduler ? scheduler->gameTime() : 0.0) + amount;
    else if (kind == WaitKind::RealSeconds)
        p.until = (scheduler ? scheduler->realTime() : 0.0) + amount;
}

TaskScheduler::~TaskScheduler() {
    clear();
}

double TaskScheduler::gameTime() const {
    return m_time ? m_time->time : 0.0;
}
double TaskScheduler::realTime() const {
    return m_time ? m_time->realtimeSinceStartup : 0.0;
}
std::int64_t TaskScheduler::frame() const {
    return m_time ? m_time->frameCount : 0;
}

TaskHandle TaskScheduler::start(Component& owner, Task task) {
    auto state = std::make_shared<TaskState>();
    state->handle = task.release();
    if (!state->handle) {
        state->finished = true;
        return TaskHandle(state);
    }
    state->owner = &owner;
    state->ownerLife = owner.lifeline();
    state->scheduler = this;
    state->handle.promise().state = state.get();
    if (!owner.object().activeInHierarchy()) {
        Log::error("Task could not be started because the object '" + owner.object().name() +
                   "' is inactive");
        finish(*state);
        return TaskHandle(state);
    }
    // Listed before it runs, so that stopAllOwnedBy() reaches it during its first step.
    m_tasks.push_back(state);
    run(state);
    return TaskHandle(state);
}

void TaskScheduler::run(const std::shared_ptr<TaskState>& state) {
    // Destroying a coroutine that is not suspended is undefined behaviour, so stop() must see this
    // flag for as long as the body runs.
    state->executing = true;
    state->handle.resume();
    state->executing = false;
    auto& promise = state->handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            Log::error(std::string("A task of '") + state->owner->object().name() + "' failed: " + e.what());
        } catch (...) {
            Log::error("A task of '" + state->owner->object().name() + "' failed");
        }
        finish(*state);
        return;
    }
    // final_suspend keeps a completed frame alive, so done() can be asked here and the frame needs
    // destroying.
    if (state->handle.done() || state->stopRequested)
        finish(*state);
}

void TaskScheduler::finish(TaskState& state) {
    if (state.finished)
        return;
    // Set before destroy(), because destructors of the body's locals run in there and may stop
    // this task again.
    state.finished = true;
    if (state.handle) {
        state.handle.destroy();
        state.handle = {};
    }
}

void TaskScheduler::stop(TaskState& state) {
    if (state.finished)
        return;
    if (state.executing) {
        // It stopped itself (or an ancestor of its resume chain did): end it once it suspends.
        state.stopRequested = true;
        return;
    }
    finish(state);
}

void TaskScheduler::stopAllOwnedBy(const Component* owner) {
    for (auto& state : m_tasks)
        if (state->owner == owner && !state->finished)
            stop(*state);
}

bool TaskScheduler::due(const TaskState& state) const {
    const auto& p = state.handle.promise();
    // Without a time source frame() stays 0, so nothing comes due.
    if (frame() <= p.suspendedAtFrame)
        return false;
    switch (p.kind) {
    case WaitKind::NextFrame:
        return true;
    case WaitKind::GameSeconds:
        // Ten steps of 0.1 add up to slightly less than 1.0; the tolerance still ends that wait on
        // the tenth frame.
        return gameTime() + kEpsilon >= p.until;
    case WaitKind::RealSeconds:
        return realTime() + kEpsilon >= p.until;
    case WaitKind::Until:
        return !p.condition || p.condition();
    case WaitKind::Task:
        // A child started by co_await stands behind its parent in m_tasks, so when it ends during
        // resumeDue() the parent resumes a frame later.
        return !p.child || p.child->finished;
    }
    return true;
}

void TaskScheduler::resumeDue() {
    // Tasks started while resuming go to the end; they already ran their first step this frame.
    m_scratch.assign(m_tasks.begin(), m_tasks.end());
    for (auto& state : m_scratch) {
        if (state->finished)
            continue;
        // Checked before run(), which reads the owner's name when the task fails.
        if (!state->ownerLife->alive) {
            finish(*state);
            continue;
        }
        if (due(*state))
            run(state);
    }
    m_scratch.clear();
    // Stopped tasks stay listed until this point, which is why count() skips finished ones.
    std::erase_if(m_tasks, [](const std::shared_ptr<TaskState>& s) { return s->finished; });
}

std::size_t TaskScheduler::count() const {
    return static_cast<std::size_t>(
        std::count_if(m_tasks.begin(), m_tasks.end(), [](const auto& s) { return !s->finished; }));
}

void TaskScheduler::clear() {
    for (auto& state : m_tasks)
        finish(*state);
    m_tasks.clear();
}

} // namespace Corvane::Velomir::Platform
