#pragma once
// A coloured, optionally textured rectangle. Filled images show only part of themselves by
// `fillAmount` (0 nothing, 1 all): a bar growing from one side, or a pie sweeping around the centre.
// Sliced images keep their texture's borders unstretched (panels and buttons of any size).
#include <glm/glm.hpp>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace Corvane::Velomir::Platform {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Horizontal: Left, Right. Vertical: Bottom, Top. Radial360: Bottom, Right, Top, Left.
enum class FillOrigin {
    Left = 0,
    Right = 1,
    Bottom = 0,
    Top = 1,
    RadialBottom = 0,
    RadialRight = 1,
    RadialTop = 2,
    RadialLeft = 3
};

class Image : public Graphic {
public:
    // The picture: a texture and the region of it to show (u, v, width, height in 0..1).
    TexturePtr sprite;
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
    ImageType type = ImageType::Simple;

    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount() const { return m_fill; }
    void setFillAmount(float amount);

    // Sliced: border widths in texture pixels (left, bottom, right, top), drawn one canvas unit each.
    glm::vec4 border{0.0f};
    // Simple and filled images keep the sprite's aspect ratio inside the rectangle.
    bool preserveAspect = false;

    void draw(UiDrawContext& context, const Rect& rect) override;

private:
    void drawFilled(UiDrawContext& context, const Rect& rect, const glm::vec4& color);
    void drawSliced(UiDrawContext& context, const Rect& rect, const glm::vec4& color);
    float m_fill = 1.0f;
};

} // namespace Corvane::Velomir::Platform
