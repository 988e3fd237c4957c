#include "platform/input/EventSystem.h"

#include <algorithm>
#include <array>

#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"

namespace Corvane::Velomir::Platform {

namespace {

// The handlers of one kind on one object, taken before any of them runs: a handler may add, disable
// or destroy components, and the others must still be reached safely.
template <class H> struct HandlerList {
    static constexpr std::size_t kCapacity = 16;
    struct Entry {
        Component* component;
        H* handler;
        std::shared_ptr<Lifeline> life;
    };
    std::array<Entry, kCapacity> entries;
    std::size_t count = 0;

    explicit HandlerList(const SceneObject* object) {
        if (!object || object->destroyed() || !object->activeInHierarchy())
            return;
        for (const auto& c : object->components()) {
            if (count == kCapacity)
                break;
            if (!c->isActiveAndEnabled())
                continue;
            if (H* h = dynamic_cast<H*>(c.get()))
                entries[count++] = Entry{c.get(), h, c->lifeline()};
        }
    }
    template <class F> void call(F&& f) {
        for (std::size_t i = 0; i < count; ++i)
            if (entries[i].life->alive && entries[i].component->isActiveAndEnabled())
                f(*entries[i].handler);
    }
};

template <class H> bool hasHandler(const SceneObject* object) {
    if (!object || !object->activeInHierarchy())
        return false;
    for (const auto& c : object->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get()))
            return true;
    return false;
}

// The first object from `start` up to its root with an active handler of this kind.
template <class H> SceneObject* handlerObject(SceneObject* start) {
    for (SceneObject* o = start; o; o = o->parent())
        if (hasHandler<H>(o))
            return o;
    return nullptr;
}

template <class H, class F> bool execute(SceneObject* target, F&& f) {
    HandlerList<H> list(target);
    list.call(f);
    return list.count > 0;
}

} // namespace

EventSystem::EventSystem() {
    m_pointers.reserve(10);
}

EventSystem::~EventSystem() = default;

// ---- hit testing

void EventSystem::addRaycaster(UiRaycaster& raycaster, int order) {
    removeRaycaster(raycaster);
    auto at = std::find_if(m_raycasters.begin(), m_raycasters.end(),
                           [order](const Raycaster& r) { return r.order < order; });
    m_raycasters.insert(at, Raycaster{&raycaster, order});
}

void EventSystem::removeRaycaster(UiRaycaster& raycaster) {
    std::erase_if(m_raycasters, [&](const Raycaster& r) { return r.raycaster == &raycaster; });
}

SceneObject* EventSystem::raycast(glm::vec2 screenPoint, bool* overUi) const {
    if (overUi)
        *overUi = false;
    for (const Raycaster& r : m_raycasters)
        if (SceneObject* hit = r.raycaster->raycast(screenPoint)) {
            if (overUi)
                *overUi = true;
            return hit;
        }
    if (m_screenToRay && m_worldPicker)
        if (std::optional<Ray> ray = m_screenToRay(screenPoint))
            return m_worldPicker(*ray);
    return nullptr;
}

// ---- selection

void EventSystem::setSelected(SceneObject* object) {
    if (m_selecting) {
        Log::error("EventSystem: the selection was changed while it was being changed");
        return;
    }
    SceneObject* old = m_selected.get();
    if (old == object)
        return;
    m_selecting = true;
    m_selected = object;
    execute<DeselectHandler>(old, [](DeselectHandler& h) { h.onDeselect(); });
    execute<SelectHandler>(object, [](SelectHandler& h) { h.onSelect(); });
    m_selecting = false;
}

// ---- pointers

EventSystem::Pointer& EventSystem::pointer(int id) {
    for (auto& p : m_pointers)
        if (p->id == id)
            return *p;
    auto& p = m_pointers.emplace_back(std::make_unique<Pointer>());
    p->id = id;
    p->data.pointerId = id;
    return *p;
}

const EventSystem::Pointer* EventSystem::findPointer(int id) const {
    for (const auto& p : m_pointers)
        if (p->id == id)
            return p.get();
    return nullptr;
}

PointerEventData& EventSystem::pointerEventData(int pointerId) {
    return pointer(pointerId).data;
}

const PointerEventData* EventSystem::findPointerEventData(int pointerId) const {
    const Pointer* p = findPointer(pointerId);
    return p ? &p->data : nullptr;
}

bool EventSystem::claimPointer(int pointerId, SceneObject& target) {
    Pointer* p = nullptr;
    for (auto& candidate : m_pointers)
        if (candidate->id == pointerId)
            p = candidate.get();
    if (!p || !p->pressed)
        return false;
    p->data.pointerDrag = &target;
    return true;
}

bool EventSystem::isPointerOverUi(int pointerId) const {
    const Pointer* p = findPointer(pointerId);
    return p && p->overUi && p->data.pointerEnter;
}

// ---- the frame

void EventSystem::uiEvents(Engine& engine) {
    InputSystem* input = engine.subsystem<InputSystem>();
    if (!input)
        return;
    for (auto& p : m_pointers)
        p->seen = false;

    bool mouseTouch = false;
    bool pointerZeroTaken = false;
    for (int i = 0; i < input->touchCount(); ++i) {
        const Touch& t = input->touch(i);
        mouseTouch = mouseTouch || t.fromMouse;
        pointerZeroTaken = pointerZeroTaken || t.fingerId == 0;
        processTouch(pointer(t.fingerId), t);
    }
    // The mouse hovers with its button up; a phone's fingers do not.
    if (input->pointerPresent() && !mouseTouch && !pointerZeroTaken)
        processHover(pointer(0), input->pointerPosition());

    // A pointer the input no longer reports (its touch vanished without ending) lets go of everything.
    for (auto& p : m_pointers) {
        if (p->seen)
            continue;
        if (p->pressed)
            release(*p, nullptr, true);
        updateHover(*p, nullptr);
    }
}

void EventSystem::moveTo(Pointer& p, glm::vec2 position) {
    p.seen = true;
    p.data.delta = position - p.data.position;
    p.data.position = position;
    p.data.used = false;
}

void EventSystem::processTouch(Pointer& p, const Touch& touch) {
    moveTo(p, touch.position);
    bool overUi = false;
    SceneObject* hit = raycast(touch.position, &overUi);
    p.overUi = overUi;
    switch (touch.phase) {
    case TouchPhase::Began:
        p.data.delta = glm::vec2(0.0f);
        updateHover(p, hit);
        press(p, hit);
        break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
        if (!p.pressed) // began before the event system saw it: nothing to release
            updateHover(p, hit);
        else
            release(p, hit, touch.phase == TouchPhase::Canceled);
        // A finger that lifts leaves everything; the mouse stays where it is and keeps hovering.
        updateHover(p, touch.fromMouse ? hit : nullptr);
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        updateHover(p, hit);
        if (!p.pressed)
            press(p, hit); // the touch began before this event system ran
        drag(p);
        break;
    }
}

void EventSystem::processHover(Pointer& p, glm::vec2 position) {
    moveTo(p, position);
    bool overUi = false;
    SceneObject* hit = raycast(position, &overUi);
    p.overUi = overUi;
    updateHover(p, hit);
}

void EventSystem::press(Pointer& p, SceneObject* hit) {
    PointerEventData& d = p.data;
    p.pressed = true;
    d.pressPosition = d.position;
    d.eligibleForClick = true;
    d.dragging = false;

    // Pressing anything but the selected object (or what selects it) clears the selection.
    if (handlerObject<SelectHandler>(hit) != m_selected.get())
        setSelected(nullptr);

    SceneObject* pressed = handlerObject<PointerDownHandler>(hit);
    if (pressed)
        execute<PointerDownHandler>(pressed, [&](PointerDownHandler& h) { h.onPointerDown(d); });
    else
        pressed = handlerObject<PointerClickHandler>(hit);
    d.pointerPress = pressed;
    d.pointerDrag = handlerObject<DragHandler>(hit);
}

void EventSystem::drag(Pointer& p) {
    PointerEventData& d = p.data;
    SceneObject* target = d.pointerDrag.get();
    if (!target || d.delta == glm::vec2(0.0f))
        return;
    if (!d.dragging) {
        glm::vec2 travel = d.position - d.pressPosition;
        if (glm::dot(travel, travel) < m_dragThreshold * m_dragThreshold)
            return;
        execute<BeginDragHandler>(target, [&](BeginDragHandler& h) { h.onBeginDrag(d); });
        d.dragging = true;
    }
    // Once a drag runs, the press it started from is over and can no longer click.
    if (SceneObject* pressed = d.pointerPress.get(); pressed && pressed != d.pointerDrag.get()) {
        execute<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.onPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress.reset();
    }
    if (SceneObject* t = d.pointerDrag.get())
        execute<DragHandler>(t, [&](DragHandler& h) { h.onDrag(d); });
}

void EventSystem::release(Pointer& p, SceneObject* hit, bool canceled) {
    PointerEventData& d = p.data;
    if (SceneObject* pressed = d.pointerPress.get()) {
        execute<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.onPointerUp(d); });
        // A click needs the press and the release on the same clickable object.
        if (!canceled && d.eligibleForClick && handlerObject<PointerClickHandler>(hit) == pressed)
            execute<PointerClickHandler>(pressed, [&](PointerClickHandler& h) { h.onPointerClick(d); });
    }
    if (d.dragging)
        if (SceneObject* t = d.pointerDrag.get())
            execute<EndDragHandler>(t, [&](EndDragHandler& h) { h.onEndDrag(d); });
    d.eligibleForClick = false;
    d.dragging = false;
    d.pointerPress.reset();
    d.pointerDrag.reset();
    p.pressed = false;
}

void EventSystem::updateHover(Pointer& p, SceneObject* hit) {
    PointerEventData& d = p.data;
    if (hit && d.pointerEnter.get() == hit)
        return;
    if (!hit && !d.pointerEnter && p.entered.empty())
        return;

    auto onNewPath = [hit](const SceneObject* o) {
        for (const SceneObject* n = hit; n; n = n->parent())
            if (n == o)
                return true;
        return false;
    };

    // Exits first, from the old leaf upward, to exactly the components that entered.
    for (std::size_t i = 0; i < p.entered.size();) {
        Entered& e = p.entered[i];
        SceneObject* o = e.object.get();
        if (o && e.component && onNewPath(o)) {
            ++i;
            continue;
        }
        Entered gone = std::move(e);
        p.entered.erase(p.entered.begin() + static_cast<std::ptrdiff_t>(i));
        if (o && gone.component && gone.exit)
            gone.exit->onPointerExit(d);
    }

    d.pointerEnter = hit;

    // Then enters, from the new leaf upward, for the objects not already entered. The list stays
    // ordered leaf first, so that later exits also run from the leaf upward.
    std::vector<Entered> fresh;
    for (SceneObject* o = hit; o; o = o->parent()) {
        bool already = std::any_of(p.entered.begin(), p.entered.end(),
                                   [o](const Entered& e) { return e.object.get() == o; });
        if (already)
            break; // the rest of the path is shared with the old one
        if (!o->activeInHierarchy())
            continue;
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled())
                continue;
            auto* enter = dynamic_cast<PointerEnterHandler*>(c.get());
            auto* exit = dynamic_cast<PointerExitHandler*>(c.get());
            if (enter || exit)
                fresh.push_back(Entered{o, c.get(), exit});
        }
    }
    if (fresh.empty())
        return;
    p.entered.insert(p.entered.begin(), fresh.begin(), fresh.end());
    // Called after the list is complete, so that a handler changing the objects does not disturb it.
    for (const Entered& e : fresh)
        if (Component* c = e.component.get())
            if (auto* enter = dynamic_cast<PointerEnterHandler*>(c))
                enter->onPointerEnter(d);
}

} // namespace Corvane::Velomir::Platform
