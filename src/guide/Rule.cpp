/*
 * Steps through the rules panels, swapping one for the next at each NextStep, while an arrow
 * swings beside the first. Show clears everything and opens the first panel; the call after the
 * fourth panel hides the lesson and returns false. The first panel also raises an invincibility
 * through the guide host, and m_shielding remembers it so that whichever comes first, the next
 * step or Hide, takes it down. The arrow's tween restores the arrow's place when killed, so
 * stopping it is just a kill.
 */
#include "guide/Rule.h"

#include "guide/GuideHost.h"
#include "platform/anim/TweenSystem.h"
#include "platform/ui/RectTransform.h"

namespace Corvane::Velomir::NoviceGuide {

using namespace Platform;

namespace {

void SetActive(const Ref<SceneObject>& o, bool active) {
    if (o)
        o->setActive(active);
}

// The arrow's place as authored. A laid-out arrow's local position is the layout's to write (and
// is not written before the interface's first layout), so its anchored position is the one kept.
glm::vec3 ArrowPosition(const SceneObject& arrow) {
    // For a laid-out arrow only z is used from here; x and y come from the anchored position.
    glm::vec3 p = arrow.transform().localPosition();
    if (const auto* rect = arrow.getComponent<RectTransform>())
        return {rect->anchoredPosition, p.z};
    return p;
}

void SetArrowPosition(SceneObject& arrow, const glm::vec3& p) {
    // Must write the same position that ArrowPosition reads, or the tween would read back a value
    // it had not set. The z of a laid-out arrow is left alone.
    if (auto* rect = arrow.getComponent<RectTransform>())
        rect->anchoredPosition = glm::vec2(p);
    else
        arrow.transform().setLocalPosition(p);
}

} // namespace

void Rule::awake() {
    // Read before a tween has moved the arrow, as every swing starts from this place and returns
    // to it.
    if (m_arrow)
        m_originArrowPos = ArrowPosition(*m_arrow);
}

void Rule::onDestroy() {
    // The swing loops without end, so it has to be killed with the lesson.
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
    // Left while the first panel reads: the arrow stops and the reading's shield goes.
    StopArrow();
    // Only a shield raised by this lesson is lowered, so leaving from a later panel does not
    // cancel invincibility set elsewhere.
    if (m_shielding)
        if (GuideHost* host = GuideHost::current)
            host->SetInvincible(false, 0.0f);
    m_shielding = false;
    object().setActive(false);
}

void Rule::StartArrow() {
    if (!m_arrow)
        return;
    // The old swing goes first because its kill callback hides the arrow and moves it back; run
    // later, it would undo the new start.
    m_arrowAnim.kill();
    Ref<SceneObject> arrow = m_arrow;
    const glm::vec3 origin = m_originArrowPos;
    m_arrowAnim = TweenSystem::of(engine())
                      .tweenFloat(
                          m_arrow->lifeline(), [arrow] { return arrow ? ArrowPosition(*arrow).x : 0.0f; },
                          [arrow](float x) {
                              if (!arrow)
                                  return;
                              // Only x is animated; y and z are read afresh each time. With an
                              // origin x of 100 the arrow swings between 100 and 60.
                              glm::vec3 p = ArrowPosition(*arrow);
                              SetArrowPosition(*arrow, {x, p.y, p.z});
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
                          SetArrowPosition(*arrow, origin);
                      });
    // Shown from the first frame of the tween.
    m_arrow->setActive(true);
}

void Rule::StopArrow() {
    m_arrowAnim.kill();
}

bool Rule::NextStep() {
    GuideHost* host = GuideHost::current;
    // The switch uses the value from before the increment: Show leaves -1, the first call runs
    // case -1 and stores 0. Each case therefore closes the panel opened by the call before it.
    int step = m_currentStep++;
    switch (step) {
    case -1:
        SetActive(m_promptInvincible, true);
        if (host)
            host->SetInvincible(true, k_readingInvincibility);
        m_shielding = true;
        StartArrow();
        return true;
    case 0:
        StopArrow();
        if (host)
            host->SetInvincible(false, 0.0f);
        // Cleared along with the shield, so a later Hide does not lower it a second time.
        m_shielding = false;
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
