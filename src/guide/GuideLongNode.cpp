/*
 * Lets the player practise a long note by flying through a trail of points in order. The first
 * start builds the trail, and later starts put the flown points back in front of the remaining
 * ones. Each frame tests only the front point; a hit moves it to the flown list and redraws the
 * rest. When the last point is hit, the practice bursts, scores and calls its callback once.
 */
#include "guide/GuideLongNode.h"

#include "notes/H_NoteManager.h"
#include "notes/NodeRing.h"
#include "notes/NoteReporter.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace Corvane::Velomir::NoviceGuide {

using namespace Platform;

void GuideLongNode::SetNodeManager(Notes::H_NoteManager* manager) {
    m_nodeManager = manager;
}

void GuideLongNode::SetFlyer(SceneObject* flyer) {
    m_flyer = flyer;
}

void GuideLongNode::BuildTrail() {
    std::vector<glm::vec3> trail;
    trail.reserve(static_cast<std::size_t>(m_nodeCount));
    // Declared outside the loop so that the same pair is handed to the generator for every point.
    float radius = 0.0f, angle = 0.0f;
    const Transform& self = transform();
    // Wherever the rig that carries the practice stands.
    const glm::vec3 origin =
        self.parent() ? glm::vec3(self.parent()->localToWorldMatrix()[3]) : glm::vec3(0.0f);
    for (int i = 0; i < m_nodeCount; ++i) {
        glm::vec2 point = m_nodeManager ? m_nodeManager->GenarateGuideLongNodeRandomPos(i == 0, radius, angle)
                                        : glm::vec2(0.0f);
        // The practice's own place plus the point, turned and scaled as the practice is.
        glm::vec4 offset(self.localPosition() + glm::vec3(point, 0.0f), 0.0f);
        trail.push_back(origin + glm::vec3(self.localToWorldMatrix() * offset));
    }
    m_positions = std::move(trail);
    if (m_firstNode && !m_positions->empty())
        m_firstNode->transform().setPosition(m_positions->front());
}

void GuideLongNode::StartPractice() {
    if (!m_positions) {
        BuildTrail();
    } else {
        // A retry flies the whole trail again, in the order it was built.
        std::vector<glm::vec3> whole = std::move(m_removedPositions);
        // If 15 of 40 points were flown, those 15 come first and the 25 remaining follow, so the
        // order is as built.
        whole.insert(whole.end(), m_positions->begin(), m_positions->end());
        m_positions = std::move(whole);
        m_removedPositions.clear();
    }
    m_firstHit = false;
    if (m_nodeManager) {
        // Markers left from an earlier practice go first, so the head is the one in focus.
        m_nodeManager->ClearFocusNode();
        m_nodeManager->AddFocusNote(m_firstNode.get(), 1.0f);
    }
    SetActive(m_keepPartical0, true);
    SetActive(m_keepPartical1, true);
    if (m_nodeGenerator)
        m_nodeGenerator->setEnabled(true);
    RefreshRenderer();
    SetActive(m_longNode, true);
}

// Keeps both point lists, from which the next start restores the trail.
void GuideLongNode::StopPractice() {
    SetActive(m_longNode, false);
    if (m_nodeGenerator)
        m_nodeGenerator->setEnabled(false);
}

void GuideLongNode::RefreshRenderer() {
    // Stands in for a trail not built yet; static, so the reference below stays valid without a
    // copy.
    static const std::vector<glm::vec3> none;
    const std::vector<glm::vec3>& points = m_positions ? *m_positions : none;
    if (m_renderer)
        m_renderer->setPositions(points);
    if (m_nodeGenerator)
        m_nodeGenerator->UpdatePos(points);
}

void GuideLongNode::update() {
    // An empty trail also stops here, so the ending below runs once per practice.
    if (!m_positions || m_positions->empty() || !m_nodeManager || !m_flyer)
        return;
    const Transform& player = m_flyer->transform();
    if (!Notes::H_NoteManager::IsHit(m_positions->front(), player.position(), player.forward(), m_maxDist))
        return;
    // Copied because the erase removes the point, and the final burst still needs its position.
    glm::vec3 last = m_positions->front();
    m_removedPositions.push_back(last);
    m_positions->erase(m_positions->begin());
    RefreshRenderer();
    if (!m_positions->empty() && m_tailPartical)
        m_tailPartical->transform().setPosition(m_positions->front());
    if (!m_firstHit) {
        // Done once per practice: the head's effects give way to the tail, which was placed on the
        // next point just above.
        m_firstHit = true;
        SetActive(m_keepPartical0, false);
        SetActive(m_keepPartical1, false);
        SetActive(m_tailPartical, true);
        // The focus marker goes on from the head to the tail effect, which marks the point to
        // fly next all the way along: the trail is followed by its marker, as a level's is.
        if (!m_positions->empty() && m_tailPartical)
            m_nodeManager->AddFocusNote(m_tailPartical.get(), 1.0f);
        m_nodeManager->FocusNextNote(1.0f);
    }
    if (!m_positions->empty())
        return;
    // The trail is used up, so the focus moves on from the tail effect.
    m_nodeManager->FocusNextNote(1.0f);
    for (const Ref<ParticleSystem>& burst : {m_nodeParticle1, m_nodeParticle2})
        if (burst) {
            burst->transform().setPosition(last);
            burst->object().setActive(true);
            burst->play();
        }
    SetActive(m_tailPartical, false);
    if (m_nodeGenerator)
        m_nodeGenerator->setEnabled(false);
    // The whole trail scores a single point, not one for each of its positions.
    if (Notes::NoteReporter* reporter = Notes::NoteReporter::current)
        reporter->ScorePlus(1);
    // Called last, when the effects and the score are already settled.
    if (onNodeClear)
        onNodeClear();
}

} // namespace Corvane::Velomir::NoviceGuide
