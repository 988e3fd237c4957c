#include "app/DemoPlayer.h"

#include "flow/GameManager.h"
#include "flow/SkipScene.h"
#include "flow/StartGame.h"
#include "guide/Guide.h"
#include "guide/Gyro.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "scoring/ScoreSystem.h"
#include "shop/H_FlightButton.h"
#include "shop/H_UIClick.h"
#include "shop/PromptWindow.h"

namespace Corvane::Velomir::App {

using namespace Platform;

namespace {
// The demo's finger: any id a real touch screen would not reuse at the same time.
constexpr int kFinger = 9;

bool Shown(const SceneObject* object) {
    return object && object->activeInHierarchy();
}

// The first active button below `root` whose object's name starts with `prefix`.
SceneObject* FindButton(SceneObject& root, std::string_view prefix) {
    if (!root.activeSelf())
        return nullptr;
    if (root.name().rfind(prefix, 0) == 0)
        if (auto* button = root.getComponent<Button>(); button && button->interactable())
            return &root;
    for (SceneObject* child : root.children())
        if (SceneObject* found = FindButton(*child, prefix))
            return found;
    return nullptr;
}
} // namespace

bool DemoPlayer::ScreenCentre(const SceneObject& object, glm::vec2& centre) {
    if (auto* rect = object.getComponent<RectTransform>()) {
        if (!rect->canvas())
            return false;
        auto corners = rect->worldCorners();
        centre = glm::vec2(corners[0] + corners[2]) * 0.5f;
        return glm::all(glm::greaterThan(glm::abs(glm::vec2(corners[2] - corners[0])), glm::vec2(1.0f)));
    }
    // A 3D control: where the main camera shows it.
    Camera* camera = Camera::main(object.engine());
    if (!camera)
        return false;
    glm::vec3 screen = camera->worldToScreenPoint(object.transform().position());
    centre = glm::vec2(screen);
    glm::vec4 view = camera->pixelRect();
    return screen.z > 0.0f && centre.x >= view.x && centre.y >= view.y && centre.x <= view.x + view.z &&
           centre.y <= view.y + view.w;
}

void DemoPlayer::Tap(glm::vec2 screen) {
    if (auto* input = engine().subsystem<InputSystem>()) {
        input->injectTouchDown(kFinger, screen);
        m_touchDown = true;
        m_touchAt = screen;
    }
}

void DemoPlayer::update() {
    auto* input = engine().subsystem<InputSystem>();
    if (!input)
        return;
    double now = engine().time().unscaledTime;
    // A tap is a touch that goes down in one frame and up in the next.
    if (m_touchDown) {
        input->injectTouchUp(kFinger, m_touchAt);
        m_touchDown = false;
        return;
    }
    if (m_secondTapAt >= 0.0 && now >= m_secondTapAt) {
        m_secondTapAt = -1.0;
        Tap(m_secondTap);
        return;
    }
    if (engine().activeSceneName() != m_scene) {
        m_scene = engine().activeSceneName();
        m_sceneSince = now;
    }
    if (now < m_nextAction || now - m_sceneSince < lookSeconds)
        return;
    // Where things are on screen, as the frame about to be drawn has them.
    if (auto* ui = engine().subsystem<UiSystem>())
        ui->layout();
    if (AnswerPrompt() || SkipIntroScene() || PressStart() || PressShopConfirm() || PressResultButton() ||
        PressGuideNext())
        return;
}

bool DemoPlayer::AnswerPrompt() {
    GameManager* gm = GameManager::instance;
    auto* window = gm ? dynamic_cast<PromptWindow*>(gm->m_promptWindow.get()) : nullptr;
    // Answered once it has opened; a press while it grows would not close it.
    if (!window || !window->isOpen() || window->isAnimating())
        return false;
    // The tutorial on offer is taken; anything else is declined when it can be.
    bool tutorialOffer = window->prompt() == Localization::translate("firstEnterPrompt");
    SceneObject* button = Shown(window->m_cancelBtn.get()) && !tutorialOffer ? window->m_cancelBtn.get()
                                                                             : window->m_confirmBtn.get();
    glm::vec2 at;
    if (!Shown(button) || !ScreenCentre(*button, at))
        return false;
    Log::info("Demo: answering the prompt \"" + window->prompt() + "\"");
    Tap(at);
    m_nextAction = engine().time().unscaledTime + 1.0;
    return true;
}

bool DemoPlayer::SkipIntroScene() {
    if (m_scene.rfind("piantou", 0) != 0)
        return false;
    auto* skip = engine().findObjectOfType<SkipScene>();
    glm::vec2 at;
    if (!skip || !skip->isActiveAndEnabled() || !ScreenCentre(skip->object(), at))
        return false;
    Tap(at);
    m_secondTap = at;
    m_secondTapAt = engine().time().unscaledTime + 0.2;
    m_nextAction = engine().time().unscaledTime + 1.0;
    return true;
}

bool DemoPlayer::PressStart() {
    if (m_scene != "Home")
        return false;
    auto* start = engine().findObjectOfType<StartGame>();
    if (!start)
        return false;
    for (SceneObject* button : {start->startEn.get(), start->startZh.get()}) {
        glm::vec2 at;
        // Tapped once it has popped in at its full size.
        if (Shown(button) && button->transform().lossyScale().x > 0.95f && ScreenCentre(*button, at)) {
            Log::info("Demo: pressing start");
            Tap(at);
            m_nextAction = engine().time().unscaledTime + 6.0;
            return true;
        }
    }
    return false;
}

bool DemoPlayer::BuyAPlane() {
    GameManager* gm = GameManager::instance;
    // The cheapest aeroplane not yet owned, when the crystals cover it.
    H_FlightButton* cheapest = nullptr;
    for (H_FlightButton* plane : engine().findObjectsOfType<H_FlightButton>())
        if (!plane->isUnlocked && plane->price <= gm->totalScore &&
            (!cheapest || plane->price < cheapest->price))
            cheapest = plane;
    if (!cheapest)
        return false;
    H_UIClick* turn = nullptr;
    for (H_UIClick* control : engine().findObjectsOfType<H_UIClick>())
        if (control->m_buttonType == ButtonType::MoveToShelf && control->object().name() == "ToShelf")
            turn = control;
    glm::vec2 at;
    double now = engine().time().unscaledTime;
    if (!gm->cameraTowardShelf) {
        if (!turn || !ScreenCentre(turn->object(), at))
            return false;
        Log::info("Demo: turning to the shelf");
        Tap(at);
        m_nextAction = now + 1.5;
        return true;
    }
    if (!ScreenCentre(cheapest->object(), at))
        return false;
    Log::info("Demo: buying aeroplane " + std::to_string(cheapest->flightIndex));
    Tap(at);
    // Bought and chosen, the camera turns back to the room by itself.
    m_nextAction = now + 3.0;
    return true;
}

bool DemoPlayer::PressShopConfirm() {
    GameManager* gm = GameManager::instance;
    // Not while the shop is being left (for the tutorial the prompt started, for instance).
    if ((m_scene != "Shop" && m_scene != "Shop_rian") || !gm || gm->state != GameManager::GameState::InShop)
        return false;
    if (BuyAPlane())
        return true;
    if (gm->cameraTowardShelf)
        return false; // waiting for the camera to come back to the room
    for (H_UIClick* control : engine().findObjectsOfType<H_UIClick>()) {
        glm::vec2 at;
        if (control->m_buttonType != ButtonType::Confirm || !control->canChoose ||
            !ScreenCentre(control->object(), at))
            continue;
        Log::info("Demo: confirming the open level");
        Tap(at);
        m_nextAction = engine().time().unscaledTime + 5.0;
        return true;
    }
    return false;
}

bool DemoPlayer::PressResultButton() {
    GameManager* gm = GameManager::instance;
    auto* score = gm ? gm->m_scoreSystem.get() : nullptr;
    if (!score || !score->LastResult() || !Shown(&score->object())) {
        m_resultSince = -1.0;
        return false;
    }
    double now = engine().time().unscaledTime;
    if (m_resultSince < 0.0)
        m_resultSince = now;
    // Let the figures count up and the grade land first.
    if (now - m_resultSince < 6.0)
        return false;
    SceneObject* button = FindButton(score->object(), "Next");
    if (!button)
        button = FindButton(score->object(), "Retry");
    glm::vec2 at;
    if (!button || !ScreenCentre(*button, at))
        return false;
    Log::info("Demo: pressing " + button->name() + " on the result");
    Tap(at);
    m_nextAction = now + 3.0;
    return true;
}

bool DemoPlayer::PressGuideNext() {
    GameManager* gm = GameManager::instance;
    NoviceGuide::Guide* guide = gm ? gm->m_guide.get() : nullptr;
    if (!guide || !Shown(&guide->object()) || !guide->m_nextBtn || !Shown(&guide->m_nextBtn->object()))
        return false;
    double now = engine().time().unscaledTime;
    if (guide->m_currentStep != m_guideStep) {
        m_guideStep = guide->m_currentStep;
        m_guideStepSince = now;
    }
    // A practice is flown until it is cleared (its retry shows), or given up after a while; the
    // phone's demonstrations and the rules are read for a moment.
    const NoviceGuide::Gyro* gyro = guide->m_gyroGuide.get();
    bool practising =
        gyro && !guide->m_gyroGuideComplete && (gyro->m_currentStep == 1 || gyro->m_currentStep >= 3);
    bool cleared = gyro && gyro->m_retryBtn && Shown(gyro->m_retryBtn.get());
    double waited = now - m_guideStepSince;
    if (practising && !cleared && waited < 12.0)
        return false;
    if (!practising && waited < 2.0)
        return false;
    glm::vec2 at;
    if (!ScreenCentre(guide->m_nextBtn->object(), at))
        return false;
    Log::info("Demo: pressing next in the tutorial (step " + std::to_string(guide->m_currentStep) + ")");
    Tap(at);
    m_nextAction = now + 0.5;
    return true;
}

} // namespace Corvane::Velomir::App
