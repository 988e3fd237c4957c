/*
 * Drives EventSystem with injected touches and mouse input, one engine frame at a time, and checks
 * which handlers are called, on which objects and in what order. Hits come from a raycaster over
 * plain rectangles, so the tests need no real UI. Recording components append to the journal the
 * fixture owns, which a test compares whole when the order matters and counts when it does not.
 * Injected input shows its effect after the next engine.frame(), so each step is an injection
 * followed by a frame. The other handler components keep counters instead, where only the number
 * of calls is of interest.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "platform/input/EventSystem.h"
#include "platform/input/InputSystem.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::EngineTest;
using Journal = std::vector<std::string>;

// Stands in for the UI: objects by screen rectangle, the last added on top.
class RectRaycaster final : public UiRaycaster {
public:
    void add(SceneObject& o, glm::vec2 min, glm::vec2 max) { m_rects.push_back({&o, min, max}); }
    SceneObject* raycast(glm::vec2 p) override {
        // Walks backwards so that the last rectangle added wins; a test must therefore add a
        // background before what lies above it. Entries with an empty reference or an inactive
        // object are passed over, and the one beneath is hit instead. The lower edge is inside and
        // the upper edge outside: with A from 0 to 100 and B from 100 to 200, x = 100 belongs to B
        // alone.
        for (auto it = m_rects.rbegin(); it != m_rects.rend(); ++it)
            if (it->object && it->object->activeInHierarchy() && p.x >= it->min.x && p.y >= it->min.y &&
                p.x < it->max.x && p.y < it->max.y)
                return it->object.get();
        // A miss here is what lets the search go on to the scene picker.
        return nullptr;
    }

private:
    struct Entry {
        // Entries are never taken out of the list, so the object is held by a Ref that raycast
        // tests before each use.
        Ref<SceneObject> object;
        glm::vec2 min, max;
    };
    std::vector<Entry> m_rects;
};

// Writes every pointer event it gets into a journal as "event:object".
class Recorder : public Component,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler,
                 public SelectHandler,
                 public DeselectHandler {
public:
    // The journal is shared by reference, so the calls of several recorders interleave in it in
    // the order they were made.
    explicit Recorder(Journal& journal) : m_journal(journal) {}
    void onPointerEnter(PointerEventData&) override { note("enter"); }
    void onPointerExit(PointerEventData&) override { note("exit"); }
    void onPointerDown(PointerEventData&) override { note("down"); }
    void onPointerUp(PointerEventData&) override { note("up"); }
    void onPointerClick(PointerEventData&) override { note("click"); }
    void onBeginDrag(PointerEventData&) override { note("begindrag"); }
    void onDrag(PointerEventData&) override { note("drag"); }
    void onEndDrag(PointerEventData&) override { note("enddrag"); }
    void onSelect() override { note("select"); }
    void onDeselect() override { note("deselect"); }

private:
    // Only the object's name tells one recorder's entries from another's, so recorded objects in
    // one test need distinct names.
    void note(const char* what) { m_journal.push_back(std::string(what) + ":" + object().name()); }
    Journal& m_journal;
};

// Like the on-screen stick: it takes every finger that lands in its half of the screen, although
// its own rectangle is small, and wants that finger's drag wherever it goes.
class Stick final : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    // Counts the claims that succeeded, not the touches tried.
    int claimed = 0, begins = 0, drags = 0, ends = 0;
    glm::vec2 lastDrag{0.0f};

protected:
    // Looks at Began touches only, so each finger is claimed once, in the frame it lands. The test
    // is on x alone, below 400 of the 800 pixel width; the stick's own rectangle plays no part.
    void update() override {
        auto* input = engine().subsystem<InputSystem>();
        auto* events = engine().subsystem<EventSystem>();
        for (const Touch& t : input->touches())
            if (t.phase == TouchPhase::Began && t.position.x < 400.0f)
                claimed += events->claimPointer(t.fingerId, *this) ? 1 : 0;
    }
    void onBeginDrag(PointerEventData&) override { ++begins; }
    void onDrag(PointerEventData& e) override {
        ++drags;
        lastDrag = e.position;
    }
    void onEndDrag(PointerEventData&) override { ++ends; }
};

class EventSystemTest : public EngineTest {
protected:
    // Must stay above the two references: members are initialised in the order of declaration, and
    // both are bound through pointers held in here.
    StandardSubsystems systems = addSubsystems({.input = true, .events = true});
    InputSystem& input = *systems.input;
    EventSystem& events = *systems.events;
    RectRaycaster ui;
    Journal journal;

    void SetUp() override {
        input.setScreenSize({800, 600});
        events.addRaycaster(ui);
    }
    // The raycaster is a member of this fixture and is destroyed before the base class's members,
    // so the event system must let go of it first.
    void TearDown() override { events.removeRaycaster(ui); }

    // Makes an object that can be hit and that journals its events. The order of these calls is
    // also the stacking order, the latest on top.
    SceneObject& recorded(const std::string& name, glm::vec2 min, glm::vec2 max,
                          Transform* parent = nullptr) {
        SceneObject& o = engine.createObject(name, parent);
        o.addComponent<Recorder>(journal);
        ui.add(o, min, max);
        return o;
    }
    // Matches whole entries, so "drag:Panel" does not also count "begindrag:Panel".
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }
};

// Two fingers move side by side, one claimed by the stick and one not, so that each drag can be
// checked against the other.
TEST_F(EventSystemTest, AClaimedFingerKeepsDraggingTheStickAfterLeavingIt) {
    // A full-screen panel that would take any drag, and the small stick in the corner above it.
    recorded("Panel", {0, 0}, {800, 600});
    SceneObject& stickObject = engine.createObject("Stick");
    Stick& stick = stickObject.addComponent<Stick>();
    // Added after the panel, so it is on top in its corner. No finger here touches that corner:
    // the stick gets its finger by the claim alone.
    ui.add(stickObject, {0, 0}, {100, 100});
    engine.frame(); // start the components

    input.injectTouchDown(1, {300, 300}); // left half, over the panel only: the stick claims it
    input.injectTouchDown(2, {600, 300}); // right half: nobody claims it
    engine.frame();
    // Pointer ids are handed out from 0 as fingers land: the injected fingers 1 and 2 are pointers
    // 0 and 1.
    EXPECT_EQ(events.pointerEventData(0).pointerDrag.get(), &stickObject);
    EXPECT_EQ(events.pointerEventData(1).pointerDrag.get(), engine.find("Panel"));

    input.injectTouchMove(1, {305, 300});
    engine.frame();
    EXPECT_EQ(stick.begins, 0) << "5 pixels are below the drag threshold";

    // The first point is 20 pixels from the press at x = 300, enough to begin the drag, and that
    // frame already counts as a drag too. The fourth point repeats the third, so five frames hold
    // four moves and give four drags, for either finger.
    const std::vector<glm::vec2> path = {{320, 300}, {500, 450}, {790, 590}, {790, 590}, {700, 20}};
    for (glm::vec2 p : path) {
        input.injectTouchMove(1, p);
        input.injectTouchMove(2, p + glm::vec2(5, -15));
        engine.frame();
    }
    EXPECT_EQ(stick.begins, 1);
    EXPECT_EQ(stick.drags, 4) << "one drag per frame in which the finger moved";
    EXPECT_EQ(stick.lastDrag, glm::vec2(700, 20));

    // Both fingers lift where they last were, so the release adds no further move to the drag
    // counts.
    input.injectTouchUp(1, {700, 20});
    input.injectTouchUp(2, {705, 5});
    engine.frame();
    EXPECT_EQ(stick.ends, 1);
    EXPECT_EQ(events.pointerEventData(0).pointerDrag.get(), nullptr);
    // The unclaimed finger dragged the panel, and the claimed one never did.
    EXPECT_EQ(count("begindrag:Panel"), 1);
    EXPECT_EQ(count("drag:Panel"), 4);
    EXPECT_EQ(count("enddrag:Panel"), 1);
    // Neither path crosses the stick's 100 by 100 corner, so each finger enters the panel once,
    // when it lands, and leaves it once, when it lifts.
    EXPECT_EQ(count("enter:Panel"), 2) << "both fingers still enter and leave the panel";
    EXPECT_EQ(count("exit:Panel"), 2);

    EXPECT_EQ(stick.claimed, 1);
    EXPECT_FALSE(events.claimPointer(0, stick)) << "a pointer that is up cannot be claimed";
    input.injectTouchDown(3, {600, 100}); // the next finger, id 0 again, is not the stick's
    engine.frame();
    EXPECT_EQ(events.pointerEventData(0).pointerDrag.get(), engine.find("Panel"));
}

TEST_F(EventSystemTest, EnterAndExitPairUpAlongTheHierarchy) {
    // Its minimum equals its maximum, and as the upper edge is outside, no point can hit it.
    SceneObject& group = recorded("Group", {0, 0}, {0, 0}); // reached only through its children
    recorded("A", {0, 0}, {100, 100}, &group.transform());
    SceneObject& b = recorded("B", {100, 0}, {200, 100}, &group.transform());

    input.injectTouchDown(1, {500, 500}); // over nothing
    engine.frame();
    const std::vector<glm::vec2> path = {{50, 50}, {150, 50}, {500, 500}, {60, 60}};
    for (glm::vec2 p : path) {
        input.injectTouchMove(1, p);
        engine.frame();
    }
    input.injectTouchUp(1, {60, 60});
    engine.frame();
    // Enter and exit both go from the object hit up to its parents. From A to B the group is a
    // parent of both and hears nothing.
    EXPECT_EQ(journal, (Journal{"enter:A", "enter:Group", // into A
                                "exit:A", "enter:B",      // across to B, still in Group
                                "exit:B", "exit:Group",   // out
                                "enter:A", "enter:Group", // back in
                                "exit:A", "exit:Group"})) // a lifted finger leaves everything
        << "no down: the press landed on nothing";

    // The mouse hovers without a button, and a click does not make it leave.
    journal.clear();
    input.injectMouseMove({150, 50});
    engine.frame();
    input.injectMouseButton(MouseButton::Left, true);
    engine.frame();
    input.injectMouseButton(MouseButton::Left, false);
    engine.frame();
    // One frame more than the click needs, to show that no exit follows later: a mouse stays where
    // it is after its button is released, while a lifted finger is gone.
    engine.frame();
    EXPECT_EQ(journal, (Journal{"enter:B", "enter:Group", "down:B", "up:B", "click:B"}));

    // A handler disabled while hovered still hears its exit, so nothing stays highlighted.
    journal.clear();
    b.getComponent<Recorder>()->setEnabled(false);
    input.injectMouseMove({500, 500});
    engine.frame();
    EXPECT_EQ(journal, (Journal{"exit:B", "exit:Group"}));
}

// A button: pressed and clicked, never dragged.
class Clickable final : public Component,
                        public PointerDownHandler,
                        public PointerUpHandler,
                        public PointerClickHandler {
public:
    int downs = 0, ups = 0, clicks = 0;
    void onPointerDown(PointerEventData&) override { ++downs; }
    void onPointerUp(PointerEventData&) override { ++ups; }
    void onPointerClick(PointerEventData&) override { ++clicks; }
};
// A scrolling list: dragged, never clicked.
class Draggable final : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    // Unlike the buttons' counters, this one is not reset between the cases, so it adds up over
    // the whole table.
    int begins = 0;
    void onBeginDrag(PointerEventData&) override { ++begins; }
    void onDrag(PointerEventData&) override {}
    void onEndDrag(PointerEventData&) override {}
};

TEST_F(EventSystemTest, AClickNeedsPressAndReleaseOnTheSameButtonUnlessADragTookOver) {
    SceneObject& list = engine.createObject("List");
    // The list has no rectangle of its own. Its drag handler is reached from Listed, which is hit
    // but handles no drags, by way of the parent.
    Draggable& scroller = list.addComponent<Draggable>();
    SceneObject& listed = engine.createObject("Listed", &list.transform());
    Clickable& inList = listed.addComponent<Clickable>();
    SceneObject& plain = engine.createObject("Plain");
    Clickable& alone = plain.addComponent<Clickable>();
    SceneObject& other = engine.createObject("Other");
    Clickable& elsewhere = other.addComponent<Clickable>();
    ui.add(listed, {0, 0}, {100, 100});
    ui.add(plain, {0, 200}, {100, 300});
    ui.add(other, {100, 0}, {400, 400});

    struct Case {
        const char* name;
        // Refers to the live component, so a case reads the counters left by its own three frames.
        Clickable& button;
        glm::vec2 press, release;
        bool clicks;
    };
    // The moves are 0, 7, 20, 30 and 100 pixels long; 7 is below the drag threshold and 20 above
    // it. The 30-pixel move still clicks because nothing above Plain handles drags, so nothing
    // takes the press over. The last case ends at x = 150, inside Other, which starts at 100.
    const std::vector<Case> cases = {
        {"still", inList, {50, 50}, {50, 50}, true},
        {"moved below the drag threshold", inList, {50, 50}, {57, 50}, true},
        {"moved far enough for the list to scroll", inList, {50, 50}, {50, 70}, false},
        {"moved on a button nothing scrolls", alone, {50, 250}, {50, 280}, true},
        {"released over another button", alone, {50, 250}, {150, 250}, false},
    };
    for (const Case& c : cases) {
        // The components live through all the cases, so their counts start again from zero for
        // each.
        Clickable* buttons[] = {&inList, &alone, &elsewhere};
        for (Clickable* b : buttons)
            b->downs = b->ups = b->clicks = 0;
        // Press, move and release get a frame each, so the system sees the move while the finger
        // is still down.
        input.injectTouchDown(1, c.press);
        engine.frame();
        input.injectTouchMove(1, c.release);
        engine.frame();
        input.injectTouchUp(1, c.release);
        engine.frame();
        EXPECT_EQ(c.button.downs, 1) << c.name;
        // The release goes to the button that was pressed, even when the finger has ended up over
        // another one.
        EXPECT_EQ(c.button.ups, 1) << c.name;
        EXPECT_EQ(c.button.clicks, c.clicks ? 1 : 0) << c.name;
        EXPECT_EQ(elsewhere.downs + elsewhere.clicks, 0) << c.name;
    }
    EXPECT_EQ(scroller.begins, 1) << "only the 20-pixel move in the list began a drag";
}

TEST_F(EventSystemTest, PressingElsewhereClearsTheSelection) {
    SceneObject& a = recorded("A", {0, 0}, {100, 100});
    // The handler is called within setSelected: the journal is checked with no frame in between.
    events.setSelected(&a);
    EXPECT_EQ(journal, (Journal{"select:A"}));

    input.injectTouchDown(1, {50, 50}); // on the selected object itself: it stays selected
    engine.frame();
    input.injectTouchUp(1, {50, 50});
    engine.frame();
    EXPECT_EQ(events.selected(), &a);

    // The tap on A has left its own pointer events in the journal; without them the deselect can
    // be compared alone.
    journal.clear();
    input.injectTouchDown(1, {500, 500});
    engine.frame();
    EXPECT_EQ(events.selected(), nullptr);
    EXPECT_EQ(journal, (Journal{"deselect:A"}));
}

TEST_F(EventSystemTest, TheUiIsAskedBeforeTheScenePicker) {
    SceneObject& button = recorded("Button", {0, 0}, {100, 100});
    SceneObject& world = engine.createObject("WorldThing");
    world.addComponent<Recorder>(journal);
    std::vector<glm::vec2> asked;
    // The ray starts at the screen point itself and runs along z, so the picker can read the
    // screen position back from its origin: x = 400 picks the world object, x = 50 would not.
    events.setScreenToRay([&](glm::vec2 p) -> std::optional<Ray> {
        asked.push_back(p);
        return Ray{glm::vec3(p, -10.0f), glm::vec3(0, 0, 1)};
    });
    events.setWorldPicker([&](const Ray& r) { return r.origin.x > 300.0f ? &world : nullptr; });

    bool overUi = false;
    EXPECT_EQ(events.raycast({50, 50}, &overUi), &button);
    EXPECT_TRUE(overUi);
    EXPECT_TRUE(asked.empty()) << "a UI hit stops the search";
    EXPECT_EQ(events.raycast({400, 50}, &overUi), &world);
    EXPECT_FALSE(overUi);

    // The same point again, now through a real press: the picked object gets the pointer events as
    // a UI object would, yet the pointer does not count as over the UI.
    input.injectTouchDown(1, {400, 50});
    engine.frame();
    EXPECT_EQ(count("down:WorldThing"), 1);
    EXPECT_FALSE(events.isPointerOverUi(0));
}

} // namespace
} // namespace Corvane::Velomir::Platform
