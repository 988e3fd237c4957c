/*
 * Runs two lessons one after the other behind a single next button. Show resets the step and opens
 * the gyro lesson; each press goes to the current lesson until it reports that it has no further
 * step, and then the rules lesson takes over or the guide ends. Finishing and leaving both report
 * the step and then go through Hide, which undoes what Show set up.
 */
#include "guide/Guide.h"

#include "guide/GuideHost.h"
#include "guide/Gyro.h"
#include "guide/Rule.h"
#include "notes/H_NoteManager.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsManager.h"

namespace Corvane::Velomir::NoviceGuide {

using namespace Platform;

void Guide::awake() {
    // The buttons hold these callbacks, so they capture a reference that can be tested after the
    // guide is gone.
    Ref<Guide> self = this;
    if (m_nextBtn)
        m_nextBtn->onClick.addListener([self] {
            if (self)
                self->NextStep();
        });
    if (m_exitBtn)
        m_exitBtn->onClick.addListener([self] {
            if (self)
                self->Exit();
        });
    if (m_gyroGuide)
        m_gyroGuide->SetFlyer(m_flyer.get());
}

void Guide::SetGyroscope(bool enabled) {
    if (auto* input = engine().subsystem<InputSystem>())
        input->gyro().setEnabled(enabled);
}

void Guide::SetNodeManager(Notes::H_NoteManager* noteManager) {
    m_noteManager = noteManager;
    if (m_gyroGuide)
        m_gyroGuide->SetNodeManager(noteManager);
}

void Guide::Show() {
    m_currentStep = 1;
    if (m_stage)
        m_stage->transform().setPosition(m_stagePosition);
    SetGyroscope(false);
    object().setActive(true);
    if (m_nextBtn)
        m_nextBtn->object().setActive(true);
    if (m_gyroGuide)
        m_gyroGuide->Show();
}

void Guide::NextStep() {
    // A lesson's NextStep returns false when it is used up. That same press opens the rules, or,
    // in the rules lesson, reports completion and hides the guide. A lesson that is not set counts
    // as used up.
    if (m_gyroGuideComplete) {
        if (!m_ruleGuide || !m_ruleGuide->NextStep()) {
            AnalyticsManager::Instance().PostProgressEvent(ProgressEventType::Complete,
                                                           AnalyticsEvents::Step(m_currentStep));
            Hide();
        }
    } else if (!m_gyroGuide || !m_gyroGuide->NextStep()) {
        m_gyroGuideComplete = true;
        if (m_ruleGuide)
            m_ruleGuide->Show();
    }
    ++m_currentStep;
}

void Guide::Exit() {
    AnalyticsManager::Instance().PostProgressEvent(ProgressEventType::Fail,
                                                   AnalyticsEvents::Step(m_currentStep));
    Hide();
}

void Guide::Hide() {
    if (m_gyroGuide)
        m_gyroGuide->Hide();
    if (m_ruleGuide)
        m_ruleGuide->Hide();
    if (m_nextBtn)
        m_nextBtn->object().setActive(false);
    object().setActive(false);
    // Makes the next Show begin with the gyro lesson again.
    m_gyroGuideComplete = false;
    SetGyroscope(true);
    GuideHost* host = GuideHost::current;
    if (host)
        host->CancelAxisLock();
    // The lessons and the axis locks are released before the host is asked to leave for the shop.
    SetNodeManager(nullptr);
    if (host)
        host->BackToShop();
}

} // namespace Corvane::Velomir::NoviceGuide
