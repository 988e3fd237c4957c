#pragma once
// The on-screen stick. It waits at its home position near a bottom corner, jumps under a finger
// that lands in its part of the screen and claims that finger, measures the finger's deflection
// (inside the unit disc), applies a dead zone and a response curve, raises its value event once per
// frame while held, and springs back to the centre when let go.
//
// The stick's parent is a full-screen rectangle centred on the screen and measured in screen
// pixels; home position and touch tests are in those pixels.
//
// Frame rhythm: drag handlers (event system) run before update(), which raises the event if no drag
// handler did in this frame, or places the stick under a new touch; lateUpdate() springs back and
// marks the frame's value as not yet sent.
#include <glm/glm.hpp>

#include "control/JoystickMoveEvent.h"
#include "control/ResponseCurve.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/input/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace Corvane::Velomir::Platform {
class Engine;
struct Touch;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::InputController {

class CustomGraphic;

enum class StickMode : int {
    // The stick answers touches anywhere on the screen.
    Single = 0,
    // The stick answers touches in one half of the screen only.
    Double = 1,
};

enum class DoubleModePos : int {
    Left = 0,
    Right = 1,
};

class Joystick : public Platform::Component,
                 public Platform::BeginDragHandler,
                 public Platform::DragHandler,
                 public Platform::EndDragHandler,
                 public Platform::DeselectHandler {
public:
    // The knob (required; a scene reference).
    Platform::Ref<Platform::RectTransform> mJoystickGraphic;
    // Spring-back rate per second.
    float mSpring = 25.0f;
    // Deflections of this length or less output zero.
    float mDeadZone = 0.1f;
    // Deflection length to gain; the scene may replace it.
    ResponseCurve mOutputCurve = ResponseCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    JoystickMoveEvent OnValueChange;

    Platform::RectTransform* JoystickGraphic() const { return mJoystickGraphic.get(); }
    void SetJoystickGraphic(Platform::RectTransform* graphic) { mJoystickGraphic = graphic; }
    float Spring() const { return mSpring; }
    void SetSpring(float spring) { mSpring = spring; }
    float DeadZone() const { return mDeadZone; }
    void SetDeadZone(float deadZone) { mDeadZone = deadZone; }
    // The rectangle that defines the stick's extent; the stick's own unless set.
    Platform::RectTransform* Root();
    void SetRoot(Platform::RectTransform* root) { mRoot = root; }
    StickMode StickControlMode() const { return m_stickControlMode; }
    void SetStickControlMode(StickMode mode) { m_stickControlMode = mode; }
    DoubleModePos DoubleModeStickPos() const { return m_doubleModeStickPos; }
    void SetDoubleModeStickPos(DoubleModePos pos) { m_doubleModeStickPos = pos; }
    // Touches must lie left of x and below y; (0, 0) accepts every touch.
    void SetSafeArea(glm::vec2 safeArea) { m_safeArea = safeArea; }

    // The output: the raw deflection past the dead zone, times the curve at its length.
    glm::vec2 JoystickAxis() const;
    // Stores the deflection (its length limited to 1), raises the value event unless this frame's
    // value was already sent, and redraws the knob.
    void SetAxis(glm::vec2 value);
    // The raw deflection.
    glm::vec2 RawAxis() const { return mAxis; }
    bool IsDragging() const { return mIsDragging; }
    // The home position in the parent (pixels from the screen's centre).
    glm::vec2 Origin() const { return mOrigin; }
    float ControlDivide() const { return m_controlDivide; }

    void onBeginDrag(Platform::PointerEventData& event) override;
    void onDrag(Platform::PointerEventData& event) override;
    void onEndDrag(Platform::PointerEventData& event) override;
    void onDeselect() override { OnDeselect(); }
    void OnDeselect() { mIsDragging = false; }

    // The screen in pixels, as the touches measure it.
    static glm::vec2 ScreenSize(Platform::Engine& engine);
    // A rectangle's width and height in its parent's units.
    static glm::vec2 RectSize(const Platform::RectTransform& rect);

protected:
    void start() override;
    void onEnable() override;
    void update() override;
    void lateUpdate() override;

private:
    void UpdateGraphic();
    void ComputeHomePosition();
    void MoveToOrigin();
    // Moves the stick's centre to a point of its parent.
    void PlaceAt(glm::vec2 local);
    // Puts the stick's centre under a screen point.
    void MoveTo(glm::vec2 screen);
    // A point of a rectangle's own space under a screen point.
    glm::vec2 ScreenToLocal(Platform::RectTransform& rect, glm::vec2 screen) const;
    bool IsValidTouch(glm::vec2 position) const;
    bool InOwnHalf(glm::vec2 position) const;
    void HandleTouch(const Platform::Touch& touch);
    void PlaceUnderTouches();

    glm::vec2 mAxis{0.0f};
    Platform::Ref<Platform::RectTransform> mRoot;
    bool mIsDragging = false;
    bool mDontCallEvent = false;
    glm::vec2 mOrigin{0.0f};
    float m_controlDivide = 0.0f;
    StickMode m_stickControlMode = StickMode::Single;
    DoubleModePos m_doubleModeStickPos = DoubleModePos::Left;
    Platform::Ref<CustomGraphic> m_customGraphic;
    glm::vec2 m_safeArea{0.0f};
};

} // namespace Corvane::Velomir::InputController
