// The authors' preview and path tools on a headless engine: notes spawned as the chart falls due,
// the start point, the loop, missing clips, the scenery test, the preview notes, the path lines
// and the fading material.
#include <fstream>
#include <gtest/gtest.h>

#include "ChartText.h"
#include "support/EngineTest.h"

#include "notes/H_NoteLoader.h"
#include "notes/NoteToKeyBoardMap.h"
#include "notes/tools/DrawFlyerPath.h"
#include "notes/tools/MapNote.h"
#include "notes/tools/NoteObjController.h"
#include "notes/tools/PathFadeOutIn.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace Corvane::Velomir::Notes {
namespace {

using Platform::LogLevel;
using Platform::SceneObject;

// Straight and level along +z at 50 m/s.
std::shared_ptr<Platform::AnimationClip> StraightPath() {
    auto clip = Platform::AnimationClip::create("TestPath");
    // Two keys are enough for a constant speed: 400 s at 50 m/s ends at z = 20000, far beyond the
    // longest run here, so z is 50 times the animation's time.
    clip->track().position(0.0f, {0.0f, 100.0f, 0.0f}).position(400.0f, {0.0f, 100.0f, 400.0f * 50.0f});
    return clip;
}

// The sample count is the length times the rate, with any fraction cut off: 2 s gives 16000 zeros.
// Only the length matters to the tests, since the chart loops by it.
std::shared_ptr<const Platform::AudioClip> SilentSong(double seconds) {
    constexpr int rate = 8000;
    return Platform::AudioClip::fromSamples(
        "test_song", 1, rate, std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.0f));
}

// Each test writes its own chart into a temporary folder and builds a preview rig around it with
// Make, then steps the engine and looks at what was spawned.
class AuthoringTools : public Testing::EngineTest {
protected:
    Platform::StandardSubsystems systems =
        addSubsystems({.animation = true, .audio = Platform::AudioSystemOptions{}, .physics = true});
    Testing::TempDir charts;

    void SetUp() override {
        // The temporary folder is a root so that "charts/test" is found in it; the note clips
        // still come from the asset folders.
        Platform::Resources::setRoots({charts.path(), VELOMIR_GENERATED_ASSETS, VELOMIR_SOURCE_ASSETS});
        engine.createObject("NoteLoader").addComponent<H_NoteLoader>();
        // Every spawned note is built by this function: a ring that shows and hides, a burst that
        // waits to be played, and a trigger of radius 5 for the player to fly into. The controller
        // gets a plain pointer to the burst, which sits under the same root.
        engine.registerTemplate("PreviewNote", [](SceneObject& root) {
            Platform::Engine& e = root.engine();
            SceneObject& ring = e.createObject("Ring", &root.transform());
            ring.addComponent<Platform::MeshRenderer>(Platform::Meshes::torus(5.0f, 0.9f, 8, 4),
                                                      Platform::Material::create("Velomir/Lit"));
            auto& burst = e.createObject("Burst", &root.transform()).addComponent<Platform::ParticleSystem>();
            burst.playOnAwake = false;
            burst.startLifetime = Platform::FloatRange(0.5f, 0.8f);
            auto& trigger = root.addComponent<Platform::SphereCollider>();
            trigger.setRadius(5.0f);
            trigger.setTrigger(true);
            root.addComponent<NoteObjController>().ps = &burst;
        });
    }
    void TearDown() override {
        // The base class tears down first, while the roots are still those the test ran with. The
        // roots are static and outlive the fixture, so they are then set again without the
        // temporary folder.
        EngineTest::TearDown();
        Platform::Resources::setRoots({VELOMIR_GENERATED_ASSETS, VELOMIR_SOURCE_ASSETS});
    }

    // Plain pointers to objects and components the engine owns; they must not be used once those
    // objects are destroyed.
    struct Preview {
        MapNote* mapNote;
        NoteToKeyBoardMap* holder;
        SceneObject* rig;
        SceneObject* pivot;
        SceneObject* container;
        Platform::Animation* animation;
    };
    // A preview rig for `chart` (written as charts/test) with these records, the song `songSeconds`
    // long; `configure` runs on the preview before it wakes.
    template <class F>
    Preview Make(const std::string& chart, std::vector<NoteRecord> records, double songSeconds,
                 F&& configure) {
        std::filesystem::create_directories(charts / "charts");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the preview reads it. Binary mode keeps the line ends exactly as the
        // chart text has them.
        std::ofstream(charts / "charts/test.txt", std::ios::binary) << chart;
        // The components added below wake only when this scope ends on return, so they find all
        // their references set.
        Platform::Engine::ConstructionScope scope(engine);
        SceneObject& rig = engine.createObject("PreviewRig");
        auto& animation = rig.addComponent<Platform::Animation>();
        animation.addClip(StraightPath(), "TestPath");
        animation.setClip(animation.state("TestPath").clip());
        auto& song = rig.addComponent<Platform::AudioSource>();
        song.setLoop(true);
        auto& holder = rig.addComponent<NoteToKeyBoardMap>();
        holder.name = "test";
        holder.smFileObjResoucesName = "charts/test";
        holder.noteSoundTypePath.Set(NoteSoundType::pitch, "piano");
        holder.noteRecords = std::move(records);
        holder.audioClip = SilentSong(songSeconds);
        SceneObject& pivot = engine.createObject("NotePosPivot", &rig.transform());
        SceneObject& container = engine.createObject("NoteContainer");
        // Spawned notes end up under this container, and the animation given here is the clock by
        // which they show and hide.
        container.addComponent<NoteObjControllerHolder>().animation = &animation;
        auto& mapNote = rig.addComponent<MapNote>();
        mapNote.noteToKeyBoardMap = &holder;
        mapNote.notePosPivot = &pivot;
        mapNote.noteContainer = &container;
        mapNote.notePrefab1 = Platform::ObjectTemplate{"PreviewNote"};
        // Notes sit exactly at the pivot unless a test turns this on through configure.
        mapNote.isRandom = false;
        // Runs after the defaults above, so a test can override any of them.
        configure(mapNote);
        return {&mapNote, &holder, &rig, &pivot, &container, &animation};
    }
    // The default song of 60 s is far longer than the chart, so tests that use it do not reach the
    // loop.
    Preview Make(const std::string& chart, std::vector<NoteRecord> records, double songSeconds = 60.0) {
        return Make(chart, std::move(records), songSeconds, [](MapNote&) {});
    }
    // Records pair with the chart's notes by order, so the list needs one name for each tap: "c4"
    // goes with the tap at 0.5 s, "e4" with 1.0 s and "g4" with 1.5 s.
    static std::vector<NoteRecord> Pitches(std::initializer_list<const char*> notes) {
        std::vector<NoteRecord> records;
        for (const char* note : notes)
            records.push_back({NoteSoundType::pitch, note, 0.8f});
        return records;
    }
    // The index is the note's place in the chart, not the number of spawns so far: with the first
    // note skipped, the first to appear is notePrefab_1. Null when there is no such child.
    SceneObject* Spawned(const Preview& p, int index) const {
        return p.container->find("notePrefab_" + std::to_string(index));
    }
};

// 120 BPM, four rows to the measure: taps at 0.5, 1.0 and 1.5 s.
const std::string kThreeTaps = Testing::Chart("120", "0", {"0000", "1000", "0100", "0010"});

TEST_F(AuthoringTools, NotesAppearAtThePivotAsTheyFallDueWithTheirOwnClips) {
    Preview p = Make(kThreeTaps, Pitches({"c4", "e4", "g4"}));
    // Stops just short of the first tap at 0.5 s; the next 0.1 s crosses it.
    runSeconds(0.45);
    EXPECT_EQ(log.count(LogLevel::Info, "NOT nullCount:3"), 1);
    EXPECT_EQ(p.mapNote->spawned(), 0);
    runSeconds(0.1);
    ASSERT_EQ(p.mapNote->spawned(), 1);
    SceneObject* first = Spawned(p, 0);
    ASSERT_NE(first, nullptr);
    // Spawned at the pivot's pose, then handed to the container where it stays as the pivot flies on.
    const glm::vec3 placed = first->transform().position();
    // Now at 1.75 s, past the last tap at 1.5 s, so all three notes are out and the pivot has
    // moved on.
    runSeconds(1.2);
    EXPECT_EQ(p.mapNote->spawned(), 3);
    EXPECT_EQ(first->transform().position(), placed);
    EXPECT_LT(placed.z, p.pivot->transform().position().z);
    auto* source = first->getComponent<Platform::AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip(), nullptr);
    EXPECT_EQ(source->clip(), H_NoteLoader::GetAC(NoteSoundType::pitch, "c4"));
    EXPECT_FLOAT_EQ(source->volume(), 0.8f);
    auto* controller = Spawned(p, 2)->getComponent<NoteObjController>();
    EXPECT_FLOAT_EQ(controller->time, 1.5f);
    EXPECT_EQ(controller->noteString, "g4");
    EXPECT_TRUE(log.contains(LogLevel::Info,
                             "note name:" + source->clip()->name() + " notePrefab_0 noteStr:c4 Time:0.5"));
}

TEST_F(AuthoringTools, AStartPointSkipsTheNotesBeforeItAndTheChartLoopsAfterTheSong) {
    Preview p = Make(kThreeTaps, Pitches({"c4", "e4", "g4"}), 2.0, [](MapNote& m) { m.startSec = 0.75f; });
    engine.frame();
    EXPECT_EQ(p.mapNote->smPointor, 1) << "0.5 s is before the start point";
    EXPECT_NEAR(p.animation->currentClipState()->time, 0.75f, 0.05f);
    // 0.75 + 0.2 = 0.95 s on the time line, just before the second tap; the next 0.1 s passes it.
    runSeconds(0.2);
    EXPECT_EQ(p.mapNote->spawned(), 0);
    runSeconds(0.1);
    EXPECT_EQ(p.mapNote->spawned(), 1) << "1.0 s is due 0.25 s after the start point";
    EXPECT_NE(Spawned(p, 1), nullptr);
    // 1.55 s on the time line, just past the last tap at 1.5 s.
    runSeconds(0.5);
    EXPECT_EQ(p.mapNote->spawned(), 2);
    // After the last note the chart starts over one song length (2 s) later: 0.5 s comes at 2.5 s.
    EXPECT_EQ(p.mapNote->smPointor, 0);
    EXPECT_FLOAT_EQ(p.mapNote->loofOffset, 2.0f);
    runSeconds(0.9); // 2.45 s on the time line
    EXPECT_EQ(p.mapNote->spawned(), 2);
    runSeconds(0.1);
    EXPECT_EQ(p.mapNote->spawned(), 3);
    // The first pass skipped note 0, so this name can only be the one from the second pass. Its
    // time includes the loop offset: 2.0 + 0.5 = 2.5.
    EXPECT_FLOAT_EQ(Spawned(p, 0)->getComponent<NoteObjController>()->time, 2.5f);
    // The position readouts follow the looping song.
    EXPECT_GE(p.mapNote->startSec, 0.0f);
    EXPECT_LT(p.mapNote->startSec, 2.0f);
}

TEST_F(AuthoringTools, AStartPointPastTheLastNoteWaitsForTheNextPass) {
    // 1.8 s lies after the last tap at 1.5 s but before the song ends at 2 s, so the first pass
    // has nothing left to spawn.
    Preview p = Make(kThreeTaps, Pitches({"c4", "e4", "g4"}), 2.0, [](MapNote& m) { m.startSec = 1.8f; });
    runSeconds(0.5); // 2.3 s on the time line: the next pass's first note is at 2.5 s
    EXPECT_EQ(p.mapNote->spawned(), 0);
    EXPECT_FLOAT_EQ(p.mapNote->loofOffset, 2.0f);
    // 1.8 + 0.5 + 0.25 = 2.55 s, just past the second pass's first tap.
    runSeconds(0.25);
    EXPECT_EQ(p.mapNote->spawned(), 1);
}

TEST_F(AuthoringTools, MissingClipsAreNamedAndNothingSpawns) {
    std::vector<NoteRecord> records = Pitches({"c4", "e4", "g4"});
    records[1].note = "h9";
    Preview p = Make(kThreeTaps, records);
    // Long enough for all three taps to fall due, so the zero below shows that one missing clip
    // also holds back the two notes whose clips exist.
    runSeconds(2.0);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "theNull:pitch h9"));
    EXPECT_EQ(log.count(LogLevel::Warning, "nullCount:1"), 1) << "tested once";
    EXPECT_EQ(p.mapNote->_testIsNull, 1);
    EXPECT_EQ(p.mapNote->spawned(), 0);
}

TEST_F(AuthoringTools, RandomNotesDriftRoundTheCircleAndKeepClearOfTheScenery) {
    Preview p = Make(kThreeTaps, Pitches({"c4", "e4", "g4"}), 60.0, [](MapNote& m) { m.isRandom = true; });
    // A wall of scenery over the whole right half of the circle around the route.
    SceneObject& wall = engine.createObject("Cliff");
    wall.setTag("Changjing");
    // The box is centred at z = 50 and reaches along the route past z = 25, 50 and 75, where the
    // pivot is when the three taps fall due.
    wall.transform().setPosition({60.0f, 100.0f, 50.0f});
    wall.addComponent<Platform::BoxCollider>().setSize({100.0f, 200.0f, 200.0f});
    engine.frame();
    // 75 times 0.888888 is about 66.67, the farthest a note may lie from the route.
    EXPECT_NEAR(p.mapNote->radius, 75.0f * 0.888888f, 1e-3f);
    p.mapNote->startCircleAngleInRad = glm::radians(90.0f); // straight into the wall
    // Starting 40 m out on the wall's side means a spawn that took no notice of the scenery would
    // be likely to land in it.
    p.mapNote->startCircleRadius = 40.0f;
    runSeconds(1.6);
    ASSERT_EQ(p.mapNote->spawned(), 3);
    auto* physics = engine.subsystem<Platform::PhysicsSystem>();
    for (int i = 0; i < 3; ++i) {
        SceneObject* note = Spawned(p, i);
        const glm::vec3 at = note->transform().position();
        // A note is clear when no solid collider tagged as scenery lies within 15 m of it.
        // Triggers are ignored, which leaves out the notes' own spheres.
        bool clear = true;
        for (Platform::Collider* c :
             physics->overlapSphere(at, 15.0f, Platform::kAllLayers, Platform::TriggerQuery::Ignore))
            clear = clear && c->tag() != "Changjing";
        EXPECT_TRUE(clear) << "note " << i << " at " << at.x << "," << at.y;
        const glm::vec2 offset = note->getComponent<NoteObjController>()->localPosition;
        EXPECT_LE(glm::length(offset), p.mapNote->radius + 1e-3f);
    }
}

TEST_F(AuthoringTools, APreviewNoteShowsAroundItsTimeAndBurstsOnceWhenThePlayerFliesThrough) {
    Preview p = Make(kThreeTaps, Pitches({"c4", "e4", "g4"}));
    // Only the first tap has fallen due by 0.6 s, so note 0 exists with its time at 0.5 s.
    runSeconds(0.6);
    SceneObject* note = Spawned(p, 0);
    ASSERT_NE(note, nullptr);
    auto* controller = note->getComponent<NoteObjController>();
    auto* mesh = note->getComponentInChildren<Platform::MeshRenderer>();

    // 11 s past its time on the animation it hides (checked on every 200th frame).
    p.animation->currentClipState()->time = 13.0f;
    // Any 201 frames in a row include a 200th one, so the check runs at least once wherever the
    // count stands now.
    engine.runFrames(201);
    EXPECT_FALSE(mesh->enabled());
    // Back to half a second after the note's time, well inside the span in which it shows.
    p.animation->currentClipState()->time = 1.0f;
    engine.runFrames(201);
    EXPECT_TRUE(mesh->enabled());

    SceneObject& player = engine.createObject("Player");
    player.setTag("Player");
    // The player starts 50 m away, far more than the two radii of 5 and 1 together, and physics
    // runs with it there first. The move onto the note is then a real entry into the trigger.
    player.transform().setPosition(note->transform().position() + glm::vec3(0, 0, 50));
    player.addComponent<Platform::SphereCollider>().setRadius(1.0f);
    runSeconds(0.1);
    player.transform().setPosition(note->transform().position());
    runSeconds(0.1);
    EXPECT_EQ(log.count(LogLevel::Info, "哟呵呵？"), 1);
    EXPECT_TRUE(controller->isHitted);
    EXPECT_FALSE(mesh->enabled());
    // A second hit must leave the note as it is, with its removal still pending.
    controller->SthHitMe(); // once only
    EXPECT_TRUE(controller->isInvoking("DestroyThis"));
    // One second after the player was moved onto the note, longer than the 0.8 s a burst particle
    // can live.
    runSeconds(0.9);
    EXPECT_EQ(Spawned(p, 0), nullptr) << "gone once its burst is over";
}

// Make builds the flyer and the container for its lines; until a test calls it both pointers are
// null. The fade test needs neither.
class PathTools : public Testing::EngineTest {
protected:
    Platform::StandardSubsystems systems = addSubsystems({.animation = true, .physics = true});
    SceneObject* lines = nullptr;
    SceneObject* flyer = nullptr;

    // A flyer on the straight path drawing its lines under "Lines"; with a trail the lines follow
    // the flyer's animation.
    void Make(bool trail) {
        // As in the preview rig, nothing wakes until the scope ends, so the drawing starts with
        // its pivot, its container and any trail animation in place.
        Platform::Engine::ConstructionScope scope(engine);
        lines = &engine.createObject("Lines");
        auto& holder = lines->addComponent<PathLineControllerHolder>();
        flyer = &engine.createObject("Flyer");
        // Where the route starts: the first line starts at the flyer's own place.
        flyer->transform().setPosition({0.0f, 100.0f, 0.0f});
        auto& animation = flyer->addComponent<Platform::Animation>();
        animation.addClip(StraightPath(), "TestPath");
        animation.setClip(animation.state("TestPath").clip());
        animation.play();
        // Without an animation the holder has no clock to age the lines by, and they all stay.
        if (trail)
            holder.animation = &animation;
        auto& draw = flyer->addComponent<DrawFlyerPath>();
        draw.pivot = flyer;
        draw.Container = lines;
    }
    std::vector<std::string> LineNames() const {
        std::vector<std::string> names;
        for (SceneObject* child : lines->children())
            names.push_back(child->name());
        return names;
    }
};

TEST_F(PathTools, ThePathIsDrawnAsLinesOfTenSecondsWithAVertexEveryTenthStep) {
    Make(false);
    // Lines begin at about 0, 10 and 20 s, so 25 s leaves the third one half drawn.
    runSeconds(25.0);
    EXPECT_EQ(LineNames(), (std::vector<std::string>{"line_0", "line_1", "line_2"}));
    auto* first = lines->find("line_0")->getComponent<Platform::LineRenderer>();
    const auto& points = first->positions();
    // The start point, then one vertex every 10 steps of 0.02 s for 10 s (the last may fall to the
    // next line, as the seconds are summed in floats).
    ASSERT_GE(points.size(), 50u);
    ASSERT_LE(points.size(), 51u);
    EXPECT_EQ(points.front(), glm::vec3(0.0f, 100.0f, 0.0f));
    // Ten steps of 0.02 s at 50 m/s are 10 m between vertices. The loop begins at 2 to leave out
    // the gap between the start point and the first vertex.
    for (std::size_t i = 2; i < points.size(); ++i)
        EXPECT_NEAR(points[i].z - points[i - 1].z, 10.0f, 0.01f) << i;
    // Each line starts where the last one ended: the route has no gaps.
    auto* second = lines->find("line_1")->getComponent<Platform::LineRenderer>();
    EXPECT_EQ(second->positions().front(), points.back());
    EXPECT_NEAR(lines->find("line_2")->getComponent<PathLineController>()->createTime, 20.0f, 0.1f);
}

TEST_F(PathTools, ATrailKeepsOnlyTheLinesOfTheLastElevenSeconds) {
    Make(true);
    // At 40 s line_0 and line_1, which ended by about 10 and 20 s, must be gone, while line_3 runs
    // from about 30 s. A line_4 may just have begun, so one or two lines are allowed.
    runSeconds(40.0);
    const std::vector<std::string> names = LineNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "line_0"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "line_1"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "line_3"), 1);
    EXPECT_LE(names.size(), 2u);
    for (SceneObject* child : lines->children())
        EXPECT_TRUE(child->getComponent<Platform::LineRenderer>()->enabled());
}

TEST_F(PathTools, AFadeFollowsItsCurveAndKeepsTheColour) {
    // Between keys the value is linear: halfway from 1.0 to 0.2 is 0.6. Past the last key at 2 s
    // the curve does not hold at 1.0 but goes on, so 2.5 s gives 0.6 again.
    const std::pair<float, float> curve[] = {
        {0.0f, 1.0f}, {0.5f, 0.6f}, {1.0f, 0.2f}, {1.5f, 0.6f}, {2.5f, 0.6f}};
    FadeCurve fade{{{0.0f, 1.0f}, {1.0f, 0.2f}, {2.0f, 1.0f}}};
    for (auto [time, value] : curve)
        EXPECT_NEAR(fade.Evaluate(time), value, 1e-5f) << time;

    SceneObject& marker = engine.createObject("Marker");
    auto shared = Platform::Material::create("Velomir/Unlit/Transparent");
    shared->setColor({0.2f, 0.4f, 0.8f, 1.0f});
    marker.addComponent<Platform::MeshRenderer>(Platform::Meshes::sphere(1.0f, 8, 6), shared);
    auto& fader = marker.addComponent<PathFadeOutIn>();
    fader.anim = fade;
    runSeconds(1.0);
    const glm::vec4 color = fader.m_Material->getColor("_Color");
    // The curve changes by 0.8 a second, so 0.05 allows the fader's last update to be about 0.06 s
    // away from the engine's time.
    EXPECT_NEAR(color.a, fade.Evaluate(static_cast<float>(engine.time().time)), 0.05f);
    // The curve is near its lowest value of 0.2 after one second, so this shows that the fade
    // really ran and did not stay at 1.0.
    EXPECT_LT(color.a, 0.5f);
    EXPECT_EQ(glm::vec3(color), glm::vec3(0.2f, 0.4f, 0.8f));
    // Its own copy: the shared material is untouched.
    EXPECT_EQ(shared->getColor("_Color").a, 1.0f);
}

} // namespace
} // namespace Corvane::Velomir::Notes
