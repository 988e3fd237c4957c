/*
 * Places a row of images along the local y axis and turns the whole row toward the stick.
 * SetMaxOffset has to come first, with arrowNodes already filled, because Layout does nothing
 * until there is a positive spacing. A touch then runs from OnBeginTouch through SetAxis calls to
 * OnEndTouch, which collapses and hides the row again.
 */
#include "control/VariableLengthGraphic.h"

#include <cmath>

#include "control/VectorMath.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"

namespace Corvane::Velomir::InputController {

void VariableLengthGraphic::start() {
    ResetGraphic();
}

void VariableLengthGraphic::SetMaxOffset(float maxOffset) {
    m_maxOffset = maxOffset;
    // The nodes have one gap fewer than their number: 5 nodes over 100 are 25 apart. The cast to
    // int comes before the subtraction so that an empty list gives -1, a negative spacing that
    // Layout rejects, rather than a huge unsigned number.
    m_maxOffsetPerDot = maxOffset / static_cast<float>(static_cast<int>(arrowNodes.size()) - 1);
}

void VariableLengthGraphic::ResetGraphic() {
    m_isTouching = false;
    for (std::size_t i = 0; i < arrowNodes.size(); ++i) {
        Platform::Image* node = arrowNodes[i].get();
        if (!node)
            continue;
        const bool head = i + 1 == arrowNodes.size();
        const Platform::TexturePtr& sprite = head ? m_arrowHead : m_arrowDot;
        if (sprite)
            node->sprite = sprite;
        node->transform().setLocalPosition(glm::vec3(0.0f));
        node->object().setActive(false);
    }
}

// Shows the head alone; the dots appear with the first Layout that goes through.
void VariableLengthGraphic::OnBeginTouch() {
    m_isTouching = true;
    if (!arrowNodes.empty())
        if (Platform::Image* head = arrowNodes.back().get())
            head->object().setActive(true);
}

void VariableLengthGraphic::OnEndTouch() {
    m_isTouching = false;
    ResetGraphic();
}

void VariableLengthGraphic::SetAxis(glm::vec2 axis) {
    // Values that arrive outside a touch, such as those of a stick springing back, must not bring
    // the hidden row back.
    if (!m_isTouching)
        return;
    Layout(m_maxOffset * VectorMath::Magnitude(axis));
    // The row lies along the local y axis; turn it onto the deflection.
    const float angle = VectorMath::UnsignedAngle(axis, glm::vec2(0.0f, 1.0f));
    // The angle has no sign and a positive roll turns y toward negative x, so deflections to the
    // right need a negative roll: (1, 0) gives 90 degrees and a roll of -90.
    const float roll = axis.x > 0.0f ? -angle : angle;
    transform().setLocalRotation(glm::angleAxis(glm::radians(roll), glm::vec3(0.0f, 0.0f, 1.0f)));
}

void VariableLengthGraphic::Layout(float length) {
    if (!(m_maxOffsetPerDot > 0.0f))
        return;
    int n = static_cast<int>(length / m_maxOffsetPerDot);
    const int count = static_cast<int>(arrowNodes.size());
    if (n >= count - 1)
        return;
    const float rem = std::fmod(length, m_maxOffsetPerDot);
    ShowNodes();
    // Goes from the head inward while n counts the whole spacings left. With 5 nodes, a spacing of
    // 25 and a length of 60, n starts at 2 and rem is 10: the head sits at 60, the dots at 35 and
    // 10, and the last two at 0.
    for (int i = count - 1; i >= 0; --i, --n) {
        mNodePos.y = n >= 0 ? rem + static_cast<float>(n) * m_maxOffsetPerDot : 0.0f;
        if (Platform::Image* node = arrowNodes[static_cast<std::size_t>(i)].get())
            node->transform().setLocalPosition(glm::vec3(0.0f, mNodePos.y, 0.0f));
    }
}

void VariableLengthGraphic::ShowNodes() {
    bool shown = false;
    for (const auto& ref : arrowNodes)
        if (Platform::Image* node = ref.get(); node && !node->object().activeSelf()) {
            // Only hidden nodes are switched on, so the layout pass below is skipped once the
            // whole row is visible.
            node->object().setActive(true);
            shown = true;
        }
    // A rectangle's first layout places it from its anchored position; a node shown for the first
    // time is laid out now, so that the place it is given next stays.
    if (shown)
        if (auto* ui = engine().subsystem<Platform::UiSystem>())
            ui->layout();
}

} // namespace Corvane::Velomir::InputController
