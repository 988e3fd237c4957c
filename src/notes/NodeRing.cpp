#include "notes/NodeRing.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace Corvane::Velomir::Notes {

using namespace Platform;

void NodeRing::awake() {
    if (!container)
        container = &object();
    // Made with the pooled object rather than at the first trail, so that no ring is created
    // while a level is being flown.
    if (m_dots.empty())
        GenarateDots(m_initDotCount);
}

void NodeRing::onDisable() {
    m_maxCount = 0;
    m_currentFirstIndex = 0;
    m_currentLastIndex = -1;
    HideAll();
}

void NodeRing::GenarateDots(int dotCount) {
    if (dot.empty())
        return;
    SceneObject* parent = container ? container.get() : &object();
    for (int i = 0; i < dotCount; ++i) {
        SceneObject* copy = engine().instantiate(dot, &parent->transform());
        if (!copy)
            return;
        copy->setActive(false);
        m_dots.emplace_back(copy);
    }
}

void NodeRing::HideAll() {
    for (const Ref<SceneObject>& d : m_dots)
        if (d)
            d->setActive(false);
}

void NodeRing::HideRing(int ring) {
    if (ring >= 0 && ring < static_cast<int>(m_dots.size()) && m_dots[ring])
        m_dots[ring]->setActive(false);
}

void NodeRing::PlaceRing(int ring, const glm::vec3& at, const glm::vec3& towards) {
    if (ring < 0 || ring >= static_cast<int>(m_dots.size()) || !m_dots[ring])
        return;
    SceneObject& d = *m_dots[ring];
    d.transform().setPosition(at);
    glm::vec3 direction = towards - at;
    if (glm::dot(direction, direction) > 1e-8f) {
        direction = glm::normalize(direction);
        glm::vec3 up = std::fabs(direction.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        d.transform().setRotation(glm::quatLookAtLH(direction, up));
    }
    d.setActive(true);
}

void NodeRing::UpdatePos(const std::vector<glm::vec3>& positions) {
    if (m_dots.empty())
        GenarateDots(m_initDotCount);
    const int count = static_cast<int>(positions.size());
    if (count < m_maxCount) {
        // Eating: r points are gone; the head ring goes with the first, ring k with the 4k-th.
        int r = m_maxCount - count;
        m_currentFirstIndex = r - 1;
        if (r == 1 || r % ringOffset == 0)
            HideRing(r / ringOffset);
        return;
    }
    m_maxCount = count;
    for (int i = m_currentLastIndex + 1; i <= count - 1; ++i) {
        if (i < 1 || (i + 1) % ringOffset != 0)
            continue;
        if (i + 1 == ringOffset)
            PlaceRing(0, positions[0], positions[1]);
        int ring = (i + 1) / ringOffset;
        // Enough copies for the ring about to be placed (a very long trail outgrows the first ones).
        while (ring >= static_cast<int>(m_dots.size())) {
            std::size_t before = m_dots.size();
            GenarateDots(m_generateDotOffset);
            if (m_dots.size() == before)
                break;
        }
        PlaceRing(ring, positions[i], positions[i - 1]);
    }
    m_currentLastIndex = count - 1;
}

} // namespace Corvane::Velomir::Notes
