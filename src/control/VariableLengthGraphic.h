#pragma once
// Draws the stick's deflection as a row of dots ending in an arrow head: the head sits at the
// deflection's length (up to the maximum offset), the dots behind it one spacing apart, and the
// nodes that do not fit collapse onto the centre. The whole row turns toward the deflection.
#include <glm/glm.hpp>
#include <vector>

#include "control/CustomGraphic.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

namespace Corvane::Velomir::Platform {
class Image;
}

namespace Corvane::Velomir::InputController {

class VariableLengthGraphic : public CustomGraphic {
public:
    // The row's images from the centre outward; the last one is the head (scene references).
    std::vector<Platform::Ref<Platform::Image>> arrowNodes;
    // The pictures of the dots and of the head; either may be unset (the image keeps its own).
    Platform::TexturePtr m_arrowDot;
    Platform::TexturePtr m_arrowHead;

    float MaxOffset() const { return m_maxOffset; }
    void SetMaxOffset(float maxOffset) override;
    float MaxOffsetPerDot() const { return m_maxOffsetPerDot; }
    bool IsTouching() const { return m_isTouching; }

    void SetAxis(glm::vec2 axis) override;
    void OnBeginTouch() override;
    void OnEndTouch() override;
    void ResetGraphic() override;

protected:
    void start() override;

private:
    // Lays the nodes out for a row of this length; a length that needs more nodes than there are
    // keeps the last layout.
    void Layout(float length);
    void ShowNodes();

    float m_maxOffset = 0.0f;
    float m_maxOffsetPerDot = 0.0f;
    bool m_isTouching = false;
    glm::vec2 mNodePos{0.0f, 1.0f};
};

} // namespace Corvane::Velomir::InputController
