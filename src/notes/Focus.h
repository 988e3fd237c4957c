#pragma once
// The marker on the next target: a spinning ring image that sits on the note to fly through
// next, always faces the camera, and shrinks from large to small over the time left until that
// note is due, so its size is a countdown.
#include <glm/glm.hpp>

#include "platform/anim/Tween.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Notes {

class Focus : public Platform::Component {
public:
    // The marker's own scale, so that an image of unit radius spans a ring at the start scale.
    static constexpr float k_markerScale = 10.0f;
    // Seconds per turn of the spin.
    static constexpr float k_spinSeconds = 3.0f;

    // The ring image (the marker's first child) that spins and scales.
    Platform::Ref<Platform::SceneObject> m_focusImg;
    Platform::Tween m_rotateAnim;
    Platform::Tween m_scaleAnim;
    glm::vec3 m_maxScale{1.6f, 1.6f, 1.6f};
    glm::vec3 m_minScale{0.6f, 0.6f, 0.6f};
    // Countdowns shorter than this start proportionally smaller.
    float m_minScaleDuration = 1.0f;

    // Puts the marker on a target, counting down `duration` seconds when scaleByTime.
    void FocusPos(Platform::SceneObject* target, bool scaleByTime, float duration);
    void Hide();
    bool Shown() const;

protected:
    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;
};

} // namespace Corvane::Velomir::Notes
