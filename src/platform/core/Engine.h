#pragma once
// The engine: owns every scene object, runs the frame loop, keeps the clocks, the timed tasks, the
// delayed calls, the registered scenes and object templates, and the subsystems (audio, rendering,
// input, physics, UI, tweens, animation) that hook into the frame.
//
// One frame, in this order (Engine::frame):
//   poll input -> advance clocks -> fixed steps (physics) -> UI events -> start new components ->
//   update() ticks -> resume timed tasks and delayed calls whose waits are over -> animation ->
//   tweens -> lateUpdate() ticks -> render -> end of frame (deferred destroys, finished scene loads)
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Random.h"
#include "platform/core/SceneBuild.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Task.h"
#include "platform/core/Time.h"

namespace Corvane::Velomir::Platform {

class Engine;

// A facility that takes part in the frame. Every hook is optional.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void pollInput(Engine&) {}
    // Right after the clocks advanced (the headless audio device mixes this frame's time here).
    virtual void afterClocks(Engine&) {}
    virtual void fixedStep(Engine&, float /*dt*/) {}
    virtual void uiEvents(Engine&) {}
    virtual void animate(Engine&) {}
    virtual void updateTweens(Engine&) {}
    virtual void render(Engine&) {}
    virtual void endFrame(Engine&) {}
    // A scene load has just built its objects.
    virtual void sceneBuilt(Engine&) {}
    // Whether the scene last built can be shown without a stall: a subsystem with work left for it
    // (resources to put on the device) says no and does that work in the frames that follow. An
    // asynchronous load is done once every subsystem says yes, asked once per frame.
    virtual bool sceneReady(Engine&) { return true; }
};

// The subsystem hooks, in frame order.
enum class FrameHook { PollInput, AfterClocks, FixedStep, UiEvents, Animate, UpdateTweens, Render, EndFrame };

// A named object template ("prefab"); instantiated as "Name(Clone)".
struct ObjectTemplate {
    std::string name;
    bool empty() const { return name.empty(); }
};

// An asynchronous scene load; polled once per frame by whoever started it.
struct SceneLoad {
    std::string sceneName;
    bool isDone = false;
    float progress = 0.0f;
    std::int64_t requestedAtFrame = 0;
    // A newer load replaced the scene before this one was up: it reads as done with the newer one,
    // but the scene shown is not its own.
    bool replaced = false;
};

// How the steps of a scene built in steps are spread over the frames after its load: all in the
// frame that builds the scene (both limits 0, the default: nothing shows the frames in between), or
// so many steps a frame, or steps until so much wall-clock time of the frame is spent; at least one
// step a frame either way.
struct SceneBuildPace {
    int stepsPerFrame = 0;
    double secondsPerFrame = 0.0;
};

struct EngineOptions {
    // Fixed 1/60 s frames and a fixed clock instead of the wall clock.
    bool headless = true;
    double fixedFrameStep = 1.0 / 60.0;
    std::uint64_t seed = 1;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // The engine of this run (the game's static accessors reach it through here).
    static Engine& current();
    static bool exists();

    const EngineOptions& options() const { return m_options; }
    bool headless() const { return m_options.headless; }

    // --- the frame loop
    void frame();
    void runFrames(int count);
    // Runs frames until `seconds` of unscaled time have passed.
    void runFor(double seconds);
    void requestQuit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }
    // Bookkeeping, for tests and benchmarks: components waiting for their start, and those the
    // per-frame and late per-frame passes still walk.
    std::size_t pendingStarts() const { return m_unstarted.size(); }
    std::size_t tickingComponents() const { return m_ticking.size() - m_tickHoles; }
    std::size_t lateTickingComponents() const { return m_lateTicking.size() - m_lateTickHoles; }

    Time& time() { return m_time; }
    const Time& time() const { return m_time; }
    FrameClock& clock() { return *m_clock; }
    // Puts another source of frame time in place and hands back the one it replaces (a flight's
    // journal records the frame steps through it, a replay plays them back). Null is ignored.
    std::unique_ptr<FrameClock> swapClock(std::unique_ptr<FrameClock> clock) {
        if (clock)
            std::swap(clock, m_clock);
        return clock;
    }
    Random& random() { return m_random; }
    TaskScheduler& tasks() { return m_tasks; }
    PreferenceStore& preferences() { return *m_preferences; }
    void setPreferences(std::unique_ptr<PreferenceStore> store);

    // Told of every subsystem hook just before it runs, in the frame's order (the frame-order test
    // records a frame with it); none by default.
    using FrameTrace = std::function<void(const Subsystem&, FrameHook)>;
    void setFrameTrace(FrameTrace trace) { m_frameTrace = std::move(trace); }

    // --- subsystems, called in the order they were added within each hook
    template <class T, class... Args> T& addSubsystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        m_subsystemIndex[std::type_index(typeid(T))] = s.get();
        m_subsystems.push_back(std::move(s));
        return ref;
    }
    template <class T> T* subsystem() const {
        auto it = m_subsystemIndex.find(std::type_index(typeid(T)));
        return it == m_subsystemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }

    // --- scene objects
    SceneObject& createObject(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the frame; the object and its descendants then read as destroyed.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    void destroyImmediate(SceneObject& object);
    // Destroys every object now, kept ones included (shutdown and test tear-down).
    void destroyAllObjects();
    // Roots are kept when a scene is unloaded (applies to the object's root).
    void keepAcrossLoads(SceneObject& object);
    // An active object by name, or by slash path from a root ("Flight/Vehicles").
    SceneObject* find(std::string_view nameOrPath) const;
    const std::vector<SceneObject*>& roots() const { return m_roots; }
    std::size_t objectCount() const { return m_objects.size(); }
    template <class T> T* findObjectOfType(bool includeInactive = false) const {
        for (SceneObject* root : m_roots)
            if (T* t = root->getComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (SceneObject* root : m_roots)
            root->getComponentsInChildren<T>(out, includeInactive);
        return out;
    }

    // --- object templates
    using TemplateBuilder = std::function<void(SceneObject& root)>;
    void registerTemplate(std::string name, TemplateBuilder builder);
    bool hasTemplate(std::string_view name) const;
    // Builds the template as "Name(Clone)"; components wake once the whole tree is built.
    // Unknown names log an error and give nothing.
    SceneObject* instantiate(const ObjectTemplate& objectTemplate, Transform* parent = nullptr);
    SceneObject* instantiate(std::string_view templateName, Transform* parent = nullptr);

    // --- scenes
    using SceneBuilder = std::function<void(Engine&)>;
    void registerScene(std::string name, SceneBuilder builder);
    // A scene built in steps: an asynchronous load builds it at the pace set below and is done
    // once its last step ran and the subsystems have it ready; loadSceneNow builds it whole.
    using SteppedSceneBuilder = std::function<SceneBuild(Engine&)>;
    void registerSteppedScene(std::string name, SteppedSceneBuilder builder);
    void setSceneBuildPace(SceneBuildPace pace) { m_buildPace = pace; }
    const SceneBuildPace& sceneBuildPace() const { return m_buildPace; }
    // Whether a scene's build still has steps to run.
    bool sceneBuilding() const { return m_sceneBuild.running(); }
    // Scene loads ended so far (done, one count per frame that ended any).
    std::uint64_t loadsEnded() const { return m_loadsEnded; }
    // When a waiting load (built, or still building) may end, asked at the end of every frame one
    // waits: a replay ends its loads in the frames the flight's ended in, however long its own build
    // or preparation takes. Without one (the default), a load ends when its build is over and the
    // subsystems have it ready.
    enum class LoadEnding { WhenReady, Hold, Now };
    using LoadTiming = std::function<LoadEnding()>;
    void setLoadTiming(LoadTiming timing) { m_loadTiming = std::move(timing); }
    bool hasScene(std::string_view name) const;
    // Starts loading; it completes at the end of the next frame at the earliest. Unknown names log
    // an error and give nothing.
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    // Unloads and builds at once (boot and tests).
    bool loadSceneNow(std::string_view name);
    const std::string& activeSceneName() const { return m_activeScene; }

    // Components wake only after the whole tree is built (scene builds and instantiation use it).
    class ConstructionScope {
    public:
        explicit ConstructionScope(Engine& engine);
        ~ConstructionScope();

    private:
        Engine& m_engine;
    };

    // --- delayed calls (Component::invoke)
    void invoke(Component& owner, std::string_view method, double delaySeconds);
    void cancelInvoke(const Component& owner, std::string_view method);
    void cancelAllInvokes(const Component& owner);
    bool isInvoking(const Component& owner, std::string_view method) const;

private:
    friend class SceneObject;
    friend class Transform;
    friend class Component;

    struct DelayedCall {
        Component* owner;
        std::shared_ptr<Lifeline> life;
        std::string method;
        double due;
        std::int64_t scheduledAtFrame;
        bool cancelled = false;
    };

    // One hook of every subsystem, in the order they were added.
    template <class Call> void runHook(FrameHook hook, Call call) {
        for (std::size_t i = 0; i < m_subsystems.size(); ++i) {
            if (m_frameTrace)
                m_frameTrace(*m_subsystems[i], hook);
            call(*m_subsystems[i]);
        }
    }
    void advanceClocks();
    void runStarts();
    void runDelayedCalls();
    void endOfFrame();
    void finishPendingLoads();
    bool subsystemsHaveSceneReady();
    void unloadScene();
    // Starts the build of `name` (a whole builder runs at once) and makes it the active scene.
    void beginSceneBuild(const std::string& name);
    // Runs this frame's steps of the build under way; once it is over, tells the subsystems.
    void advanceSceneBuild();
    void runSceneStep();
    // Runs every step left at once.
    void finishSceneBuild();
    void endSceneBuild();
    void completePreparedLoads();

    void registerComponent(Component& component);
    void activated(SceneObject& object);
    void deactivated(SceneObject& object);
    void enableComponent(Component& component);
    void disableComponent(Component& component);
    void destroyNow(SceneObject& object);
    void destroyComponentNow(Component& component);
    void forgetComponent(Component& component);
    void endConstruction();

    EngineOptions m_options;
    Time m_time;
    std::unique_ptr<FrameClock> m_clock;
    Random m_random;
    TaskScheduler m_tasks;
    std::unique_ptr<PreferenceStore> m_preferences;
    std::vector<std::unique_ptr<Subsystem>> m_subsystems;
    std::unordered_map<std::type_index, Subsystem*> m_subsystemIndex;
    FrameTrace m_frameTrace;

    std::vector<std::unique_ptr<SceneObject>> m_objects;
    std::vector<SceneObject*> m_roots;
    // Started components that may have a per-frame and a late per-frame tick (those found to have
    // none leave after their first call), in the order the components were added; an empty slot
    // keeps its place in that order until the slots are closed up now and then.
    struct TickSlot {
        Component* component;
        std::uint64_t serial;
    };
    void joinTicks(Component& c);
    std::vector<TickSlot> m_ticking;
    std::vector<TickSlot> m_lateTicking;
    std::uint64_t m_componentSerial = 0;
    std::size_t m_tickHoles = 0;
    std::size_t m_lateTickHoles = 0;
    std::vector<Component*> m_unstarted;
    std::vector<Component*> m_startBatch;
    std::vector<Ref<SceneObject>> m_destroyQueue;
    std::vector<Ref<Component>> m_componentDestroyQueue;
    std::vector<DelayedCall> m_delayed;
    std::vector<DelayedCall> m_delayedAdded;
    bool m_runningDelayed = false;

    int m_constructing = 0;
    std::vector<Ref<SceneObject>> m_constructed;

    std::unordered_map<std::string, TemplateBuilder> m_templates;
    struct SceneEntry {
        SceneBuilder whole;
        SteppedSceneBuilder stepped;
    };
    std::unordered_map<std::string, SceneEntry> m_scenes;
    SceneBuild m_sceneBuild;
    SceneBuildPace m_buildPace;
    LoadTiming m_loadTiming;
    std::uint64_t m_loadsEnded = 0;
    std::vector<std::shared_ptr<SceneLoad>> m_loads;
    // Built or being built, waiting for the build's end and the subsystems to have the scene ready.
    std::vector<std::shared_ptr<SceneLoad>> m_preparing;
    std::string m_activeScene;
    double m_fixedAccumulator = 0.0;
    bool m_quitRequested = false;
};

} // namespace Corvane::Velomir::Platform
