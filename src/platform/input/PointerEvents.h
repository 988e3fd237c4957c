#pragma once
// Pointer and drag events of the event system. A component receives an event by also deriving from
// the matching handler interface; the event system finds the first handler on the object under the
// pointer or on its ancestors (UI first, then 3D picking).
#include <glm/glm.hpp>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

struct PointerEventData {
    // Touch id (the mouse is touch 0 on desktop).
    int pointerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    // What the press went down on, and what receives the drag (possibly a claimed target).
    Ref<SceneObject> pointerPress;
    Ref<SceneObject> pointerDrag;
    Ref<SceneObject> pointerEnter;
    bool dragging = false;
    bool eligibleForClick = false;
    // Set by a handler to stop the event from bubbling further up (not used by click routing).
    bool used = false;
};

class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData& event) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData& event) = 0;
};
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& event) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& event) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& event) = 0;
};
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& event) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData& event) = 0;
};
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& event) = 0;
};

// The event system's selected object changed to or away from this object.
class SelectHandler {
public:
    virtual ~SelectHandler() = default;
    virtual void onSelect() = 0;
};
class DeselectHandler {
public:
    virtual ~DeselectHandler() = default;
    virtual void onDeselect() = 0;
};

// Finds the UI element under a screen point (pixels, origin at the bottom left, y up): the
// top-most raycast target in drawing order, or nothing. The UI implements it; the event system asks
// it before 3D picking.
class UiRaycaster {
public:
    virtual ~UiRaycaster() = default;
    virtual SceneObject* raycast(glm::vec2 screenPoint) = 0;
};

} // namespace Corvane::Velomir::Platform
