/*
 * Drives the program frame by frame: frame() moves the clocks, gives subsystems, component
 * callbacks, tasks and delayed calls their turns, and leaves deferred destroys and scene loads to
 * endOfFrame(). Objects made inside a ConstructionScope are woken by activated() when the
 * outermost scope closes; enabled components then queue in m_unstarted, and runStarts() moves them
 * into the two tick lists. Callbacks may destroy or schedule things while these lists are being
 * walked, so entries are blanked or marked cancelled in place, additions wait in side lists, and
 * the lists are closed up after the walk. Destruction runs its callbacks first, then drops the
 * engine's own pointers, and frees memory last.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Log.h"
#include "platform/core/WallClock.h"

namespace Corvane::Velomir::Platform {

namespace {
// The engine constructed last, or null when there is none. It does not own the engine.
Engine* g_current = nullptr;
// Slack in seconds for comparing summed times, so that a rounding error cannot push a step or a
// delayed call into the next frame.
constexpr double kEpsilon = 1e-7;
constexpr int kMaxFixedStepsPerFrame = 8;
} // namespace

Engine::Engine(EngineOptions options)
    : m_options(options), m_random(options.seed), m_preferences(std::make_unique<PreferenceStore>()) {
    if (m_options.headless)
        m_clock = std::make_unique<FixedFrameClock>(m_options.fixedFrameStep);
    else
        m_clock = std::make_unique<RealFrameClock>();
    // The scheduler keeps the address of a member, which holds for the engine's whole life because
    // Engine can be neither copied nor moved. m_time is declared before m_tasks and so also
    // outlives it.
    m_tasks.setFrameSource(&m_time);
    m_objects.reserve(4096);
    m_ticking.reserve(8192);
    m_lateTicking.reserve(8192);
    g_current = this;
}

Engine::~Engine() {
    // Tear down in a defined order: tasks and a scene build first (their frames may hold
    // references), then objects (their components may still talk to subsystems), then the
    // subsystems themselves.
    destroyAllObjects();
    // Emptied before the subsystems go, so that a subsystem<T>() lookup from one of their
    // destructors gives null instead of a pointer to a freed one.
    m_subsystemIndex.clear();
    // Popping from the back frees the subsystems in the reverse of the order they were added, so a
    // later one can still use an earlier one it was given.
    while (!m_subsystems.empty())
        m_subsystems.pop_back();
    // If another engine was constructed since, the global already points to that one and must
    // stay.
    if (g_current == this)
        g_current = nullptr;
}

Engine& Engine::current() {
    // The precondition is that an engine is alive. Code that may run without one asks exists()
    // first, as the assert vanishes in NDEBUG builds.
    assert(g_current && "no engine is running");
    return *g_current;
}

bool Engine::exists() {
    return g_current != nullptr;
}

void Engine::setPreferences(std::unique_ptr<PreferenceStore> store) {
    // Null gives a fresh store, since preferences() dereferences the pointer unchecked. References
    // taken from the old store end here.
    m_preferences = store ? std::move(store) : std::make_unique<PreferenceStore>();
}

// ---- frame loop

void Engine::frame() {
    // Input comes before the clocks, so pollInput() still sees the frame count and times of the
    // previous frame.
    runHook(FrameHook::PollInput, [this](Subsystem& s) { s.pollInput(*this); });

    advanceClocks();
    runHook(FrameHook::AfterClocks, [this](Subsystem& s) { s.afterClocks(*this); });

    // Uses the scaled delta, so paused frames add nothing, and carries the remainder over. With a
    // fixed step of 0.02 and frames of 0.015, the first frame runs no step, and the second reaches
    // 0.030, runs one and keeps 0.010.
    m_fixedAccumulator += m_time.deltaTime;
    int steps = 0;
    // A fixed step of zero or less turns the pass off. The epsilon can leave the accumulator a
    // hair below zero, which the next frame's delta makes up.
    while (m_fixedAccumulator + kEpsilon >= m_time.fixedDeltaTime && m_time.fixedDeltaTime > 0.0f) {
        m_fixedAccumulator -= m_time.fixedDeltaTime;
        // At most eight steps run; the ninth pass drops the backlog, so slow steps cannot pile up
        // more work for the next frame. With 0.3 s gathered and steps of 0.02, eight steps leave
        // 0.14, and that is thrown away.
        if (++steps > kMaxFixedStepsPerFrame) {
            m_fixedAccumulator = 0.0;
            break;
        }
        runHook(FrameHook::FixedStep, [this](Subsystem& s) { s.fixedStep(*this, m_time.fixedDeltaTime); });
    }

    runHook(FrameHook::UiEvents, [this](Subsystem& s) { s.uiEvents(*this); });

    // Comes before the update pass, so a component has its start() before its first update(), and
    // gets both in the same frame.
    runStarts();

    // joinTicks() adds slots and endOfFrame() removes them, and neither runs during this pass, so
    // the indices hold as long as no callback runs a frame itself. Callbacks can at most blank a
    // slot.
    const std::size_t count = m_ticking.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = m_ticking[i].component;
        // A disabled component keeps its slot and is passed over, so enabling it again needs no
        // new insertion.
        if (c && c->m_enabledCalled && !c->m_pendingDestroy) {
            c->update();
            // (A component destroyed at once by its own update has already left its slot.)
            if (m_ticking[i].component == c && c->m_noUpdate) {
                // Blanked rather than erased, because erasing would shift the later slots away
                // from the m_tickIndex their components hold.
                m_ticking[i].component = nullptr;
                ++m_tickHoles;
            }
        }
    }

    m_tasks.resumeDue();
    runDelayedCalls();

    runHook(FrameHook::Animate, [this](Subsystem& s) { s.animate(*this); });
    runHook(FrameHook::UpdateTweens, [this](Subsystem& s) { s.updateTweens(*this); });

    // The late pass has its own slots, flag and hole count, so a component can leave one pass and
    // stay in the other.
    const std::size_t lateCount = m_lateTicking.size();
    for (std::size_t i = 0; i < lateCount; ++i) {
        Component* c = m_lateTicking[i].component;
        if (c && c->m_enabledCalled && !c->m_pendingDestroy) {
            c->lateUpdate();
            if (m_lateTicking[i].component == c && c->m_noLateUpdate) {
                m_lateTicking[i].component = nullptr;
                ++m_lateTickHoles;
            }
        }
    }

    runHook(FrameHook::Render, [this](Subsystem& s) { s.render(*this); });

    // Comes after rendering, so objects whose destroy was deferred this frame still exist while
    // the subsystems draw.
    endOfFrame();
}

void Engine::runFrames(int count) {
    // A quit request lets the frame under way finish and stops before the next; one made earlier
    // means no frame runs.
    for (int i = 0; i < count && !m_quitRequested; ++i)
        frame();
}

void Engine::runFor(double seconds) {
    // Measured on the clamped, unscaled clock, which stands still while paused. With frames of
    // 1/60 s, 0.05 s takes three frames, and the epsilon keeps rounding from adding a fourth.
    double end = m_time.unscaledTime + seconds;
    while (m_time.unscaledTime + kEpsilon < end && !m_quitRequested)
        frame();
}

void Engine::advanceClocks() {
    double real = m_clock->advance();
    // The limit applies before the time scale: a 2 s stall with a maximum of 0.25 counts as 0.25,
    // and at a time scale of 0.5 gives a scaled delta of 0.125. A negative reading counts as zero.
    double delta = m_time.paused ? 0.0 : std::clamp(real, 0.0, static_cast<double>(m_time.maximumDeltaTime));
    // A negative time scale is taken as zero, so scaled time cannot run backwards and due times
    // stay meaningful.
    double scaled = delta * static_cast<double>(std::max(0.0f, m_time.timeScale));
    // Counts paused frames too. Pending loads and delayed calls compare frame numbers, so loads
    // still go ahead while time stands still.
    m_time.frameCount += 1;
    m_time.unscaledDeltaTime = static_cast<float>(delta);
    // The totals add the double values, not the rounded float deltas, so that long runs drift
    // less.
    m_time.unscaledTime += delta;
    m_time.deltaTime = static_cast<float>(scaled);
    m_time.time += scaled;
    m_time.realtimeSinceStartup = m_clock->now();
}

void Engine::runStarts() {
    if (m_unstarted.empty())
        return;
    // Components enabled by a start() wait for the next frame's start step. A component enters
    // the queue when it becomes active and enabled; one disabled again before its turn leaves it
    // and comes back when next enabled.
    m_startBatch.swap(m_unstarted);
    // The batch is a member rather than a local so that forgetComponent() can blank the entry of a
    // component that an earlier start() destroyed.
    for (std::size_t i = 0; i < m_startBatch.size(); ++i) {
        Component* c = m_startBatch[i];
        if (!c)
            continue;
        // Cleared before the checks below, so a component skipped for being disabled can queue
        // again when it is next enabled.
        c->m_queuedForStart = false;
        if (c->m_started || c->m_pendingDestroy || !c->m_enabledCalled)
            continue;
        // Set before start() runs, so disabling and enabling the component from inside start()
        // does not queue it a second time.
        c->m_started = true;
        // Into the tick passes before start() runs, so a start() that destroys its own component
        // leaves an empty slot rather than a dangling one.
        joinTicks(*c);
        c->start();
    }
    m_startBatch.clear();
}

void Engine::endOfFrame() {
    // Destroys asked for during the frame, then scene loads, in that order.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        // Taken into a local because the callbacks below may ask for more destroys. Those land in
        // the emptied queue, and the outer loop runs again until both queues stay empty.
        auto objects = std::move(m_destroyQueue);
        m_destroyQueue.clear();
        // A reference reads null when its object is already gone, for example through
        // destroyImmediate() or along with a parent earlier in this batch.
        for (auto& ref : objects)
            if (SceneObject* o = ref.get())
                destroyNow(*o);
        // Components follow the objects, so those that went with their object read null here and
        // are skipped.
        auto components = std::move(m_componentDestroyQueue);
        m_componentDestroyQueue.clear();
        for (auto& ref : components)
            if (Component* c = ref.get())
                destroyComponentNow(*c);
    }
    finishPendingLoads();
    runHook(FrameHook::EndFrame, [this](Subsystem& s) { s.endFrame(*this); });
    // Closing up walks the whole list, so it waits for more than 256 holes that also make up over
    // a quarter of the slots: 300 holes in 1000 slots qualify, 300 in 1200 do not.
    if (m_tickHoles > 256 && m_tickHoles * 4 > m_ticking.size()) {
        // Keeps the order of the remaining slots, which the binary search in joinTicks() relies
        // on. No slot is empty afterwards, so the loop below needs no null check.
        std::erase_if(m_ticking, [](const TickSlot& slot) { return !slot.component; });
        for (std::size_t i = 0; i < m_ticking.size(); ++i)
            m_ticking[i].component->m_tickIndex = i;
        m_tickHoles = 0;
    }
    if (m_lateTickHoles > 256 && m_lateTickHoles * 4 > m_lateTicking.size()) {
        std::erase_if(m_lateTicking, [](const TickSlot& slot) { return !slot.component; });
        for (std::size_t i = 0; i < m_lateTicking.size(); ++i)
            m_lateTicking[i].component->m_lateTickIndex = i;
        m_lateTickHoles = 0;
    }
}

// ---- objects and lifecycle

SceneObject& Engine::createObject(std::string name, Transform* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *object;
    // The object's own position in m_objects, which lets destroyNow() remove it without a search.
    // It must be kept right whenever an object moves.
    o.m_index = m_objects.size();
    m_objects.push_back(std::move(object));
    if (parent) {
        o.m_parent = &parent->object();
        parent->object().m_children.push_back(&o);
        o.m_activeInHierarchy = parent->object().m_activeInHierarchy;
    } else {
        m_roots.push_back(&o);
        o.m_activeInHierarchy = true;
    }
    // Held as a Ref because the object may be destroyed again before the scope closes and
    // endConstruction() comes to wake it.
    if (m_constructing > 0)
        m_constructed.emplace_back(&o);
    return o;
}

void Engine::registerComponent(Component& c) {
    // Serials only grow, so their order is the order of registration, and joinTicks() sorts by
    // them.
    c.m_serial = ++m_componentSerial;
}

// A started component joins both tick passes at its place in the order components were added (the
// order the passes have always run in), whenever it starts. Most components of a scene sit on
// objects that are never active and so never start: they cost the passes nothing.
void Engine::joinTicks(Component& c) {
    // Inserts by serial: with slots 3, 7 and 9, a component with serial 5 lands at index 1, and 7
    // and 9 move to 2 and 3. Empty slots keep their serial, so the search works across them.
    auto insert = [&c](std::vector<TickSlot>& slots, std::size_t Component::*index) {
        auto at =
            std::lower_bound(slots.begin(), slots.end(), c.m_serial,
                             [](const TickSlot& slot, std::uint64_t serial) { return slot.serial < serial; });
        std::size_t i = static_cast<std::size_t>(at - slots.begin());
        slots.insert(at, TickSlot{&c, c.m_serial});
        // Starts at the new slot, so this sets the index of c itself as well as those of the
        // components that moved up.
        for (; i < slots.size(); ++i)
            if (Component* moved = slots[i].component)
                moved->*index = i;
    };
    insert(m_ticking, &Component::m_tickIndex);
    insert(m_lateTicking, &Component::m_lateTickIndex);
}

void Engine::activated(SceneObject& o) {
    // Goes by index and rereads the size, because awake() or onEnable() may add components to this
    // object; those are then reached in the same loop.
    for (std::size_t i = 0; i < o.m_components.size(); ++i) {
        Component& c = *o.m_components[i];
        if (c.m_pendingDestroy)
            continue;
        if (!c.m_awoken) {
            // Set before the call, so an activation triggered from inside awake() does not wake
            // the component twice.
            c.m_awoken = true;
            c.awake();
        }
        // Checked after awake(), which may have disabled the component, deactivated the object or
        // already led to the enabling.
        if (c.m_enabled && o.m_activeInHierarchy && !c.m_enabledCalled)
            enableComponent(c);
        if (!o.m_activeInHierarchy)
            return; // a callback deactivated it again
    }
}

void Engine::deactivated(SceneObject& o) {
    for (std::size_t i = 0; i < o.m_components.size(); ++i) {
        Component& c = *o.m_components[i];
        if (c.m_enabledCalled)
            disableComponent(c);
        // Follows onDisable(), so tasks started there are stopped too, and applies to components
        // that were not enabled as well. Delayed calls are left alone and still come due on an
        // inactive object.
        m_tasks.stopAllOwnedBy(&c);
    }
}

void Engine::enableComponent(Component& c) {
    if (c.m_enabledCalled)
        return;
    // The flag records that onEnable() was called without a matching onDisable(), which keeps the
    // two paired. It changes before the callback, so a nested call sees the new state.
    c.m_enabledCalled = true;
    if (!c.m_started && !c.m_queuedForStart) {
        c.m_queuedForStart = true;
        m_unstarted.push_back(&c);
    }
    c.onEnable();
}

void Engine::disableComponent(Component& c) {
    if (!c.m_enabledCalled)
        return;
    // A pending start entry stays queued; runStarts() drops it if the component is still disabled
    // at its turn.
    c.m_enabledCalled = false;
    c.onDisable();
}

void Engine::destroy(SceneObject& object) {
    if (object.m_pendingDestroy || object.destroyed())
        return;
    // Marks the whole subtree at once, so ticks, starts and find() pass it over for the rest of
    // the frame. Queueing the top object is enough, as destroyNow() gathers the descendants
    // itself.
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->m_pendingDestroy = true;
        for (SceneObject* child : o->m_children)
            stack.push_back(child);
    }
    m_destroyQueue.emplace_back(&object);
}

void Engine::destroy(Component& component) {
    if (component.m_pendingDestroy || component.destroyed())
        return;
    component.m_pendingDestroy = true;
    m_componentDestroyQueue.emplace_back(&component);
}

void Engine::destroyImmediate(SceneObject& object) {
    // The object and its descendants are freed before this returns, so plain pointers and
    // references to them must not be used afterwards.
    destroyNow(object);
}

void Engine::destroyAllObjects() {
    m_sceneBuild.reset();
    m_tasks.clear();
    m_delayed.clear();
    m_delayedAdded.clear();
    // Rereads the list each time round, since destroyNow() takes the root out and an onDestroy()
    // may create new roots, which must go as well.
    while (!m_roots.empty())
        destroyNow(*m_roots.back());
}

void Engine::forgetComponent(Component& c) {
    m_tasks.stopAllOwnedBy(&c);
    cancelAllInvokes(c);
    // The slot must really hold c: the index of a component that has not joined, or whose slot was
    // already blanked, proves nothing. The comparison also keeps a hole from being counted twice.
    if (c.m_tickIndex < m_ticking.size() && m_ticking[c.m_tickIndex].component == &c) {
        m_ticking[c.m_tickIndex].component = nullptr;
        ++m_tickHoles;
    }
    if (c.m_lateTickIndex < m_lateTicking.size() && m_lateTicking[c.m_lateTickIndex].component == &c) {
        m_lateTicking[c.m_lateTickIndex].component = nullptr;
        ++m_lateTickHoles;
    }
    if (c.m_queuedForStart) {
        // Blanked in both lists, since the component may be waiting for the next batch or sit in
        // the one being run, where erasing would shift the entries under the loop.
        std::replace(m_unstarted.begin(), m_unstarted.end(), &c, static_cast<Component*>(nullptr));
        std::replace(m_startBatch.begin(), m_startBatch.end(), &c, static_cast<Component*>(nullptr));
    }
    c.m_life.end();
}

void Engine::destroyNow(SceneObject& object) {
    if (object.destroyed())
        return;
    // Every object of the subtree, parents before children.
    std::vector<SceneObject*> subtree{&object};
    // The vector grows while it is walked, so the loop goes by index; each object appends its
    // children behind itself.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (SceneObject* child : subtree[i]->m_children)
            subtree.push_back(child);
    // Everything in the subtree is disabled before the first onDestroy() runs, so those callbacks
    // meet no component that is still enabled.
    for (SceneObject* o : subtree) {
        o->m_pendingDestroy = true;
        for (auto& c : o->m_components) {
            c->m_pendingDestroy = true;
            if (c->m_enabledCalled)
                disableComponent(*c);
            m_tasks.stopAllOwnedBy(c.get());
        }
    }
    // onDestroy() pairs with awake(): a component on an object that was never active gets neither.
    for (SceneObject* o : subtree)
        for (auto& c : o->m_components)
            if (c->m_awoken && !c->destroyed())
                c->onDestroy();
    // References end after all the callbacks, so an onDestroy() can still reach other objects of
    // the same subtree through them.
    for (SceneObject* o : subtree) {
        for (auto& c : o->m_components)
            forgetComponent(*c);
        o->m_life.end();
    }
    // Unlink the subtree's root, then free every object (children first).
    if (object.m_parent)
        std::erase(object.m_parent->m_children, &object);
    else
        std::erase(m_roots, &object);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SceneObject* o = *it;
        std::size_t index = o->m_index;
        assert(m_objects[index].get() == o);
        // The last object fills the gap, and the move assignment frees o. With five objects and
        // index 1 freed, object 4 moves to 1 and takes that index. When o is itself last,
        // pop_back() frees it. m_objects therefore keeps no creation order.
        if (index + 1 != m_objects.size()) {
            m_objects[index] = std::move(m_objects.back());
            m_objects[index]->m_index = index;
        }
        m_objects.pop_back();
    }
}

void Engine::destroyComponentNow(Component& c) {
    if (c.destroyed())
        return;
    SceneObject& o = c.object();
    if (c.m_enabledCalled)
        disableComponent(c);
    m_tasks.stopAllOwnedBy(&c);
    if (c.m_awoken)
        c.onDestroy();
    // Must come before the erase below, which frees c; otherwise the tick lists and the start
    // queue would keep a pointer to freed memory.
    forgetComponent(c);
    auto& list = o.m_components;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }),
               list.end());
}

void Engine::keepAcrossLoads(SceneObject& object) {
    SceneObject* root = &object;
    while (root->m_parent)
        root = root->m_parent;
    // Set on the root because unloadScene() looks at roots alone, so the whole tree around the
    // object is kept with it.
    root->m_keepAcrossLoads = true;
}

SceneObject* Engine::find(std::string_view nameOrPath) const {
    if (nameOrPath.empty())
        return nullptr;
    bool absolute = nameOrPath.front() == '/';
    if (absolute)
        nameOrPath.remove_prefix(1);
    auto slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        // Several roots may share a name, so a root without a matching active object does not end
        // the search. For "Flight/Vehicles/Rover" the root is "Flight", and the rest is looked up
        // below it.
        std::string_view rootName = nameOrPath.substr(0, slash);
        for (SceneObject* root : m_roots)
            if (root->m_name == rootName && !root->m_pendingDestroy)
                if (SceneObject* hit = root->find(nameOrPath.substr(slash + 1));
                    hit && hit->m_activeInHierarchy)
                    return hit;
        return nullptr;
    }
    // By name: the first active object in hierarchy order.
    std::vector<SceneObject*> stack(m_roots.rbegin(), m_roots.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Leaves out the object's whole subtree too, as nothing below an inactive object is active
        // in the hierarchy.
        if (!o->m_activeInHierarchy || o->m_pendingDestroy)
            continue;
        if (o->m_name == nameOrPath)
            return o;
        // Pushed in reverse so that the first child is popped first: with children B and C, B and
        // all below it are visited before C.
        for (auto it = o->m_children.rbegin(); it != o->m_children.rend(); ++it)
            stack.push_back(*it);
    }
    return nullptr;
}

// ---- construction

Engine::ConstructionScope::ConstructionScope(Engine& engine) : m_engine(engine) {
    ++m_engine.m_constructing;
}

Engine::ConstructionScope::~ConstructionScope() {
    // Scopes nest, and the outermost one does the waking: a template instantiated during a scene
    // build wakes with the rest of that build step.
    if (--m_engine.m_constructing == 0)
        m_engine.endConstruction();
}

void Engine::endConstruction() {
    // Taken into a local because a component being woken may open a scope of its own, which fills
    // m_constructed and ends in a nested call of this function.
    auto built = std::move(m_constructed);
    m_constructed.clear();
    for (auto& ref : built) {
        SceneObject* o = ref.get();
        if (o && o->m_activeInHierarchy && !o->m_pendingDestroy)
            activated(*o);
    }
}

// ---- templates

void Engine::registerTemplate(std::string name, TemplateBuilder builder) {
    // Registering a name again replaces the earlier builder.
    m_templates[std::move(name)] = std::move(builder);
}

bool Engine::hasTemplate(std::string_view name) const {
    return m_templates.contains(std::string(name));
}

SceneObject* Engine::instantiate(const ObjectTemplate& objectTemplate, Transform* parent) {
    return instantiate(std::string_view(objectTemplate.name), parent);
}

SceneObject* Engine::instantiate(std::string_view templateName, Transform* parent) {
    auto it = m_templates.find(std::string(templateName));
    if (it == m_templates.end()) {
        Log::error("No object template named '" + std::string(templateName) + "'");
        return nullptr;
    }
    SceneObject* root = nullptr;
    {
        ConstructionScope scope(*this);
        root = &createObject(std::string(templateName), parent);
        it->second(*root);
        // Renamed after the builder but before the scope closes: for "Crate" the builder sees
        // "Crate", while awake() already sees "Crate(Clone)".
        root->setName(std::string(templateName) + "(Clone)");
    }
    return root->destroyed() ? nullptr : root;
}

// ---- scenes

void Engine::registerScene(std::string name, SceneBuilder builder) {
    // An entry has one of its two builders set, and beginSceneBuild() tells the kinds apart by
    // whether the stepped one is there.
    m_scenes[std::move(name)] = {std::move(builder), {}};
}

void Engine::registerSteppedScene(std::string name, SteppedSceneBuilder builder) {
    m_scenes[std::move(name)] = {{}, std::move(builder)};
}

bool Engine::hasScene(std::string_view name) const {
    return m_scenes.contains(std::string(name));
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(std::string_view name) {
    if (!hasScene(name)) {
        Log::error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
        return nullptr;
    }
    auto load = std::make_shared<SceneLoad>();
    load->sceneName = std::string(name);
    load->requestedAtFrame = m_time.frameCount;
    m_loads.push_back(load);
    return load;
}

bool Engine::loadSceneNow(std::string_view name) {
    if (!hasScene(name)) {
        Log::error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
        return false;
    }
    m_sceneBuild.reset();
    unloadScene();
    beginSceneBuild(std::string(name));
    // Runs the remaining steps of a stepped scene; a whole builder has already finished, and
    // nothing is left to do.
    finishSceneBuild();
    return true;
}

bool Engine::subsystemsHaveSceneReady() {
    bool ready = true;
    // The call stands before "&& ready" so that every subsystem is asked even after one said no.
    // The other way round, the later ones would be skipped.
    for (auto& s : m_subsystems)
        ready = s->sceneReady(*this) && ready;
    return ready;
}

void Engine::completePreparedLoads() {
    if (m_preparing.empty())
        return;
    for (auto& load : m_preparing) {
        load->progress = 1.0f;
        load->isDone = true;
    }
    m_preparing.clear();
    ++m_loadsEnded;
}

void Engine::finishPendingLoads() {
    const bool timed = static_cast<bool>(m_loadTiming);
    // Asked before new loads are taken up, so a load that has become ready ends as itself and is
    // not marked replaced by one falling due in the same frame.
    if (!timed && !m_sceneBuild.running() && !m_preparing.empty() && subsystemsHaveSceneReady())
        completePreparedLoads();
    // A load asked for in frame N reports progress at the end of N and is built from the end of
    // N+1; when several are pending the last one asked for wins, as each load replaces the scene.
    bool due = false;
    // A load asked for in frame 10 fails this test at the end of 10 and gets 0.9; at the end of 11
    // it is due.
    for (auto& load : m_loads) {
        if (load->requestedAtFrame < m_time.frameCount)
            due = true;
        else
            load->progress = 0.9f;
    }
    if (due) {
        // Due loads leave m_loads before any is built, because a scene builder may itself ask for
        // a load and so change that list.
        std::vector<std::shared_ptr<SceneLoad>> completed;
        for (auto it = m_loads.begin(); it != m_loads.end();) {
            if ((*it)->requestedAtFrame < m_time.frameCount) {
                completed.push_back(*it);
                it = m_loads.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& load : completed) {
            // Earlier loads stay in m_preparing, so whoever polls them still sees them finish,
            // together with the newest.
            for (auto& earlier : m_preparing)
                earlier->replaced = true;
            m_sceneBuild.reset();
            unloadScene();
            beginSceneBuild(load->sceneName);
            m_preparing.push_back(load);
        }
        advanceSceneBuild();
    } else if (m_sceneBuild.running()) {
        advanceSceneBuild();
    }
    if (!timed || m_preparing.empty())
        return;
    switch (m_loadTiming()) {
    case LoadEnding::Hold:
        break;
    case LoadEnding::Now:
        // Whatever is left of the build runs now; what the subsystems have not prepared yet they
        // prepare in the frames that show it.
        if (m_sceneBuild.running()) {
            finishSceneBuild();
            endSceneBuild();
        }
        completePreparedLoads();
        break;
    case LoadEnding::WhenReady:
        // Looked at after this frame's build steps, so a load can end in the very frame its build
        // does.
        if (!m_sceneBuild.running() && subsystemsHaveSceneReady())
            completePreparedLoads();
        break;
    }
}

void Engine::beginSceneBuild(const std::string& name) {
    m_activeScene = name;
    // The name must be registered, which both load functions check first; operator[] would
    // otherwise add an empty entry.
    SceneEntry& entry = m_scenes[name];
    if (entry.stepped) {
        m_sceneBuild = entry.stepped(*this);
        return;
    }
    // The scope spans the whole builder, so its objects wake together when it returns, whereas a
    // stepped scene wakes them step by step.
    ConstructionScope scope(*this);
    entry.whole(*this);
}

void Engine::advanceSceneBuild() {
    const double started = m_buildPace.secondsPerFrame > 0.0 ? WallClock::current().seconds() : 0.0;
    // The limits are tested after a step, which guarantees one step a frame even when the time
    // budget is tiny. With stepsPerFrame 3 the loop leaves after its third step, and with both
    // limits set the first one reached ends it.
    for (int steps = 1; m_sceneBuild.running(); ++steps) {
        runSceneStep();
        if (m_buildPace.stepsPerFrame > 0 && steps >= m_buildPace.stepsPerFrame)
            break;
        if (m_buildPace.secondsPerFrame > 0.0 &&
            WallClock::current().seconds() - started >= m_buildPace.secondsPerFrame)
            break;
    }
    if (m_sceneBuild.running()) {
        for (auto& load : m_preparing)
            load->progress = 0.9f;
        return;
    }
    endSceneBuild();
    // A scene with nothing left to prepare is done in the frame its build ends.
    if (!m_loadTiming && subsystemsHaveSceneReady())
        completePreparedLoads();
}

void Engine::runSceneStep() {
    // What a step built wakes at its end.
    ConstructionScope scope(*this);
    // A standard exception is logged and goes no further, so the frame carries on. What the step
    // had built until then still wakes when the scope closes.
    try {
        m_sceneBuild.step();
    } catch (const std::exception& e) {
        Log::error("Scene '" + m_activeScene + "' failed to build: " + e.what());
    }
}

void Engine::finishSceneBuild() {
    while (m_sceneBuild.running())
        runSceneStep();
}

void Engine::endSceneBuild() {
    for (auto& s : m_subsystems)
        s->sceneBuilt(*this);
    for (auto& load : m_preparing)
        load->progress = 0.95f;
}

void Engine::unloadScene() {
    // Collected first because destroyNow() takes roots out of m_roots, which would break a loop
    // running over it.
    std::vector<SceneObject*> doomed;
    for (SceneObject* root : m_roots)
        if (!root->m_keepAcrossLoads)
            doomed.push_back(root);
    for (SceneObject* root : doomed)
        destroyNow(*root);
}

// ---- delayed calls

void Engine::invoke(Component& owner, std::string_view method, double delaySeconds) {
    // A negative delay counts as zero. The frame number is kept so that even a zero delay waits: a
    // call made in frame 20 runs in frame 21 at the earliest. While calls are running, new ones go
    // to the side list, as growing m_delayed could move the entry in use.
    DelayedCall call{&owner, owner.lifeline(), std::string(method), m_time.time + std::max(0.0, delaySeconds),
                     m_time.frameCount};
    (m_runningDelayed ? m_delayedAdded : m_delayed).push_back(std::move(call));
}

void Engine::cancelInvoke(const Component& owner, std::string_view method) {
    // Marks every matching entry in both lists and erases nothing, so a method being run by
    // runDelayedCalls() can cancel calls safely for the loop.
    for (auto* list : {&m_delayed, &m_delayedAdded})
        for (auto& call : *list)
            if (call.owner == &owner && call.method == method)
                call.cancelled = true;
}

void Engine::cancelAllInvokes(const Component& owner) {
    for (auto* list : {&m_delayed, &m_delayedAdded})
        for (auto& call : *list)
            if (call.owner == &owner)
                call.cancelled = true;
}

bool Engine::isInvoking(const Component& owner, std::string_view method) const {
    for (const auto* list : {&m_delayed, &m_delayedAdded})
        for (const auto& call : *list)
            if (!call.cancelled && call.owner == &owner && call.method == method)
                return true;
    return false;
}

void Engine::runDelayedCalls() {
    if (m_delayed.empty())
        return;
    m_runningDelayed = true;
    // Calls that are due in the same frame run in the order they were scheduled, not by due time.
    for (std::size_t i = 0; i < m_delayed.size(); ++i) {
        DelayedCall& call = m_delayed[i];
        // The lifeline is checked before the raw owner pointer is used, as the owner may have been
        // freed since.
        if (call.cancelled || !call.life->alive) {
            call.cancelled = true;
            continue;
        }
        if (m_time.frameCount <= call.scheduledAtFrame || m_time.time + kEpsilon < call.due)
            continue;
        // Marked before the method runs, so isInvoking() no longer counts this call and the method
        // can schedule itself afresh.
        call.cancelled = true;
        Component* owner = call.owner;
        std::string method = call.method;
        if (!owner->receive(method))
            Log::error("Delayed call " + method + " has no receiver on " + owner->typeName() + " of '" +
                       owner->object().name() + "'");
    }
    m_runningDelayed = false;
    // Spent calls go first and the side list is appended after them, which keeps the scheduling
    // order for the next frame.
    std::erase_if(m_delayed, [](const DelayedCall& c) { return c.cancelled; });
    for (auto& call : m_delayedAdded)
        m_delayed.push_back(std::move(call));
    m_delayedAdded.clear();
}

} // namespace Corvane::Velomir::Platform
