/*
 * Lays out a practice's notes and checks the player against one of them at a time.
 * m_nodeCountToHit is both the count left and, less one, the index of the note to hit, so the last
 * listed position comes first. Lay() clears the previous practice, places the notes and queues
 * their focus; update() counts hits down, moves the focus on and calls onNodeClear at zero. Each
 * hit also starts a task that hides the note after a delay.
 */
#include "guide/GuideSingleNode.h"

#include "guide/GuideHost.h"
#include "notes/H_NoteManager.h"
#include "notes/NoteReporter.h"
#include "platform/render/ParticleSystem.h"

namespace Corvane::Velomir::NoviceGuide {

using namespace Platform;

void GuideSingleNode::SetNodeManager(Notes::H_NoteManager* manager) {
    m_nodeManager = manager;
}

void GuideSingleNode::SetFlyer(SceneObject* flyer) {
    m_flyer = flyer;
}

void GuideSingleNode::Lay(const std::vector<glm::vec2>& positions) {
    // Must come first: a hide task left from a hit in the last few seconds would otherwise switch
    // off a note laid again here.
    StopPractice();
    for (std::size_t i = 0; i < positions.size() && i < m_nodes.size(); ++i) {
        if (!m_nodes[i])
            continue;
        m_nodes[i]->transform().setLocalPosition({positions[i], 0.0f});
        m_nodes[i]->setActive(true);
        if (i < m_nodeMeshes.size() && m_nodeMeshes[i])
            m_nodeMeshes[i]->setActive(true);
    }
    // Two positions for four nodes give 2; extra positions without a node are not counted.
    m_nodeCountToHit = static_cast<int>(std::min(positions.size(), m_nodes.size()));
    AddFocusNode();
}

void GuideSingleNode::StartXPractice() {
    Lay({m_leftNodePos, m_rightNodePos});
}

void GuideSingleNode::StartYPractice() {
    Lay({m_topNodePos, m_bottomNodePos});
}

// Hit order is the reverse of the list: bottom, right, top, left.
void GuideSingleNode::StartXYPractice() {
    Lay({m_leftNodePos, m_topNodePos, m_rightNodePos, m_bottomNodePos});
}

void GuideSingleNode::StartDiagonalPractice() {
    Lay({m_leftTopPos, m_rightBottomPos, m_leftBottomPos, m_rightTopPos});
}

void GuideSingleNode::StopPractice() {
    for (TaskHandle& effect : m_effects)
        stopTask(effect);
    m_effects.clear();
    if (m_nodeManager)
        m_nodeManager->ClearFocusNode();
    m_nodeCountToHit = 0;
    showAllNodes(false);
    if (m_flyer)
        m_flyer->transform().setLocalPosition(glm::vec3(0.0f));
}

void GuideSingleNode::showAllNodes(bool show) {
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i])
            m_nodes[i]->setActive(show);
        // Meshes come back on even when hiding, because a cancelled HitEffect() never reaches the
        // line that restores them.
        if (i < m_nodeMeshes.size() && m_nodeMeshes[i])
            m_nodeMeshes[i]->setActive(true);
        if (i < m_boomEffects.size() && m_boomEffects[i] && m_boomEffects[i]->isPlaying())
            m_boomEffects[i]->stop();
    }
}

void GuideSingleNode::AddFocusNode() {
    if (!m_nodeManager)
        return;
    // Queued from the highest index down, the order in which update() accepts hits, so
    // FocusNextNote() keeps pace with the note to hit.
    for (int i = m_nodeCountToHit - 1; i >= 0; --i)
        if (i < static_cast<int>(m_nodes.size()) && m_nodes[i])
            m_nodeManager->AddFocusNote(m_nodes[i].get(), 1.0f);
}

void GuideSingleNode::update() {
    if (m_nodeCountToHit <= 0 || !m_nodeManager || !m_flyer)
        return;
    int i = m_nodeCountToHit - 1;
    if (i >= static_cast<int>(m_nodes.size()) || !m_nodes[i])
        return;
    const Transform& player = m_flyer->transform();
    if (!Notes::H_NoteManager::IsHit(m_nodes[i]->transform().position(), player.position(), player.forward(),
                                     m_maxDist))
        return;
    if (Notes::NoteReporter* reporter = Notes::NoteReporter::current)
        reporter->ScorePlus(1);
    --m_nodeCountToHit;
    if (GuideHost* host = GuideHost::current)
        host->PlayGuideNodeSound(m_nodeCountToHit);
    m_effects.push_back(startTask(HitEffect(i)));
    m_nodeManager->FocusNextNote(1.0f);
    if (m_nodeCountToHit == 0 && onNodeClear)
        onNodeClear();
}

Task GuideSingleNode::HitEffect(int index) {
    SceneObject* mesh = index < static_cast<int>(m_nodeMeshes.size()) ? m_nodeMeshes[index].get() : nullptr;
    if (mesh)
        mesh->setActive(false);
    if (index < static_cast<int>(m_boomEffects.size()) && m_boomEffects[index])
        m_boomEffects[index]->play();
    co_await Wait::seconds(m_dispearTime);
    // The refs are tested again after the wait, since the objects may have gone meanwhile.
    if (m_nodes[index])
        m_nodes[index]->setActive(false);
    if (index < static_cast<int>(m_nodeMeshes.size()) && m_nodeMeshes[index])
        m_nodeMeshes[index]->setActive(true);
}

} // namespace Corvane::Velomir::NoviceGuide
