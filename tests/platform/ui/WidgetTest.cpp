/*
 * Drives buttons, toggles, sliders and their events, mostly by calling the pointer handlers
 * directly. The fixture supplies a UI system, a canvas and a reusable pointer event; listeners
 * record what the widgets report, and the tests compare that record with the state and the look of
 * the widget. The last test goes the long way round instead: injected mouse input passes through
 * the event system and the UI raycast before a button hears of it.
 */
#include <gtest/gtest.h>

#include "platform/input/EventSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFixture.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Testing {
using namespace Platform;

class WidgetTest : public EngineTest {
protected:
    UiSystem* ui = nullptr;
    Canvas* canvas = nullptr;
    // Passed to the handlers as it is; the slider test alone fills in a position.
    PointerEventData event;
    void SetUp() override {
        ui = addStandardSubsystems(engine, {.ui = true}).ui;
        canvas = &makeCanvas(engine, "Canvas");
    }
    Toggle& toggle(const char* name, ToggleGroup* group, bool on) {
        SceneObject& o = engine.createObject(name, &canvas->object().transform());
        auto& t = o.addComponent<Toggle>();
        // The state is set before the group is joined and without a report, so a test starts from
        // the given state with no listener involved.
        t.setIsOnWithoutNotify(on);
        t.setGroup(group);
        return t;
    }
};

TEST_F(WidgetTest, ButtonClicksOnlyWhileInteractable) {
    Image& image = makeImage(engine, "Start", canvas->object(), {.5f, .5f}, {0, 0}, {100, 40});
    // The button is never told about the image, yet tints it: it takes the graphic on its own
    // object as its target.
    auto& button = image.object().addComponent<Button>();
    int clicks = 0;
    int id = button.onClick.addListener([&] { ++clicks; });
    // The two listeners add 1 and 10, so the total tells which of them ran: 11 is one click heard
    // by both.
    button.onClick.addListener([&] { clicks += 10; });
    button.onPointerClick(event);
    EXPECT_EQ(clicks, 11);
    button.setInteractable(false);
    button.onPointerClick(event);
    EXPECT_EQ(clicks, 11);
    EXPECT_EQ(image.tint(), button.colors.disabled) << "the target graphic shows the state";
    button.setInteractable(true);
    auto& group = canvas->object().addComponent<CanvasGroup>();
    group.interactable = false;
    EXPECT_FALSE(button.isInteractable()) << "a canvas group above locks it";
    // click() is bound by the same locks as a pointer click, so calling it from code does not get
    // round a group or an inactive object.
    button.click();
    EXPECT_EQ(clicks, 11);
    group.interactable = true;
    button.object().setActive(false);
    button.click();
    EXPECT_EQ(clicks, 11) << "inactive";
    button.object().setActive(true);
    button.onClick.removeListener(id);
    button.click();
    // 11 plus 10: the listener removed by its id stays silent and the other one still runs.
    EXPECT_EQ(clicks, 21);
    EXPECT_EQ(image.color(), glm::vec4(1.0f)) << "tints never touch the colour the game set";
}

TEST_F(WidgetTest, ButtonTintFollowsHoverAndPress) {
    Image& image = makeImage(engine, "Start", canvas->object(), {.5f, .5f}, {0, 0}, {100, 40});
    auto& button = image.object().addComponent<Button>();
    button.onPointerEnter(event);
    EXPECT_EQ(image.tint(), button.colors.highlighted);
    button.onPointerDown(event);
    EXPECT_EQ(image.tint(), button.colors.pressed);
    // Release comes before leaving, as with a real pointer; the tint is checked once neither hover
    // nor press is left.
    button.onPointerUp(event);
    button.onPointerExit(event);
    EXPECT_EQ(image.tint(), button.colors.normal);
}

TEST_F(WidgetTest, ToggleClickFlipsAndReports) {
    Toggle& t = toggle("Reverse", nullptr, false);
    Image& check = makeImage(engine, "Check", t.object(), {.5f, .5f}, {0, 0}, {20, 20});
    t.setGraphic(&check);
    // Handing over the graphic brings it in line with the state at once, without waiting for a
    // change: the toggle is off, so the mark is hidden.
    EXPECT_EQ(check.crossFadeAlpha(), 0.0f);
    std::vector<bool> seen;
    t.onValueChanged.addListener([&](bool on) { seen.push_back(on); });
    t.onPointerClick(event);
    t.onPointerClick(event);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // Two clicks have brought the toggle back to off, so this sets the value it already has.
    t.setIsOn(false);
    EXPECT_EQ(seen.size(), 2u) << "no report without a change";
    t.setIsOnWithoutNotify(true);
    EXPECT_EQ(seen.size(), 2u);
    // The silent setter skips the listeners but still updates the mark.
    EXPECT_EQ(check.crossFadeAlpha(), 1.0f);
}

TEST_F(WidgetTest, ToggleGroupKeepsExactlyOneOn) {
    auto& group = canvas->object().addComponent<ToggleGroup>();
    Toggle& tilt = toggle("Tilt", &group, true);
    Toggle& stick = toggle("Stick", &group, false);
    std::vector<bool> tiltSeen;
    tilt.onValueChanged.addListener([&](bool on) { tiltSeen.push_back(on); });

    stick.setIsOn(true);
    EXPECT_FALSE(tilt.isOn());
    EXPECT_EQ(tiltSeen, (std::vector<bool>{false})) << "turned off by the group, and told";

    // The last one on cannot be switched off: it stays on and reports on.
    std::vector<bool> stickSeen;
    stick.onValueChanged.addListener([&](bool on) { stickSeen.push_back(on); });
    // Here a report comes without a change of value, unlike for a toggle outside a group, so a
    // listener must not take every call for a flip.
    stick.setIsOn(false);
    EXPECT_TRUE(stick.isOn());
    EXPECT_EQ(stickSeen, (std::vector<bool>{true}));
    stick.onPointerClick(event);
    EXPECT_TRUE(stick.isOn()) << "clicking the one that is on changes nothing";

    group.allowSwitchOff = true;
    // With switching off allowed the same call now succeeds, and the group may be left with none
    // on.
    stick.setIsOn(false);
    EXPECT_FALSE(group.anyTogglesOn());
}

TEST_F(WidgetTest, ToggleGroupStartsWithOneOn) {
    auto& group = canvas->object().addComponent<ToggleGroup>();
    Toggle& a = toggle("A", &group, false);
    Toggle& b = toggle("B", &group, false);
    // Both toggles are off when they join; it takes a frame for the group to turn on the first of
    // them.
    engine.frame();
    EXPECT_TRUE(a.isOn());
    EXPECT_FALSE(b.isOn());
}

TEST_F(WidgetTest, SliderClampsRoundsAndReportsChanges) {
    SceneObject& o = makeElement(engine, "Sensitivity", canvas->object(), {.5f, .5f}, {0, 0}, {200, 20});
    auto& slider = o.addComponent<Slider>();
    std::vector<float> seen;
    slider.onValueChanged.addListener([&](float v) { seen.push_back(v); });
    slider.setValue(0.75f);
    slider.setValue(0.75f);
    // The range starts as 0..1, so 5 is cut to 1. The repeated 0.75 leaves no entry, and three
    // calls after it was added give two reports in total.
    slider.setValue(5.0f);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    EXPECT_EQ(seen, (std::vector<float>{0.75f, 1.0f}));
    // The upper bound is raised first; setting the lower one to 1 while the upper was still 1
    // would close the range to a point.
    slider.setMaxValue(10.0f);
    slider.setMinValue(1.0f);
    slider.setWholeNumbers(true);
    slider.setValue(6.4f);
    EXPECT_FLOAT_EQ(slider.value(), 6.0f);
    // The share counts from the lower bound: (6 - 1) / (10 - 1).
    EXPECT_NEAR(slider.normalizedValue(), 5.0f / 9.0f, 1e-6f);
    slider.setValueWithoutNotify(0.0f);
    // Zero is below the range and is raised to 1. The last report stays at 6 because the setter is
    // silent.
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    EXPECT_FLOAT_EQ(seen.back(), 6.0f);
}

TEST_F(WidgetTest, SliderFillFollowsTheValueAndThePointerMovesIt) {
    SceneObject& o = makeElement(engine, "Progress", canvas->object(), {.5f, .5f}, {0, 0}, {200, 20});
    auto& slider = o.addComponent<Slider>();
    SceneObject& fillArea = makeElement(engine, "Fill Area", o, {0, 0}, {0, 0}, {0, 0});
    fillArea.getComponent<RectTransform>()->stretch();
    SceneObject& fill = makeElement(engine, "Fill", fillArea, {0, 0}, {0, 0}, {0, 0});
    // The slider steers the fill by its anchors, and sizeDelta would be added on top. At zero the
    // width is the anchor span alone: 0.75 * 200 = 150.
    fill.getComponent<RectTransform>()->sizeDelta = {0, 0};
    fill.addComponent<Image>();
    slider.setFillRect(fill.getComponent<RectTransform>());
    slider.setValue(0.75f);
    EXPECT_EQ(fill.getComponent<RectTransform>()->anchorMax, glm::vec2(0.75f, 1.0f));
    // The anchors change as soon as the value is set, but the size follows with the next layout.
    ui->layout();
    EXPECT_NEAR(fill.getComponent<RectTransform>()->size().x, 150.0f, 1e-3f);

    // The slider spans x 540..740, so 590 is 50 of 200 pixels along, a quarter.
    event.position = {640 - 100 + 50, 360};
    slider.onPointerDown(event);
    EXPECT_NEAR(slider.value(), 0.25f, 1e-4f);
    // A drag may leave the slider; the value then stops at the end of the range.
    event.position = {2000, 360};
    slider.onDrag(event);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    slider.setInteractable(false);
    // The middle would give 0.5, so a value still at 1 proves that the drag was ignored.
    event.position = {640, 360};
    slider.onDrag(event);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f) << "not interactable";
}

TEST_F(WidgetTest, ListenersMayRemoveThemselvesWhileCalled) {
    UiEvent<> e;
    int calls = 0;
    // The listener captures id by reference because its value is known only once addListener has
    // returned.
    int id = 0;
    id = e.addListener([&] {
        ++calls;
        e.removeListener(id);
    });
    e.addListener([&] { ++calls; });
    e.invoke();
    e.invoke();
    // The first invoke reaches both listeners, even though one leaves during the call, and the
    // second reaches the one that stayed: 2 + 1.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(e.listenerCount(), 1u);
}

} // namespace Corvane::Velomir::Testing

namespace Corvane::Velomir::Testing {

// The whole way from a pointer to a widget: input, event system, the UI as its raycaster.
TEST(UiPointerTest, PressAndReleaseOverAButtonClicksIt) {
    using namespace Platform;
    Engine engine;
    auto& input = *addStandardSubsystems(engine, {.input = true, .events = true, .ui = true}).input;
    // The same size as the frame the UI lays out in, so pointer positions and rectangles share
    // their pixels.
    input.setScreenSize({1280, 720});
    Canvas& canvas = makeCanvas(engine, "Canvas");
    Image& back = makeImage(engine, "Back", canvas.object(), {.5f, .5f}, {0, 0}, {600, 400});
    auto& button = back.object().addComponent<Button>();
    Image& cover = makeImage(engine, "Cover", canvas.object(), {0, 0}, {0, 0}, {400, 400});
    // With its pivot in the corner the cover spans 0..400 both ways and overlaps the button, which
    // starts at (340, 160). Centred on the origin it would end at 200 and miss it.
    cover.object().getComponent<RectTransform>()->pivot = {0, 0};
    int clicks = 0;
    button.onClick.addListener([&] { ++clicks; });

    auto tap = [&](glm::vec2 at) {
        input.injectMouseMove(at);
        input.injectMouseButton(MouseButton::Left, true);
        // Press and release get a frame each, so the event system sees the button go down before
        // it comes up.
        engine.frame();
        input.injectMouseButton(MouseButton::Left, false);
        engine.frame();
    };
    tap({640, 360});
    EXPECT_EQ(clicks, 1);
    tap({345, 165});
    EXPECT_EQ(clicks, 1) << "the cover lies over the button there";
    // The cover is still drawn on top, but the same tap now passes through it to the button.
    cover.raycastTarget = false;
    tap({345, 165});
    EXPECT_EQ(clicks, 2);
}

} // namespace Corvane::Velomir::Testing
