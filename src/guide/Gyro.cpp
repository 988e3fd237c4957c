/*
 * Steps through the gyro lesson with a counter. Show() resets it to -1 and NextStep() raises it to
 * 0; further calls lead through steps 1 to 6, and the one after hides the lesson and returns
 * false, which tells Guide to open the rules. Steps 0 and 2 show a tilting phone, steps 1 and 3
 * practise with one axis locked, 4 and 5 with both free, and 6 flies the long trail. A cleared
 * practice shows the retry button.
 */
#include "guide/Gyro.h"

#include "guide/GuideHost.h"
#include "guide/GuideLongNode.h"
#include "guide/GuideSingleNode.h"
#include "platform/anim/TweenSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"

namespace Corvane::Velomir::NoviceGuide {

using namespace Platform;

namespace {

void SetActive(const Ref<SceneObject>& o, bool active) {
    if (o)
        o->setActive(active);
}

} // namespace

void Gyro::awake() {
    Ref<Gyro> self = this;
    if (m_singleNode)
        m_singleNode->onNodeClear = [self] {
            if (self)
                self->ShowRetry();
        };
    if (m_longNode)
        m_longNode->onNodeClear = [self] {
            if (self)
                self->ShowRetry();
        };
}

void Gyro::onDestroy() {
    // The tilts loop without end, so they are killed here and not left running on the phone
    // object.
    m_rotateAnimX.kill();
    m_rotateAnimY.kill();
}

void Gyro::ShowRetry() {
    SetActive(m_retryBtn, true);
}

void Gyro::SetFlyer(SceneObject* flyer) {
    if (m_singleNode)
        m_singleNode->SetFlyer(flyer);
    if (m_longNode)
        m_longNode->SetFlyer(flyer);
}

void Gyro::SetNodeManager(Notes::H_NoteManager* manager) {
    if (m_singleNode)
        m_singleNode->SetNodeManager(manager);
    if (m_longNode)
        m_longNode->SetNodeManager(manager);
}

void Gyro::SetGyroscope(bool enabled) {
    if (auto* input = engine().subsystem<InputSystem>())
        input->gyro().setEnabled(enabled);
}

void Gyro::Show() {
    ResetUI();
    object().setActive(true);
    NextStep();
}

void Gyro::ResetUI() {
    for (const Ref<SceneObject>* o :
         {&m_arrowX, &m_arrowY, &m_promptX, &m_promptY, &m_promptSetting, &m_retryBtn})
        SetActive(*o, false);
    // Taken while the phone is in its resting pose; Hide() puts that pose back, so a later Show()
    // does not save a tilted one.
    if (m_mobile)
        m_mobileOriginRotation = m_mobile->transform().localRotation();
    m_currentStep = -1;
    if (!m_mobile || m_rotateAnimX.isActive())
        return;
    // The phone tilts one way and back, forever; the tweens are made once and wait paused.
    auto tilt = [this](const glm::vec3& euler) {
        Tween t = TweenSystem::of(engine())
                      .localRotate(m_mobile->transform(), euler, 1.0f)
                      .setEase(Ease::Linear)
                      .setLoops(-1, LoopType::Yoyo)
                      .setAutoKill(false);
        t.pause();
        return t;
    };
    m_rotateAnimX = tilt({0.0f, 30.0f, 90.0f});
    m_rotateAnimY = tilt({30.0f, 0.0f, 90.0f});
}

// Besides stopping the tilt, this restores the resting rotation, so the next illustration does not
// begin from a half-tilted phone. A tween that was never made is skipped.
void Gyro::PauseIllustration(Tween& tween) {
    if (!tween.isActive())
        return;
    tween.pause();
    if (m_mobile)
        m_mobile->transform().setLocalRotation(m_mobileOriginRotation);
}

bool Gyro::NextStep() {
    ++m_currentStep;
    SetActive(m_retryBtn, false);
    GuideHost* host = GuideHost::current;
    switch (m_currentStep) {
    // The gyroscope is off here because Guide::Show() switched it off; this step does not do it
    // itself.
    case 0:
        if (m_singleNode)
            m_singleNode->object().setActive(true);
        SetActive(m_arrowX, true);
        SetActive(m_promptX, true);
        SetActive(m_promptSetting, true);
        SetActive(m_mobile, true);
        m_rotateAnimX.restart();
        return true;
    case 1:
        SetActive(m_arrowX, false);
        SetActive(m_mobile, false);
        PauseIllustration(m_rotateAnimX);
        if (m_singleNode)
            m_singleNode->StartXPractice();
        // Locks y, leaving x free for the left and right notes; the lock holds until step 3
        // replaces it.
        if (host)
            host->LockAxis(false, true);
        SetGyroscope(true);
        return true;
    case 2:
        SetGyroscope(false);
        SetActive(m_promptX, false);
        SetActive(m_arrowY, true);
        SetActive(m_promptY, true);
        SetActive(m_mobile, true);
        m_rotateAnimY.restart();
        return true;
    case 3:
        if (host)
            host->LockAxis(true, false);
        SetGyroscope(true);
        SetActive(m_arrowY, false);
        SetActive(m_mobile, false);
        PauseIllustration(m_rotateAnimY);
        if (m_singleNode)
            m_singleNode->StartYPractice();
        return true;
    case 4:
        if (host)
            host->CancelAxisLock();
        SetActive(m_promptY, false);
        if (m_singleNode)
            m_singleNode->StartXYPractice();
        return true;
    case 5:
        if (m_singleNode)
            m_singleNode->StartDiagonalPractice();
        return true;
    case 6:
        // Clears the diagonal notes and their focus before the trail adds its own.
        HideSingleNodePractice();
        if (m_longNode) {
            m_longNode->object().setActive(true);
            m_longNode->StartPractice();
        }
        return true;
    default:
        Hide();
        return false;
    }
}

void Gyro::Retry() {
    SetActive(m_retryBtn, false);
    // NextStep() adds one again: at step 4 this goes to 3 and back to 4, which lays the same
    // practice anew. Guide's own counter is untouched, so retries do not count as steps.
    --m_currentStep;
    NextStep();
}

void Gyro::Hide() {
    HideSingleNodePractice();
    HideLongNodePractice();
    object().setActive(false);
    if (m_rotateAnimX.isPlaying())
        PauseIllustration(m_rotateAnimX);
    if (m_rotateAnimY.isPlaying())
        PauseIllustration(m_rotateAnimY);
}

void Gyro::HideSingleNodePractice() {
    if (!m_singleNode)
        return;
    m_singleNode->object().setActive(false);
    // Also returns the flyer to its local origin and cancels hit effects still waiting.
    m_singleNode->StopPractice();
}

void Gyro::HideLongNodePractice() {
    if (!m_longNode)
        return;
    m_longNode->object().setActive(false);
    m_longNode->StopPractice();
}

} // namespace Corvane::Velomir::NoviceGuide
