#pragma once
// Everything a canvas draws: a colour (its alpha fades the graphic), a raycast-target flag for
// pointer hits, and an optional UI material. Widgets tint their graphics through a separate
// multiplier, so the colour the game sets survives every hover and press.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/RectTransform.h"

namespace Corvane::Velomir::Platform {

// Where a graphic puts its triangles: own-space points go through `matrix`, and every colour is
// multiplied by `alpha` (canvas groups along the way).
struct UiDrawContext {
    UiDrawList* list = nullptr;
    glm::mat4 matrix{1.0f};
    float alpha = 1.0f;
    // Raster pixels per own-space unit (texts rasterise their glyphs at this density).
    float pixelsPerUnit = 1.0f;

    void quad(const glm::vec2 (&p)[4], const glm::vec2 (&uv)[4], const glm::vec4& color,
              const Texture* texture, const Material* material) const;
    void triangle(const glm::vec2 (&p)[3], const glm::vec2 (&uv)[3], const glm::vec4& color,
                  const Texture* texture, const Material* material) const;
};

class Graphic : public Component {
public:
    const glm::vec4& color() const { return m_color; }
    void setColor(const glm::vec4& color) { m_color = color; }
    float alpha() const { return m_color.a; }
    void setAlpha(float alpha) { m_color.a = alpha; }

    bool raycastTarget = true;
    // A material with a UI shader ("Velomir/UI/Additive" for glows); none uses the default.
    MaterialPtr material;

    // Widget state colour, multiplied into the colour when drawn.
    const glm::vec4& tint() const { return m_tint; }
    void setTint(const glm::vec4& tint) { m_tint = tint; }
    // Extra alpha multiplier (a toggle shows and hides its check mark with it).
    float crossFadeAlpha() const { return m_crossFade; }
    void setCrossFadeAlpha(float alpha) { m_crossFade = alpha; }

    glm::vec4 drawColor() const { return m_color * m_tint * glm::vec4(1, 1, 1, m_crossFade); }
    RectTransform* rectTransform() const { return object().getComponent<RectTransform>(); }

    // Adds the graphic's triangles for its rectangle (own space).
    virtual void draw(UiDrawContext& context, const Rect& rect) = 0;

private:
    glm::vec4 m_color{1.0f};
    glm::vec4 m_tint{1.0f};
    float m_crossFade = 1.0f;
};

} // namespace Corvane::Velomir::Platform
