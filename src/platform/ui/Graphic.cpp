/*
 * Turns shapes in a graphic's own space into draw-list vertices. Positions go through the
 * context's matrix, while texture coordinates pass unchanged. quad() and triangle() follow the
 * same steps.
 */
#include "platform/ui/Graphic.h"

namespace Corvane::Velomir::Platform {

void UiDrawContext::quad(const glm::vec2 (&p)[4], const glm::vec2 (&uv)[4], const glm::vec4& color,
                         const Texture* texture, const Material* material) const {
    if (!list)
        return;
    // Only alpha is scaled by the group: 0.8 under a group at 0.5 becomes 0.4. Shapes that end up
    // fully transparent add no vertices.
    glm::vec4 c{color.r, color.g, color.b, color.a * alpha};
    if (c.a <= 0.0f)
        return;
    UiVertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {glm::vec3(matrix * glm::vec4(p[i], 0.0f, 1.0f)), uv[i], c};
    list->addQuad(v[0], v[1], v[2], v[3], texture, material);
}

void UiDrawContext::triangle(const glm::vec2 (&p)[3], const glm::vec2 (&uv)[3], const glm::vec4& color,
                             const Texture* texture, const Material* material) const {
    if (!list)
        return;
    glm::vec4 c{color.r, color.g, color.b, color.a * alpha};
    if (c.a <= 0.0f)
        return;
    UiVertex v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = {glm::vec3(matrix * glm::vec4(p[i], 0.0f, 1.0f)), uv[i], c};
    list->addTriangle(v[0], v[1], v[2], texture, material);
}

} // namespace Corvane::Velomir::Platform
