#pragma once
// A scene build in steps: a coroutine that builds part of a scene between one `co_yield
// SceneStep{}` and the next, so that a large scene goes up over several frames instead of stalling
// one. A build may hand part of its work to a nested build with `co_await`; the nested one runs in
// the same steps and yields where it yields.
//
//   SceneBuild BuildForest(Engine& engine, const Forest& forest) {
//       for (const Tile& tile : forest.tiles) {
//           BuildTile(engine, tile);
//           co_yield SceneStep{};
//       }
//   }
//   SceneBuild BuildLevel(Engine& engine, const Level& level) {
//       BuildColliders(engine, level);
//       co_await BuildForest(engine, level.forest);
//   }
//
// A build's reference parameters and the temporaries of the expression that awaits it live until it
// ends, so a nested build is awaited where it is made. The engine runs a scene's build, so many
// steps a frame (Engine::setSceneBuildPace).
#include <coroutine>
#include <exception>
#include <utility>

namespace Corvane::Velomir::Platform {

// Where a build may stop until the next frame.
struct SceneStep {};

class [[nodiscard]] SceneBuild {
public:
    struct promise_type {
        // The build awaiting this one, and the one this one awaits.
        std::coroutine_handle<promise_type> parent;
        std::coroutine_handle<promise_type> nested;
        std::exception_ptr error;
        // The last run of this build stopped at a step (not at a nested build, not at its end).
        bool yielded = false;

        SceneBuild get_return_object() {
            return SceneBuild(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // A nested build that ends hands back to step(), which goes on with the build that awaited
        // it in the same step. The hand-overs go through step() rather than from one coroutine
        // straight to the next: that would be a tail call, which the browser build cannot have.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::suspend_always yield_value(SceneStep) noexcept {
            yielded = true;
            return {};
        }

        struct Nested {
            std::coroutine_handle<promise_type> build;
            std::coroutine_handle<promise_type> awaiting;
            bool await_ready() const noexcept { return !build || build.done(); }
            // The nested build starts in the same step (step() runs it next).
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                awaiting = h;
                build.promise().parent = h;
                h.promise().nested = build;
            }
            void await_resume() {
                if (awaiting)
                    awaiting.promise().nested = {};
                if (build && build.promise().error)
                    std::rethrow_exception(std::exchange(build.promise().error, {}));
            }
        };
        // The nested build is kept alive in the awaiting expression's temporaries.
        Nested await_transform(const SceneBuild& nested) noexcept { return {nested.m_handle, {}}; }
    };

    SceneBuild() = default;
    SceneBuild(SceneBuild&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    SceneBuild& operator=(SceneBuild&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;
    ~SceneBuild() { reset(); }

    // Whether steps remain.
    bool running() const { return m_handle && !m_handle.done(); }
    explicit operator bool() const { return running(); }

    // Runs the build up to its next step and says whether steps remain. An exception thrown by the
    // build comes out here, and the build is then over.
    bool step() {
        if (!running())
            return false;
        for (;;) {
            // The innermost build still going: a nested build that just ended leaves the one that
            // awaited it to go on.
            std::coroutine_handle<promise_type> current = m_handle;
            while (current.promise().nested && !current.promise().nested.done())
                current = current.promise().nested;
            current.promise().yielded = false;
            current.resume();
            if (current.promise().yielded || (current == m_handle && current.done()))
                break;
            // It ended inside its parent, or it awaits a nested build: either goes on in this step.
        }
        if (m_handle.done() && m_handle.promise().error) {
            std::exception_ptr error = std::exchange(m_handle.promise().error, {});
            reset();
            std::rethrow_exception(error);
        }
        return running();
    }
    // Runs every step left.
    void finish() {
        while (step()) {
        }
    }
    // Drops the build where it stands; nothing more of it runs.
    void reset() {
        if (m_handle)
            m_handle.destroy();
        m_handle = {};
    }

private:
    explicit SceneBuild(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}
    std::coroutine_handle<promise_type> m_handle;
};

} // namespace Corvane::Velomir::Platform
