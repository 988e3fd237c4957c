/*
 * Turns a camera's pose and lens settings into matrices, and converts points between world,
 * viewport and screen. The conversions build on one another: pixelRect gives the aspect for the
 * projection, the combined matrix is inverted for rays, and the screen versions wrap the viewport
 * ones. Nothing is cached, so each call reflects the current transform, settings and target size.
 * Enabled cameras are listed in the engine's RenderScene, where main() looks for them.
 */
#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderScene.h"
#include "platform/render/RenderSystem.h"

namespace Corvane::Velomir::Platform {

glm::ivec2 Camera::defaultScreenSize{1280, 720};

// A layer out of range, or a distance of zero or less, falls back to the far clip. With a far clip
// of 1000, 200 stays 200 and 5000 becomes 1000.
float Camera::cullDistance(int layer) const {
    float d = layer >= 0 && layer < kLayerCount ? layerCullDistances[static_cast<std::size_t>(layer)] : 0.0f;
    return d > 0.0f ? std::min(d, farClip) : farClip;
}

void Camera::setSkyGradient(const glm::vec4& top, const glm::vec4& horizon, const glm::vec4& bottom,
                            float exponent) {
    // A material that already uses the gradient shader is changed in place, so anything sharing it
    // sees the new colours; one with another shader is replaced.
    if (!skyMaterial || skyMaterial->shader()->name() != "Velomir/SkyGradient")
        skyMaterial = Material::create("Velomir/SkyGradient");
    skyMaterial->setColor("_SkyTop", top);
    skyMaterial->setColor("_SkyHorizon", horizon);
    skyMaterial->setColor("_SkyBottom", bottom);
    skyMaterial->setFloat("_SkyExponent", exponent);
    clear = CameraClear::Sky;
    // Keeps the plain background close to the sky for when that colour is used instead.
    backgroundColor = horizon;
}

void Camera::onEnable() {
    RenderScene::of(engine()).add(this);
}
void Camera::onDisable() {
    RenderScene::of(engine()).remove(this);
}

void Camera::setMain() {
    RenderScene::of(engine()).markedMainCamera = Ref<Component>(this);
}

bool Camera::isMarkedMain() const {
    return RenderScene::of(engine()).markedMainCamera.get() == this;
}

Camera* Camera::main(Engine& engine) {
    RenderScene& scene = RenderScene::of(engine);
    // The cast relies on the mark holding nothing but a Camera, as setMain ensures. A disabled
    // camera keeps its mark and is chosen again once enabled.
    if (auto* marked = static_cast<Camera*>(scene.markedMainCamera.get());
        marked && marked->isActiveAndEnabled())
        return marked;
    for (Camera* c : scene.cameras())
        if (c->object().compareTag("MainCamera"))
            return c;
    return nullptr;
}

Camera* Camera::main() {
    return Engine::exists() ? main(Engine::current()) : nullptr;
}

glm::ivec2 Camera::targetSize() const {
    if (RenderSystem* rs = engine().subsystem<RenderSystem>())
        return rs->targetSize();
    return defaultScreenSize;
}

glm::vec4 Camera::pixelRect() const {
    glm::vec2 size = glm::vec2(targetSize());
    glm::vec4 v = glm::clamp(viewport, glm::vec4(0.0f), glm::vec4(1.0f));
    // At least one pixel each way, so aspect() and screenToViewportPoint never divide by zero. On
    // a 1280 x 720 target, viewport (0.5, 0, 0.5, 1) gives (640, 0, 640, 720).
    return {v.x * size.x, v.y * size.y, std::max(v.z * size.x, 1.0f), std::max(v.w * size.y, 1.0f)};
}

float Camera::aspect() const {
    glm::vec4 r = pixelRect();
    return r.z / r.w;
}

glm::mat4 Camera::viewMatrix() const {
    // The engine's frame is left-handed (+z forward); GL's view space looks down -z, so the
    // camera's inverse pose is followed by a flip of z.
    const Transform& t = transform();
    // Scale is left out, so a scaled object does not distort the view.
    glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(pose);
}

glm::mat4 Camera::projectionMatrix() const {
    float a = aspect();
    // Keeps 0 < near < far, without which the perspective matrix would divide by zero: near 0.3
    // with far 0.1 uses a far plane of 0.3003.
    float n = std::max(nearClip, 1e-4f);
    float f = std::max(farClip, n * 1.001f);
    if (orthographic)
        return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, n,
                          f);
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)), a, n, f);
}

glm::vec2 Camera::screenToViewportPoint(const glm::vec2& screen) const {
    glm::vec4 r = pixelRect();
    return (screen - glm::vec2(r.x, r.y)) / glm::vec2(r.z, r.w);
}

Ray Camera::viewportPointToRay(const glm::vec2& v) const {
    glm::mat4 inv = glm::inverse(viewProjectionMatrix());
    glm::vec2 ndc = v * 2.0f - 1.0f;
    // GL clip space has its near plane at z = -1 and its far plane at 1. The ray therefore starts
    // on the near plane, not at the camera, and this works for both projections.
    glm::vec4 nearPoint = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inv * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    return {a, glm::normalize(b - a)};
}

Ray Camera::screenPointToRay(const glm::vec2& screen) const {
    return viewportPointToRay(screenToViewportPoint(screen));
}

glm::vec3 Camera::viewportToWorldPoint(const glm::vec3& v) const {
    const Transform& t = transform();
    glm::vec3 camPos = t.position();
    glm::vec3 forward = t.forward();
    Ray ray = viewportPointToRay(glm::vec2(v));
    // Orthographic rays run parallel to forward, so the distance already covered to the near plane
    // is subtracted: with near 0.3 and z = 10 the point moves 9.7.
    if (orthographic)
        return ray.origin + ray.direction * (v.z - glm::dot(ray.origin - camPos, forward));
    // Through the pixel from the camera's position, to the plane `z` ahead of it.
    glm::vec3 d = ray.getPoint(1.0f) - camPos;
    // Scaling by z / along makes the forward part of the offset equal z, so z is a depth and not a
    // length along the ray.
    float along = glm::dot(d, forward);
    return camPos + d * (v.z / (std::abs(along) > 1e-9f ? along : 1e-9f));
}

glm::vec3 Camera::screenToWorldPoint(const glm::vec3& screen) const {
    return viewportToWorldPoint(glm::vec3(screenToViewportPoint(glm::vec2(screen)), screen.z));
}

glm::vec3 Camera::worldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 clip = viewProjectionMatrix() * glm::vec4(world, 1.0f);
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    glm::vec2 ndc = glm::vec2(clip) / w;
    const Transform& t = transform();
    // The returned z is negative behind the camera. In perspective x and y are mirrored there, so
    // callers should check z before using them.
    return {ndc * 0.5f + 0.5f, glm::dot(world - t.position(), t.forward())};
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = worldToViewportPoint(world);
    glm::vec4 r = pixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

} // namespace Corvane::Velomir::Platform
