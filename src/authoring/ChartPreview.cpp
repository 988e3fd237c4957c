/*
 * Builds a scene that flies a level's route in a loop while a song's notes are spawned around it,
 * with a line of text showing the progress. The level's scenery comes first, then the note
 * records, then a rig whose animation carries the pivot, the marker and the camera together.
 * MapNote on that rig joins the parts: it is given the records, the pivot, the container and the
 * note template. The readout only reads MapNote's figures. Registration stores the builder, and
 * the objects are made when the scene is built.
 */
#include <cstdio>

#include "authoring/AuthoringKit.h"
#include "authoring/AuthoringScenes.h"
#include "content/Aircraft.h"
#include "content/LevelBuilders.h"
#include "content/LevelContent.h"
#include "content/LevelKit.h"
#include "notes/H_NoteLoader.h"
#include "notes/NoteToKeyBoardMap.h"
#include "notes/tools/MapNote.h"
#include "notes/tools/NoteObjController.h"
#include "platform/anim/Animation.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir::Authoring {

using namespace Platform;

namespace {

// Registering the template and asking for it in notePrefab1 both go through this name, so the two
// cannot drift apart.
constexpr const char* kPreviewNote = "PreviewNote";

// The preview's note: a ring facing the route, a burst for a hit, a trigger to be flown through.
void BuildPreviewNote(SceneObject& root) {
    Engine& engine = root.engine();
    SceneObject& ring = engine.createObject("Ring", &root.transform());
    auto gold = Material::create("Velomir/Lit");
    gold->setColor({1.0f, 0.78f, 0.25f, 1.0f});
    gold->setColor("_EmissionColor", {0.35f, 0.22f, 0.02f, 1.0f});
    ring.addComponent<MeshRenderer>(Meshes::torus(5.0f, 0.9f, 28, 10), gold);
    SceneObject& burst = engine.createObject("Burst", &root.transform());
    auto& ps = burst.addComponent<ParticleSystem>();
    // With this off and the rate at zero, the system emits nothing until it is played, and then
    // only its one burst.
    ps.playOnAwake = false;
    ps.startLifetime = FloatRange(0.4f, 0.9f);
    ps.startSpeed = FloatRange(8.0f, 16.0f);
    ps.startSize = FloatRange(0.6f, 1.4f);
    ps.startColor = {1.0f, 0.85f, 0.4f, 1.0f};
    ps.rateOverTime = 0.0f;
    ps.bursts.push_back({0.0f, 24, 32, 1, 0.01f});
    auto sparks = Material::create("Velomir/Additive");
    sparks->setMainTexture(Texture::softCircle(64, 0.3f));
    ps.setMaterial(sparks);
    // The radius matches the 5 given to the torus, so the trigger fills the ring; change both
    // together.
    root.addComponent<SphereCollider>().setRadius(5.0f);
    root.getComponent<SphereCollider>()->setTrigger(true);
    root.addComponent<AudioSource>();
    auto& controller = root.addComponent<Notes::NoteObjController>();
    controller.ps = &ps;
}

// The song's time, the notes spawned and the start point, on one line.
class PreviewReadout : public Component {
public:
    Ref<Notes::MapNote> preview;
    Ref<Text> label;
    int song = 0;

protected:
    void update() override {
        // Both references are set after the component is added, so they are tested before use. The
        // text is rebuilt on every sixth frame, about ten times a second at 60 frames a second.
        // startPos is a fraction: 0.25 prints as 25%.
        Notes::MapNote* mapNote = preview.get();
        Text* text = label.get();
        if (!mapNote || !text || engine().time().frameCount % 6 != 0)
            return;
        char line[160];
        std::snprintf(line, sizeof line, "歌曲 %d   %.1f s (%.0f%%)   音符 %d / %zu", song, mapNote->startSec,
                      mapNote->startPos * 100.0f, mapNote->spawned(), mapNote->snl.size());
        text->setText(line);
    }
};

void BuildChartPreview(Engine& engine, int song, float start) {
    // The scope lasts until the function returns, so the fields assigned after each addComponent
    // are still set inside it.
    Engine::ConstructionScope scope(engine);
    const Content::LevelContent& level = Content::Level(song);
    // The song number also serves as the level index. The level is built before the preview's own
    // objects, so the tagging loop below meets none of them.
    Content::LevelBuilderFor(song).build(engine, level, true).finish();
    Content::ApplyLook(engine, level.look);
    // The scenery the notes keep clear of.
    for (Collider* collider : engine.findObjectsOfType<Collider>(true))
        if (collider->object().tag() == "Untagged")
            collider->object().setTag("Changjing");

    engine.createObject("NoteLoader").addComponent<Notes::H_NoteLoader>();
    // One path serves both the note records and the audio clip: song 3 reads "songs/song3" for
    // each.
    const std::string holderPath = "songs/song" + std::to_string(song);
    std::optional<Notes::NoteToKeyBoardMap> holder;
    if (std::optional<std::string> text = Resources::loadText(holderPath))
        holder = Notes::NoteToKeyBoardMap::FromJson(*text);
    if (!holder) {
        Log::error("The preview has no note records for song " + std::to_string(song) + " (" + holderPath +
                   ")");
        // The holder is dereferenced below in either case, so a default one stands in and the
        // scene still opens, with the error in the log.
        holder.emplace();
    }

    SceneObject& rig = engine.createObject("PreviewRig");
    auto& animation = rig.addComponent<Animation>();
    AnimationState& route = animation.addClip(level.path.clip, level.animationName);
    // The route loops here and the song below, so neither runs out while the author watches.
    route.wrapMode = WrapMode::Loop;
    animation.setClip(level.path.clip);
    auto& songSource = rig.addComponent<AudioSource>();
    songSource.setLoop(true);
    // The component is constructed from the local holder, which ends with this function; MapNote
    // is pointed at the component, not at the local.
    auto& records = rig.addComponent<Notes::NoteToKeyBoardMap>(*holder);
    records.audioClip = AudioClips::load(holderPath, AudioClips::Decode::WhenPlayed);

    SceneObject& pivot = engine.createObject("NotePosPivot", &rig.transform());
    SceneObject& marker = engine.createObject("Marker", &pivot.transform());
    marker.addComponent<MeshRenderer>(
        Content::SmallPlaneMesh({0.25f, 0.45f, 0.85f, 1.0f}, {0.95f, 0.95f, 0.92f, 1.0f}),
        Content::Kit::FlatLit());
    // Behind and above the pivot, so the notes appear ahead and then pass by.
    Camera& camera = WorkCamera(engine, glm::vec3(0.0f), {}, 6000.0f);
    // Parented before it is placed, so the next two lines give a pose in the rig's space and the
    // camera turns with the route. Tilted 8 degrees down, the view axis drops 120 x tan 8°, about
    // 17 units, by the time it reaches the pivot. From 22 up it passes some 5 units above the
    // marker, which therefore shows just below the middle.
    camera.object().transform().setParent(&rig.transform(), false);
    camera.object().transform().setLocalPosition({0.0f, 22.0f, -120.0f});
    camera.object().transform().setLocalEulerAngles({8.0f, 0.0f, 0.0f});

    // The container stays outside the rig, so the notes in it keep their place in the world while
    // the rig flies past them.
    SceneObject& container = engine.createObject("NoteContainer");
    container.addComponent<Notes::NoteObjControllerHolder>().animation = &animation;

    engine.registerTemplate(kPreviewNote, BuildPreviewNote);
    auto& preview = rig.addComponent<Notes::MapNote>();
    preview.noteToKeyBoardMap = &records;
    preview.notePosPivot = &pivot;
    preview.noteContainer = &container;
    preview.notePrefab1 = ObjectTemplate{kPreviewNote};
    preview.startSec = start;

    SceneObject& canvas = WorkCanvas(engine);
    auto& readout = canvas.addComponent<PreviewReadout>();
    readout.preview = &preview;
    readout.song = song;
    readout.label = &Label(canvas, "Readout", "", {0.0f, 1.0f}, {340.0f, -34.0f}, {640.0f, 44.0f}, 26);
    readout.label->alignment = TextAnchor::MiddleLeft;
}

} // namespace

void RegisterChartPreview(Engine& engine, int song, float start) {
    // The song and start are captured by value because the builder runs after this function has
    // returned.
    engine.registerScene(kChartPreviewScene, [song, start](Engine& e) { BuildChartPreview(e, song, start); });
}

} // namespace Corvane::Velomir::Authoring
