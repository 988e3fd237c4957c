#pragma once
// The UI layout of a scene object: a rectangle placed inside its parent's rectangle by anchors
// (fractions of the parent), a pivot (the rectangle's own origin, as fractions of its size), the
// pivot's offset from the anchors in canvas units (anchoredPosition) and the size beyond the anchors'
// span (sizeDelta). The layout writes the object's local position; its local rotation and scale
// (what tweens animate) apply around the pivot. Moving the local position directly moves the
// anchored position with it.
#include <array>
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace Corvane::Velomir::Platform {

class Canvas;
class Camera;

struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    bool contains(const glm::vec2& p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // Anchors at one point of the parent: the rectangle has exactly this size.
    void setSize(const glm::vec2& size);
    void setAnchors(const glm::vec2& min, const glm::vec2& max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Covers the parent's rectangle, inset by `margin` on every side.
    void stretch(float margin = 0.0f);
    // Anchors and pivot at the same fraction of the parent (0,0 bottom left; 1,1 top right).
    void place(const glm::vec2& anchor, const glm::vec2& position, const glm::vec2& size);

    // --- results of the last layout
    // The rectangle in the object's own space (its origin is the pivot).
    const Rect& rect() const { return m_rect; }
    glm::vec2 size() const { return m_rect.size; }
    // Own space to frame pixels (screen-space canvases) or world space (world-space canvases).
    const glm::mat4& toCanvasTarget() const { return m_matrix; }
    // The rectangle's corners in frame pixels or world space: bottom left, top left, top right,
    // bottom right.
    std::array<glm::vec3, 4> worldCorners() const;
    // The root canvas it was last laid out in.
    Canvas* canvas() const;
    // The point of this rectangle's own space under a screen point; false when the rectangle is
    // not shown on screen or is flattened to nothing.
    bool screenPointToLocal(const glm::vec2& screen, glm::vec2& local) const;
    bool containsScreenPoint(const glm::vec2& screen) const;

    // Places this rectangle inside `parent` (the layout pass calls it).
    void layout(const Rect& parent);
    // Records the final placement (the layout pass calls it).
    void setLayoutResult(const Rect& rect, const glm::mat4& matrix, Canvas* canvas);

private:
    Rect m_rect{{-50.0f, -50.0f}, {100.0f, 100.0f}};
    glm::mat4 m_matrix{1.0f};
    Ref<Component> m_canvas;
    glm::vec2 m_parentSize{0.0f};
    glm::vec2 m_written{0.0f};
    bool m_laidOut = false;
};

} // namespace Corvane::Velomir::Platform
