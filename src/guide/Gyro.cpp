/*
 * Runs the tilt lesson on a step counter: Show resets it to -1, and each NextStep raises it, then
 * sets up that step's panels, axis lock, gyroscope and practice. Steps 0 and 2 demonstrate with
 * the tilting illustration; steps 1 and 3 to 6 hand over to the single-note or long-note node. A
 * node reports a cleared practice through its callback, which brings up the retry button, and
 * Retry enters the same step again. Meanwhile update follows the steering input and rewords the
 * instructions when it changes.
 */
#include "guide/Gyro.h"

#include "control/ControlManager.h"
#include "guide/GuideHost.h"
#include "guide/GuideLongNode.h"
#include "guide/GuideSingleNode.h"
#include "platform/anim/TweenSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/LocalizedText.h"

namespace Corvane::Velomir::NoviceGuide {

using namespace Platform;

namespace {

void SetActive(const Ref<SceneObject>& o, bool active) {
    if (o)
        o->setActive(active);
}

} // namespace

void Gyro::awake() {
    // The terms are saved before a suffix is added, and SetDevice builds from them each time: a
    // term T goes from TKeys to TPad, not to TKeysPad. m_promptSetting is not in the list, so
    // SetDevice leaves its text alone.
    for (const Ref<SceneObject>* prompt :
         {&m_promptX, &m_promptY, &m_promptXY, &m_promptDiagonal, &m_promptLong})
        if (*prompt)
            if (auto* text = (*prompt)->getComponentInChildren<LocalizedText>(true))
                m_instructions.push_back({text, text->term()});
    // The callbacks capture this reference and test it before use, so a clear reported once it is
    // empty does nothing.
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
    // The tweens loop without end and have auto-kill off, so they last until they are killed here.
    m_rotateAnimX.kill();
    m_rotateAnimY.kill();
}

void Gyro::ShowRetry() {
    SetActive(m_retryBtn, true);
}

void Gyro::SetFlyer(SceneObject* flyer) {
    // A null flyer clears the control manager too, and Show and update then read the mode as not
    // being stick mode.
    m_control = flyer ? flyer->getComponentInParent<InputController::ControlManager>() : nullptr;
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
    // The device is named before the first step appears, so its instruction is already worded for
    // a likely input.
    if (auto* input = engine().subsystem<InputSystem>())
        SetDevice(FirstSteeringDevice(*input, m_control && m_control->GetControlMode() ==
                                                               InputController::ControlMode::Joystick));
    NextStep();
}

void Gyro::update() {
    auto* input = engine().subsystem<InputSystem>();
    if (!input)
        return;
    const bool stickMode = m_control && m_control->GetControlMode() == InputController::ControlMode::Joystick;
    // The texts and picture are touched only when the device changes, not on each tick.
    if (SteeringDevice device = SteeringDeviceInUse(*input, m_device, stickMode); device != m_device)
        SetDevice(device);
    // The aeroplane holds still while the illustration demonstrates, whoever switched the
    // gyroscope on since (the flight interface shows its controls after the lesson has started,
    // and again on leaving the pause menu). Ticks come before the steering task in a frame.
    if ((m_currentStep == 0 || m_currentStep == 2) && input->gyro().enabled())
        SetGyroscope(false);
}

void Gyro::SetDevice(SteeringDevice device) {
    m_device = device;
    for (Instruction& instruction : m_instructions)
        if (instruction.text)
            instruction.text->setTerm(instruction.term + TermSuffix(device));
    if (!m_mobile)
        return;
    // Exactly the children bearing this name stay visible; if none does, the illustration shows no
    // picture.
    const std::string shown = PictureName(device);
    for (SceneObject* picture : m_mobile->children())
        picture->setActive(picture->name() == shown);
}

void Gyro::HidePanels() {
    for (const Ref<SceneObject>* o :
         {&m_arrowX, &m_arrowY, &m_mobile, &m_promptX, &m_promptY, &m_promptSetting, &m_promptXY,
          &m_promptDiagonal, &m_promptLong, &m_retryBtn})
        SetActive(*o, false);
}

void Gyro::ResetUI() {
    HidePanels();
    // Taken as the rest pose that PauseIllustration puts back, so the phone must not be in
    // mid-tilt when this runs.
    if (m_mobile)
        m_mobileOriginRotation = m_mobile->transform().localRotation();
    m_currentStep = -1;
    // ResetUI runs at each Show, and without this check every Show would add two more endless
    // tweens. The X tween answers for both, as they are made together.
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

// Pausing alone would leave the phone at whatever angle it had reached, so its rest pose is
// restored as well. A tween that was never made is ignored.
void Gyro::PauseIllustration(Tween& tween) {
    if (!tween.isActive())
        return;
    tween.pause();
    if (m_mobile)
        m_mobile->transform().setLocalRotation(m_mobileOriginRotation);
}

bool Gyro::NextStep() {
    // Raised before the switch, so the cases name the step being entered: from -1 the first call
    // runs case 0.
    ++m_currentStep;
    SetActive(m_retryBtn, false);
    GuideHost* host = GuideHost::current;
    switch (m_currentStep) {
    case 0:
        if (m_singleNode)
            m_singleNode->object().setActive(true);
        SetActive(m_arrowX, true);
        SetActive(m_promptX, true);
        // No later step hides this prompt; it stays up until HidePanels runs.
        SetActive(m_promptSetting, true);
        SetActive(m_mobile, true);
        // The gyroscope is not switched off in this case: the check in update does that on its
        // next tick.
        m_rotateAnimX.restart();
        return true;
    case 1:
        SetActive(m_arrowX, false);
        SetActive(m_mobile, false);
        PauseIllustration(m_rotateAnimX);
        if (m_singleNode)
            m_singleNode->StartXPractice();
        // The sideways practice leaves the horizontal axis free and locks the vertical one; step 3
        // swaps the two and step 4 frees both.
        if (host)
            host->LockAxis(false, true);
        SetGyroscope(true);
        return true;
    case 2:
        // Off for the second demonstration, since step 1 switched it on for the practice.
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
        SetActive(m_promptXY, true);
        if (m_singleNode)
            m_singleNode->StartXYPractice();
        return true;
    case 5:
        SetActive(m_promptXY, false);
        SetActive(m_promptDiagonal, true);
        if (m_singleNode)
            m_singleNode->StartDiagonalPractice();
        return true;
    case 6:
        SetActive(m_promptDiagonal, false);
        SetActive(m_promptLong, true);
        // Both nodes would otherwise be practising at once, as the single-note node has been
        // active since step 0.
        HideSingleNodePractice();
        if (m_longNode) {
            m_longNode->object().setActive(true);
            m_longNode->StartPractice();
        }
        return true;
    default:
        // Reached from step 7 on. The counter is left as it is, and the next Show sets it back to
        // -1.
        Hide();
        return false;
    }
}

void Gyro::Retry() {
    SetActive(m_retryBtn, false);
    // NextStep raises the counter again, so a retry in step 3 goes 3, 2, 3 and runs case 3 once
    // more, with its lock and practice.
    --m_currentStep;
    NextStep();
}

void Gyro::Hide() {
    HideSingleNodePractice();
    HideLongNodePractice();
    object().setActive(false);
    // Putting the rotation back matters for the next Show, whose ResetUI reads the phone's present
    // rotation as the rest pose.
    if (m_rotateAnimX.isPlaying())
        PauseIllustration(m_rotateAnimX);
    if (m_rotateAnimY.isPlaying())
        PauseIllustration(m_rotateAnimY);
    // The phone hangs in front of the camera, outside the lesson's own objects: hidden here, or it
    // would stay in every later flight.
    HidePanels();
}

void Gyro::HideSingleNodePractice() {
    if (!m_singleNode)
        return;
    m_singleNode->object().setActive(false);
    m_singleNode->StopPractice();
}

void Gyro::HideLongNodePractice() {
    if (!m_longNode)
        return;
    m_longNode->object().setActive(false);
    m_longNode->StopPractice();
}

} // namespace Corvane::Velomir::NoviceGuide
