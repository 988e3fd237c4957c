/*
 * Each frame, update asks TapRay for the ray of a fresh tap and hands it to Route, which clicks
 * the control on the object hit. A missing subsystem, camera or hit ends the attempt quietly, and
 * the tap is not kept for a later frame.
 */
#include "shop/RayClick.h"

#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "shop/H_UIClick.h"
#include "shop/RayClickable.h"

namespace Corvane::Velomir {

using namespace Platform;

std::optional<Ray> RayClick::TapRay() const {
    auto* input = engine().subsystem<InputSystem>();
    if (!input)
        return std::nullopt;
    std::optional<glm::vec2> point;
    // The mouse goes first: when its button went down this frame the touches are not looked at, so
    // one frame gives at most one ray.
    if (input->mouseButtonDown(MouseButton::Left)) {
        point = input->pointerPosition();
    } else {
        const Touch* began = nullptr;
        int count = 0;
        for (const Touch& touch : input->touches())
            if (touch.phase == TouchPhase::Began) {
                began = &touch;
                ++count;
            }
        // Two fingers landing together are a gesture, not a tap on one control.
        if (count == 1)
            point = began->position;
    }
    if (!point)
        return std::nullopt;
    Camera* camera = Camera::main(engine());
    if (!camera)
        return std::nullopt;
    return camera->screenPointToRay(*point);
}

bool RayClick::Route(const Ray& ray) {
    auto* physics = engine().subsystem<PhysicsSystem>();
    if (!physics)
        return false;
    std::optional<RaycastHit> hit = physics->raycast(ray);
    if (!hit)
        return false;
    SceneObject& target = hit->object();
    // An object carrying both kinds of control gets one click, through H_UIClick.
    if (auto* control = target.getComponent<H_UIClick>()) {
        control->M_OnClick();
        return true;
    }
    if (auto* clickable = target.getComponent<RayClickable>()) {
        clickable->M_OnClick();
        return true;
    }
    return false;
}

void RayClick::update() {
    // The flag is checked only here; a direct call to Route clicks regardless of it.
    if (interceptRaycast)
        return;
    if (std::optional<Ray> ray = TapRay())
        Route(*ray);
}

} // namespace Corvane::Velomir
