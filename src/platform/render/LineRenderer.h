#pragma once
// A polyline drawn as a ribbon that always faces the camera: width and colour blend from the start
// to the end along the line's length (long-note trails, flight paths).
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace Corvane::Velomir::Platform {

class LineRenderer : public Renderer {
public:
    LineRenderer();

    // Points in world space, or in this object's space when useWorldSpace is false.
    bool useWorldSpace = true;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float widthMultiplier = 1.0f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
    // Joins the last point back to the first.
    bool loop = false;

    std::size_t positionCount() const { return m_positions.size(); }
    // Growing keeps the last point for the new ones; shrinking drops points from the end.
    void setPositionCount(std::size_t count);
    void setPosition(std::size_t index, const glm::vec3& position);
    glm::vec3 position(std::size_t index) const;
    void setPositions(const std::vector<glm::vec3>& positions);
    const std::vector<glm::vec3>& positions() const { return m_positions; }
    void setColors(const glm::vec4& start, const glm::vec4& end) {
        startColor = start;
        endColor = end;
    }

    Bounds bounds() const override;
    void collect(RenderContext& context) override;
    // The ribbon built for the last camera (world space).
    const Mesh& ribbon() const { return m_mesh; }

private:
    void worldPoints(std::vector<glm::vec3>& out) const;
    std::vector<glm::vec3> m_positions;
    std::vector<glm::vec3> m_scratch;
    Mesh m_mesh{"Line"};
};

} // namespace Corvane::Velomir::Platform
