/*
 * Steps the player through the panels on successive NextStep calls, hiding the current panel
 * before showing the next. Show resets everything and makes the first call itself, so a caller's
 * own first NextStep leaves the opening panel. The arrow tween and the host's invincibility span
 * that opening panel: both begin with it and end on the step that replaces it.
 */
#include "guide/Rule.h"

#include "guide/GuideHost.h"
#include "platform/anim/TweenSystem.h"

namespace Corvane::Velomir::NoviceGuide {

using namespace Platform;

namespace {

void SetActive(const Ref<SceneObject>& o, bool active) {
    if (o)
        o->setActive(active);
}

} // namespace

void Rule::awake() {
    // Taken before a tween has moved the arrow, since this is both the base of its swing and the
    // place it is put back to.
    if (m_arrow)
        m_originArrowPos = m_arrow->transform().localPosition();
}

void Rule::onDestroy() {
    m_arrowAnim.kill();
}

void Rule::ResetUI() {
    for (const Ref<SceneObject>* o : {&m_arrow, &m_promptInvincible, &m_promptNodeKind, &m_promptNodeSingle,
                                      &m_promptNodeLong, &m_hitMissSingle, &m_hitMissLong})
        SetActive(*o, false);
    m_currentStep = -1;
}

void Rule::Show() {
    ResetUI();
    object().setActive(true);
    NextStep();
}

void Rule::Hide() {
    object().setActive(false);
}

void Rule::StartArrow() {
    if (!m_arrow)
        return;
    // The old tween must go first: its onKill callback hides the arrow and resets its position,
    // which would undo the new start. With an origin x of 100 the arrow then swings between 100
    // and 60, half a second each way.
    m_arrowAnim.kill();
    Ref<SceneObject> arrow = m_arrow;
    const glm::vec3 origin = m_originArrowPos;
    m_arrowAnim =
        TweenSystem::of(engine())
            .tweenFloat(
                m_arrow->lifeline(), [arrow] { return arrow ? arrow->transform().localPosition().x : 0.0f; },
                [arrow](float x) {
                    if (!arrow)
                        return;
                    glm::vec3 p = arrow->transform().localPosition();
                    arrow->transform().setLocalPosition({x, p.y, p.z});
                },
                origin.x - 40.0f, 0.5f)
            .setLoops(-1, LoopType::Yoyo)
            .onStart([arrow] {
                if (arrow)
                    arrow->setActive(true);
            })
            .onKill([arrow, origin] {
                if (!arrow)
                    return;
                arrow->setActive(false);
                arrow->transform().setLocalPosition(origin);
            });
    // Shown from the first frame of the tween.
    m_arrow->setActive(true);
}

void Rule::StopArrow() {
    m_arrowAnim.kill();
}

bool Rule::NextStep() {
    GuideHost* host = GuideHost::current;
    // The switch sees the step before the increment: -1 on the call from Show, and 3 on the fourth
    // further call, which hides the lesson and returns false.
    int step = m_currentStep++;
    switch (step) {
    case -1:
        SetActive(m_promptInvincible, true);
        if (host)
            host->SetInvincible(true, k_readingInvincibility);
        StartArrow();
        return true;
    case 0:
        StopArrow();
        if (host)
            host->SetInvincible(false, 0.0f);
        SetActive(m_promptInvincible, false);
        SetActive(m_promptNodeKind, true);
        return true;
    case 1:
        SetActive(m_promptNodeKind, false);
        SetActive(m_promptNodeSingle, true);
        SetActive(m_hitMissSingle, true);
        return true;
    case 2:
        SetActive(m_promptNodeSingle, false);
        SetActive(m_hitMissSingle, false);
        SetActive(m_promptNodeLong, true);
        SetActive(m_hitMissLong, true);
        return true;
    default:
        Hide();
        return false;
    }
}

} // namespace Corvane::Velomir::NoviceGuide
