#include "control/Joystick.h"

#include <cmath>

#include "control/CustomGraphic.h"
#include "control/TouchInputModule.h"
#include "control/VectorMath.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace Corvane::Velomir::InputController {

namespace {
// Below this squared length a springing stick snaps to the centre.
constexpr float kSpringRestSqr = 0.0001f;

// From the stick parent's space down into t's own space, outermost transform first.
glm::vec3 IntoLocal(const Platform::Transform& t, const Platform::Transform* top, glm::vec3 point) {
    // The parents are undone first, so the point is already in the space of t's parent when t's
    // own inverse is applied. The walk stops below top because the point starts out in top's
    // space.
    if (const Platform::Transform* parent = t.parent(); parent && parent != top)
        point = IntoLocal(*parent, top, point);
    return glm::vec3(glm::inverse(t.localMatrix()) * glm::vec4(point, 1.0f));
}
} // namespace

glm::vec2 Joystick::RectSize(const Platform::RectTransform& rect) {
    // A rectangle anchored at one point has exactly its size delta, even before the first layout.
    if (rect.anchorMin == rect.anchorMax)
        return rect.sizeDelta;
    return rect.size();
}

glm::vec2 Joystick::ScreenSize(Platform::Engine& engine) {
    if (auto* input = engine.subsystem<Platform::InputSystem>())
        return glm::vec2(input->screenSize());
    return glm::vec2(Platform::Camera::defaultScreenSize);
}

Platform::RectTransform* Joystick::Root() {
    if (!mRoot)
        mRoot = object().getComponent<Platform::RectTransform>();
    return mRoot.get();
}

glm::vec2 Joystick::JoystickAxis() const {
    // The dead zone cuts but does not rescale, so the output jumps from zero once the length
    // passes it. The curve is a gain on the deflection, not a replacement for its length: with the
    // default linear curve, (0.5, 0) gives 0.5 x 0.5 = 0.25.
    const glm::vec2 o = VectorMath::Magnitude(mAxis) > mDeadZone ? mAxis : glm::vec2(0.0f);
    return o * mOutputCurve.Evaluate(VectorMath::Magnitude(o));
}

void Joystick::SetAxis(glm::vec2 value) {
    mAxis = VectorMath::ClampMagnitude(value, 1.0f);
    const glm::vec2 output = JoystickAxis();
    if (!mDontCallEvent)
        OnValueChange.invoke(output);
    UpdateGraphic();
}

void Joystick::UpdateGraphic() {
    if (CustomGraphic* graphic = m_customGraphic.get()) {
        // The drawing gets the raw deflection, so it follows the finger even while the dead zone
        // holds the output at zero.
        graphic->SetAxis(mAxis);
        return;
    }
    Platform::RectTransform* knob = mJoystickGraphic.get();
    Platform::RectTransform* root = Root();
    if (!knob || !root)
        return;
    const glm::vec2 size = RectSize(*root);
    // The longer side sets the travel on both axes, so the knob's path stays a circle on an oblong
    // root. For a 200 x 100 root, full deflection is 100 units in either direction.
    const glm::vec2 p = mAxis * std::max(size.x, size.y) * 0.5f;
    knob->transform().setLocalPosition(glm::vec3(p, 0.0f));
}

void Joystick::start() {
    ComputeHomePosition();
}

void Joystick::ComputeHomePosition() {
    Platform::RectTransform* root = Root();
    const int s = static_cast<int>(RectSize(*root).x);
    const glm::vec2 screen = ScreenSize(engine());
    // Mirroring flips x alone. On a 1920 x 1080 screen with s = 200 the home is (-760, -340), or
    // (760, -340) when mirrored.
    const bool mirrored =
        m_stickControlMode == StickMode::Double && m_doubleModeStickPos == DoubleModePos::Right;
    const float sign = mirrored ? -1.0f : 1.0f;
    // The centre sits s pixels in from the bottom-left corner (bottom-right when mirrored).
    mOrigin =
        glm::vec2(sign * (static_cast<float>(s) - screen.x * 0.5f), static_cast<float>(s) - screen.y * 0.5f);
    MoveToOrigin();
    m_controlDivide = screen.x * 0.5f;

    Platform::RectTransform* knob = mJoystickGraphic.get();
    // The drawing is looked up here, from start(); a knob set afterwards is not searched for one.
    m_customGraphic = knob ? knob->object().getComponent<CustomGraphic>() : nullptr;
    if (CustomGraphic* graphic = m_customGraphic.get()) {
        graphic->SetMaxOffset(RectSize(*root).x * 0.5f);
    } else if (knob) {
        // The plain knob gets about 60% of the stick's width: s = 200 gives 200 - 80 = 120.
        const int side = s - static_cast<int>(static_cast<float>(s) * 0.4f);
        knob->setSize(glm::vec2(static_cast<float>(side)));
    }
}

void Joystick::onEnable() {
    mIsDragging = false;
    // Until ComputeHomePosition() has run, mOrigin is (0, 0), so this puts the stick at the
    // parent's centre.
    MoveToOrigin();
    if (CustomGraphic* graphic = m_customGraphic.get())
        graphic->ResetGraphic();
}

void Joystick::MoveToOrigin() {
    PlaceAt(mOrigin);
}

void Joystick::PlaceAt(glm::vec2 local) {
    // A rectangle's first layout places it from its anchored position and would undo a move made
    // before it; bringing the layout up to date first makes this move the one that counts.
    if (auto* ui = engine().subsystem<Platform::UiSystem>())
        ui->layout();
    transform().setLocalPosition(glm::vec3(local, 0.0f));
}

glm::vec2 Joystick::ScreenToLocal(Platform::RectTransform& rect, glm::vec2 screen) const {
    // The parent is a full-screen rectangle centred on the screen, so its own space is screen
    // pixels from the centre; from there the rectangle's own transforms lead into its space.
    const glm::vec3 inParent(screen - ScreenSize(engine()) * 0.5f, 0.0f);
    return glm::vec2(IntoLocal(rect.transform(), transform().parent(), inParent));
}

void Joystick::MoveTo(glm::vec2 screen) {
    PlaceAt(screen - ScreenSize(engine()) * 0.5f);
}

void Joystick::onBeginDrag(Platform::PointerEventData& event) {
    if (!isActiveAndEnabled())
        return;
    if (Platform::EventSystem* events = TouchInputModule::instance())
        events->setSelected(&object());
    auto* own = object().getComponent<Platform::RectTransform>();
    Platform::RectTransform* root = Root();
    const glm::vec2 local = own ? ScreenToLocal(*own, event.position) : glm::vec2(0.0f);
    const glm::vec2 size = RectSize(*root);
    // Half the rectangle's size counts as deflection 1: on a stick 200 wide, a finger 50 to the
    // right of the centre gives x = 0.5. Larger values are cut back by SetAxis().
    SetAxis(glm::vec2(local.x / (size.x / 2.0f), local.y / (size.y / 2.0f)));
    mIsDragging = true;
    // Set after SetAxis(), which would otherwise stay silent. From here to lateUpdate() a further
    // drag in the same frame still stores and draws its deflection but raises no event.
    mDontCallEvent = true;
}

void Joystick::onDrag(Platform::PointerEventData& event) {
    Platform::RectTransform* root = Root();
    const glm::vec2 local = ScreenToLocal(*root, event.position);
    const glm::vec2 size = RectSize(*root);
    SetAxis(glm::vec2(local.x / (size.x / 2.0f), local.y / (size.y / 2.0f)));
    mDontCallEvent = true;
}

void Joystick::onEndDrag(Platform::PointerEventData&) {
    // The stick goes home at once, but the deflection is kept; with the drag flag down,
    // lateUpdate() springs it back to zero.
    MoveToOrigin();
    mIsDragging = false;
    if (CustomGraphic* graphic = m_customGraphic.get())
        graphic->OnEndTouch();
}

bool Joystick::IsValidTouch(glm::vec2 position) const {
    if (m_safeArea == glm::vec2(0.0f))
        return true;
    return position.x < m_safeArea.x && position.y < m_safeArea.y;
}

bool Joystick::InOwnHalf(glm::vec2 position) const {
    if (m_doubleModeStickPos == DoubleModePos::Left)
        return position.x < m_controlDivide;
    // The dividing pixel itself belongs to the right half, so no position is claimed by both
    // halves.
    return position.x >= m_controlDivide;
}

void Joystick::update() {
    if (mIsDragging) {
        // A still finger raises no drag event; the frame's value is sent from here instead.
        if (!mDontCallEvent)
            OnValueChange.invoke(JoystickAxis());
        return;
    }
    PlaceUnderTouches();
}

void Joystick::HandleTouch(const Platform::Touch& touch) {
    if (!IsValidTouch(touch.position) || !InOwnHalf(touch.position))
        return;
    if (touch.phase == Platform::TouchPhase::Began) {
        MoveTo(touch.position);
        TouchInputModule::ClaimTouch(touch, *this);
        if (CustomGraphic* graphic = m_customGraphic.get())
            graphic->OnBeginTouch();
    } else if (touch.phase == Platform::TouchPhase::Ended) {
        MoveToOrigin();
        if (CustomGraphic* graphic = m_customGraphic.get())
            graphic->OnEndTouch();
    }
}

void Joystick::PlaceUnderTouches() {
    auto* input = engine().subsystem<Platform::InputSystem>();
    if (!input || input->touchCount() == 0)
        return;
    // The first two touches are both offered, since either may be the one in this stick's half;
    // HandleTouch() drops the other.
    if (m_stickControlMode == StickMode::Double) {
        HandleTouch(input->touch(0));
        if (input->touchCount() >= 2)
            HandleTouch(input->touch(1));
        return;
    }
    const Platform::Touch& touch = input->touch(0);
    if (touch.phase == Platform::TouchPhase::Ended) {
        MoveToOrigin();
        if (CustomGraphic* graphic = m_customGraphic.get())
            graphic->OnEndTouch();
    } else if (touch.phase == Platform::TouchPhase::Began) {
        // A finger that went down on another control (which then holds the selection) is not ours.
        const glm::vec2 pointer = input->pointerPosition();
        Platform::EventSystem* events = TouchInputModule::instance();
        if (!IsValidTouch(pointer) || (events && events->selected()))
            return;
        MoveTo(pointer);
        TouchInputModule::ClaimTouch(touch, *this);
        if (CustomGraphic* graphic = m_customGraphic.get())
            graphic->OnBeginTouch();
    }
}

void Joystick::lateUpdate() {
    if (!mIsDragging && mAxis != glm::vec2(0.0f)) {
        const float dt = engine().time().unscaledDeltaTime;
        // A frame longer than 1 / spring would carry the knob past the centre and, clamped to the
        // ring, leave it swinging from side to side outside it: such a frame ends at the centre.
        glm::vec2 a = dt * mSpring < 1.0f ? mAxis - mAxis * dt * mSpring : glm::vec2(0.0f);
        if (VectorMath::SqrMagnitude(a) <= kSpringRestSqr)
            a = glm::vec2(0.0f);
        SetAxis(a);
    }
    mDontCallEvent = false;
}

} // namespace Corvane::Velomir::InputController
