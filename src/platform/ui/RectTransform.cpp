/*
 * Computes a UI rectangle from its anchors, pivot, offset and size, and maps points between its
 * own space and the screen. The layout pass calls layout() with the parent's rectangle, then
 * setLayoutResult() with the finished matrix. Corner and pointer queries read what those two
 * stored, so they answer for the last pass, and changed anchors or sizes show only after the next
 * one.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"

namespace Corvane::Velomir::Platform {

void RectTransform::setSize(const glm::vec2& size) {
    // Solves the size formula of layout() for sizeDelta, using the parent size of the last layout.
    // With a parent 800 wide, anchors at 0.25 and 0.75 and a wanted width of 500, it stores 500 -
    // 400 = 100.
    sizeDelta = size - m_parentSize * (anchorMax - anchorMin);
}

void RectTransform::stretch(float margin) {
    anchorMin = glm::vec2(0.0f);
    anchorMax = glm::vec2(1.0f);
    pivot = glm::vec2(0.5f);
    anchoredPosition = glm::vec2(0.0f);
    sizeDelta = glm::vec2(-2.0f * margin);
}

void RectTransform::place(const glm::vec2& anchor, const glm::vec2& position, const glm::vec2& size) {
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

Canvas* RectTransform::canvas() const {
    return static_cast<Canvas*>(m_canvas.get());
}

void RectTransform::layout(const Rect& parent) {
    Transform& t = transform();
    glm::vec3 lp = t.localPosition();
    // Somebody moved the object since the last layout: the anchored position follows.
    if (m_laidOut && glm::vec2(lp) != m_written)
        anchoredPosition += glm::vec2(lp) - m_written;
    m_parentSize = parent.size;
    glm::vec2 lo = parent.min + anchorMin * parent.size;
    glm::vec2 hi = parent.min + anchorMax * parent.size;
    glm::vec2 size = (hi - lo) + sizeDelta;
    glm::vec2 pivotPos = lo + (hi - lo) * pivot + anchoredPosition;
    m_rect = {-pivot * size, size};
    m_written = pivotPos;
    m_laidOut = true;
    // z is kept, since the layout owns only x and y. m_written must hold the same x and y, or the
    // next pass would take this write for a move from outside.
    t.setLocalPosition({pivotPos.x, pivotPos.y, lp.z});
}

void RectTransform::setLayoutResult(const Rect& rect, const glm::mat4& matrix, Canvas* canvas) {
    m_rect = rect;
    m_matrix = matrix;
    m_canvas = Ref<Component>(canvas);
}

std::array<glm::vec3, 4> RectTransform::worldCorners() const {
    glm::vec2 a = m_rect.min, b = m_rect.max();
    auto map = [&](float x, float y) { return glm::vec3(m_matrix * glm::vec4(x, y, 0.0f, 1.0f)); };
    return {map(a.x, a.y), map(a.x, b.y), map(b.x, b.y), map(b.x, a.y)};
}

bool RectTransform::screenPointToLocal(const glm::vec2& screen, glm::vec2& local) const {
    Canvas* c = canvas();
    if (c && c->renderMode == CanvasMode::WorldSpace) {
        Camera* cam = c->camera() ? c->camera() : Camera::main(engine());
        if (!cam)
            return false;
        Ray ray = cam->screenPointToRay(screen);
        glm::vec3 ax = glm::vec3(m_matrix[0]), ay = glm::vec3(m_matrix[1]), origin = glm::vec3(m_matrix[3]);
        // Solves origin + u * ax + v * ay = ray.origin + t * direction for (u, v, t). The
        // determinant nears zero when the ray runs along the plane or an axis is flattened; a
        // negative t is a hit behind the ray's start.
        glm::mat3 m(ax, ay, -ray.direction);
        if (std::abs(glm::determinant(m)) < 1e-12f)
            return false;
        glm::vec3 uvt = glm::inverse(m) * (ray.origin - origin);
        if (uvt.z < 0.0f)
            return false;
        local = glm::vec2(uvt);
        return true;
    }
    // Screen-space: the 2D part of the matrix maps own space to frame pixels.
    glm::mat2 m{glm::vec2(m_matrix[0]), glm::vec2(m_matrix[1])};
    if (std::abs(glm::determinant(m)) < 1e-12f)
        return false;
    local = glm::inverse(m) * (screen - glm::vec2(m_matrix[3]));
    return true;
}

bool RectTransform::containsScreenPoint(const glm::vec2& screen) const {
    glm::vec2 local;
    return screenPointToLocal(screen, local) && m_rect.contains(local);
}

} // namespace Corvane::Velomir::Platform
