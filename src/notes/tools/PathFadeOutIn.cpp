/*
 * Writes a looping curve's value into the alpha of one material colour. awake takes the material,
 * start hooks Step to the physics step, and Step reads the curve at the engine clock, so the step
 * length passed to the callback goes unused.
 */
#include "notes/tools/PathFadeOutIn.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Renderer.h"

namespace Corvane::Velomir::Notes {

float FadeCurve::Evaluate(float time) const {
    if (keys.empty())
        return 1.0f;
    if (keys.size() == 1)
        return keys.front().y;
    const float first = keys.front().x, last = keys.back().x;
    // Wraps the time into the keyed range; adding the range's length turns the negative remainder
    // of a negative time positive. With keys from 0 to 2, both 5.5 and -0.5 become 1.5, which the
    // default curve turns into 0.6.
    if (last > first)
        time = first + std::fmod(std::fmod(time - first, last - first) + (last - first), last - first);
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (time <= keys[i].x) {
            const glm::vec2 a = keys[i - 1], b = keys[i];
            return b.x > a.x ? a.y + (b.y - a.y) * (time - a.x) / (b.x - a.x) : b.y;
        }
    return keys.back().y;
}

void PathFadeOutIn::awake() {
    // Its own copy: fading one object must not fade everything sharing the material.
    if (auto* renderer = object().getComponent<Platform::Renderer>())
        m_Material = renderer->instanceMaterial();
}

void PathFadeOutIn::start() {
    if (auto* physics = engine().subsystem<Platform::PhysicsSystem>())
        physics->onFixedStep(*this, [this](float) { Step(); });
}

void PathFadeOutIn::Step() {
    if (!m_Material)
        return;
    glm::vec4 color = m_Material->getColor(property);
    color.a = anim.Evaluate(static_cast<float>(engine().time().time));
    m_Material->setColor(property, color);
}

} // namespace Corvane::Velomir::Notes
