#pragma once
// The event system: turns the input system's touches (and the hovering mouse) into pointer enter,
// exit, down, up, click and drag events on the objects under them, and keeps the selected object.
//
// Hit testing asks the registered UI raycasters first (highest order first) and then, when both
// functions are set, picks the 3D scene: setScreenToRay() turns a screen point into a world ray
// (the app sets it to the main camera's screen-point-to-ray) and setWorldPicker() finds the object
// a ray hits (the app sets it to a physics ray cast). The event system itself depends on neither.
//
// A handler is a component that also derives from one of the interfaces in PointerEvents.h. For
// down, click and the start of a drag the first object on the way from the hit object up to its root
// that has an active handler receives the event, on all its handler components; drag, end drag and up
// go to the object that received the press or the drag. Enter and exit go to every object on the
// path that changed, and exit reaches exactly the components that received the enter (as long as
// they live), so the two always pair up.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ray.h"
#include "platform/input/PointerEvents.h"

namespace Corvane::Velomir::Platform {

class InputSystem;
struct Touch;

class EventSystem final : public Subsystem {
public:
    using ScreenToRay = std::function<std::optional<Ray>(glm::vec2 screenPoint)>;
    using WorldPicker = std::function<SceneObject*(const Ray& ray)>;

    EventSystem();
    ~EventSystem() override;

    void uiEvents(Engine& engine) override;

    // --- hit testing
    // The raycaster stays registered until removed; remove it before it is destroyed.
    void addRaycaster(UiRaycaster& raycaster, int order = 0);
    void removeRaycaster(UiRaycaster& raycaster);
    void setScreenToRay(ScreenToRay screenToRay) { m_screenToRay = std::move(screenToRay); }
    void setWorldPicker(WorldPicker picker) { m_worldPicker = std::move(picker); }
    // The object under a screen point: the UI first, then the 3D scene. `overUi` tells which.
    SceneObject* raycast(glm::vec2 screenPoint, bool* overUi = nullptr) const;

    // --- selection
    SceneObject* selected() const { return m_selected.get(); }
    // Sends onDeselect to the old object and onSelect to the new one.
    void setSelected(SceneObject* object);

    // --- pointers (by the touch's fingerId; the mouse is pointer 0)
    // The data of one pointer, created if needed; it lives as long as the event system.
    PointerEventData& pointerEventData(int pointerId);
    const PointerEventData* findPointerEventData(int pointerId) const;
    // Makes `target` the receiver of this pointer's drag events until the pointer is released, even
    // when the finger leaves it. Only a pointer that is down can be claimed (false otherwise), so a
    // claim never lingers to catch some later touch. Setting pointerEventData(id).pointerDrag while
    // the pointer is down does the same.
    bool claimPointer(int pointerId, SceneObject& target);
    bool claimPointer(int pointerId, Component& target) { return claimPointer(pointerId, target.object()); }
    // The pointer is over something a UI raycaster reported (not over the 3D scene or nothing).
    bool isPointerOverUi(int pointerId) const;

    // Pixels the pointer must travel from its press before a drag begins.
    float dragThreshold() const { return m_dragThreshold; }
    void setDragThreshold(float pixels) { m_dragThreshold = pixels; }

private:
    struct Entered {
        Ref<SceneObject> object;
        Ref<Component> component;
        PointerExitHandler* exit = nullptr;
    };
    struct Pointer {
        int id = 0;
        PointerEventData data;
        bool pressed = false;
        bool overUi = false;
        bool seen = false;
        std::vector<Entered> entered;
    };
    struct Raycaster {
        UiRaycaster* raycaster;
        int order;
    };

    Pointer& pointer(int id);
    const Pointer* findPointer(int id) const;
    void processTouch(Pointer& p, const Touch& touch);
    void processHover(Pointer& p, glm::vec2 position);
    void moveTo(Pointer& p, glm::vec2 position);
    void press(Pointer& p, SceneObject* hit);
    void drag(Pointer& p);
    void release(Pointer& p, SceneObject* hit, bool canceled);
    void updateHover(Pointer& p, SceneObject* hit);

    std::vector<Raycaster> m_raycasters;
    ScreenToRay m_screenToRay;
    WorldPicker m_worldPicker;
    std::vector<std::unique_ptr<Pointer>> m_pointers;
    Ref<SceneObject> m_selected;
    bool m_selecting = false;
    float m_dragThreshold = 10.0f;
};

} // namespace Corvane::Velomir::Platform
