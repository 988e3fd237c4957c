/*
 * Splits the marker in two so that its motions do not overwrite each other: the object itself is
 * turned to the camera after each frame's updates, while its child image spins and shrinks in
 * local space. FocusPos moves the object under a target and restarts the countdown; Hide merely
 * switches the image off, so the object and its endless spin live on for the next target.
 */
#include "notes/Focus.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/TweenSystem.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

namespace Corvane::Velomir::Notes {

using namespace Platform;

void Focus::awake() {
    if (transform().childCount() > 0)
        m_focusImg = &transform().child(0)->object();
    if (!m_focusImg)
        return;
    Transform& image = m_focusImg->transform();
    // The spin loops for the marker's whole life; a completed loop is kept, not discarded.
    m_rotateAnim =
        TweenSystem::of(engine())
            .localRotate(image, glm::vec3(0.0f, 0.0f, -360.0f), k_spinSeconds, RotateMode::Beyond360)
            .setRelative(true)
            .setEase(Ease::Linear)
            .setLoops(-1, LoopType::Restart)
            .setAutoKill(false);
    transform().setLocalScale(glm::vec3(k_markerScale));
    image.setLocalScale(m_maxScale);
}

void Focus::lateUpdate() {
    Camera* camera = Camera::main(engine());
    if (!camera)
        return;
    glm::vec3 toCamera = camera->transform().position() - transform().position();
    // The squared distance is tested, so the limit is 0.0001 units; closer than that there is no
    // direction to normalize.
    if (glm::dot(toCamera, toCamera) < 1e-8f)
        return;
    toCamera = glm::normalize(toCamera);
    glm::vec3 up = camera->transform().up();
    // Looking nearly along the camera's up axis, within about 2.6 degrees, leaves no usable up
    // vector for the rotation, so forward stands in.
    if (std::abs(glm::dot(toCamera, up)) > 0.999f)
        up = camera->transform().forward();
    transform().setRotation(glm::quatLookAtLH(toCamera, up));
}

void Focus::onDestroy() {
    m_rotateAnim.kill();
    m_scaleAnim.kill();
}

void Focus::FocusPos(SceneObject* target, bool scaleByTime, float duration) {
    if (m_scaleAnim.isPlaying())
        m_scaleAnim.kill();
    if (!m_focusImg)
        return;
    Transform& image = m_focusImg->transform();
    if (scaleByTime) {
        // With the default scales, 2 s starts at 1.6, while 0.5 s starts at 0.6 + 1.0 * 0.5 = 1.1;
        // short countdowns thus shrink at the same pace as a one-second one.
        glm::vec3 from = duration >= m_minScaleDuration
                             ? m_maxScale
                             : m_minScale + (m_maxScale - m_minScale) * (duration / m_minScaleDuration);
        image.setLocalScale(from);
        m_scaleAnim = TweenSystem::of(engine()).scale(image, m_minScale, duration).setEase(Ease::Linear);
    }
    if (target) {
        transform().setParent(&target->transform(), true);
        transform().setPosition(target->transform().position());
    }
    m_focusImg->setActive(true);
}

void Focus::Hide() {
    if (m_focusImg)
        m_focusImg->setActive(false);
}

bool Focus::Shown() const {
    return m_focusImg && m_focusImg->activeSelf();
}

} // namespace Corvane::Velomir::Notes
