#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "content/CustomLevel.h"
#include "content/FlightInterface.h"
#include "content/GuideContent.h"
#include "content/LevelContent.h"
#include "content/NoteTemplates.h"
#include "content/PlaneModels.h"
#include "content/RimPractice.h"
#include "content/SettingsPanel.h"
#include "content/ShopRooms.h"
#include "content/StartScreens.h"
#include "control/ControlManager.h"
#include "control/GyroController.h"
#include "control/StickController.h"
#include "flow/Feiji_guochang.h"
#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "flow/LoadingController.h"
#include "flow/SoundManager.h"
#include "guide/Guide.h"
#include "notes/H_NoteLoader.h"
#include "notes/H_NoteManager.h"
#include "notes/H_NotePool.h"
#include "notes/H_PreFlight.h"
#include "notes/NotePatternController.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/CameraFader.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "scoring/Combo.h"
#include "scoring/HealthSystem.h"
#include "scoring/ScoreSystem.h"
#include "services/ALManager.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"
#include "services/GAManager.h"
#include "services/OpenadManager.h"
#include "settings/LocalizationManager.h"
#include "shop/H_ChangeFlight.h"
#include "shop/PromptWindow.h"
#include "shop/RayClick.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {

// Metres: about two pixels of the chase camera's view at the phone's size.
constexpr float k_planeOutlineWidth = 0.08f;
constexpr const char* kSoundEffects[] = {"SFXPickup", "SFXHit", "SFXCrash", "book1", "book2", "book3",
                                         "book4",     "book5",  "unlock",   "miss",  "didi",  "didi_end"};
constexpr const char* kMusic[] = {"adventures_in_magical", "kashmir"};

SceneObject& child(SceneObject& parent, const char* name) {
    return parent.engine().createObject(name, &parent.transform());
}

// The order carries meaning: LoadClips keeps it and the sounds are picked by how many notes
// remain, so the first entry belongs to the smallest count.
constexpr const char* kGuideNodeSounds[] = {"marimba_64", "marimba_59", "marimba_56", "marimba_52"};

// The clips that exist; the sound manager itself reports a name it is asked for and lacks.
template <std::size_t N> ClipList LoadClips(const char* const (&names)[N], const char* folder) {
    // A clip that fails to load is left out rather than stored as null, so users of the list need
    // no null check, but an index matches the name table only when the clips before it loaded.
    ClipList clips;
    for (const char* name : names)
        if (auto clip = AudioClips::load(std::string(folder) + "/" + name))
            clips.push_back(clip);
    return clips;
}

void BuildGameManager(SceneObject& root) {
    // The player's language first: everything the game manager says at start-up is in it.
    root.addComponent<Settings::LocalizationManager>();
    auto& gameManager = root.addComponent<GameManager>();
    // The two prefabs are held by template name, so these strings must match the ones given to
    // registerTemplate in RegisterTemplates.
    gameManager.TTPrefab = ObjectTemplate{"Flight"};
    gameManager.noteManagerPrefab = ObjectTemplate{"NoteManager"};
    root.addComponent<LoadingController>();
    root.addComponent<H_LevelManager>();
    root.addComponent<Notes::H_NoteLoader>();
    auto& sound = root.addComponent<SoundManager>();
    sound.sounds = LoadClips(kSoundEffects, "sfx");
    sound.music = LoadClips(kMusic, "music");
    // The practice notes' sounds, by the number of notes still to hit: a rising arpeggio up to C6.
    sound.m_guideNodeSounds = LoadClips(kGuideNodeSounds, "marimba");
    // The facades first: the plugins register with them when they start.
    root.addComponent<AnalyticsManager>();
    root.addComponent<GAManager>();
    root.addComponent<ALManager>();
    root.addComponent<AdManager>();
    root.addComponent<OpenadManager>();

    SceneObject& canvas = child(root, "Canvas");
    // The window must be the canvas's first child and carry its component before BuildPromptWindow
    // runs, since that call builds the message and buttons and wires them to it. The canvas is
    // hidden only once this is done.
    child(canvas, "PromptWindow").addComponent<PromptWindow>();
    BuildPromptWindow(canvas);
    canvas.setActive(false);
    BuildSettingsPanel(child(root, "SettingCanvas"));
    BuildStartUpParts(root);
}

// Every level's path, under its animation name. A level's content (ground and path) is built
// when its path is first asked for, so a run pays only for the levels it flies.
void AddLevelPaths(Animation& animation) {
    for (int i = 0; i < 10; ++i)
        animation.addClip(GameManager::kSceneTable[i].animationName, [i] { return Level(i).path.clip; });
    // An imported song's route, made when one is set up (CustomLevel).
    animation.addClip(GameManager::kCustomScene.animationName, [] {
        const LevelContent* custom = CustomLevel();
        return custom ? custom->path.clip : Level(0).path.clip;
    });
}

// The fly-past: from behind the camera, over the aeroplane and away ahead, in about 6 seconds.
std::shared_ptr<AnimationClip> FlyPastClip() {
    // Position and rotation have separate keys: four positions two seconds apart, three rotations
    // three seconds apart. Along z the aeroplane goes from -90 to 180, and the roll swings from
    // -25 to 20 degrees on the way.
    auto clip = AnimationClip::create("feiji_guochang");
    clip->setWrapMode(WrapMode::Once);
    clip->track()
        .interpolation(PositionInterpolation::CatmullRom)
        .position(0.0f, {-30.0f, 2.0f, -90.0f})
        .position(2.0f, {-10.0f, 14.0f, -20.0f})
        .position(4.0f, {8.0f, 22.0f, 60.0f})
        .position(6.0f, {30.0f, 40.0f, 180.0f})
        .euler(0.0f, {-8.0f, 15.0f, -25.0f})
        .euler(3.0f, {-12.0f, 12.0f, -10.0f})
        .euler(6.0f, {-15.0f, 8.0f, 20.0f});
    return clip;
}

void BuildFlightRig(SceneObject& root) {
    Engine& engine = root.engine();
    auto& animation = root.addComponent<Animation>();
    AddLevelPaths(animation);

    SceneObject& cameras = child(root, "Cameras");
    SceneObject& container = child(cameras, "RealCameraContainer");
    SceneObject& realCamera = child(container, "RealCamera");
    // Behind and a little above the path, so the whole control circle and the rings ahead show.
    realCamera.transform().setLocalPosition({0.0f, 16.0f, -62.0f});
    realCamera.transform().setLocalEulerAngles({8.0f, 0.0f, 0.0f});
    realCamera.setTag("MainCamera");
    auto& camera = realCamera.addComponent<Camera>();
    camera.fieldOfView = 60.0f;
    camera.nearClip = 0.5f;
    camera.farClip = 5000.0f;
    camera.clear = CameraClear::Sky;
    camera.setMain();
    auto& fader = realCamera.addComponent<CameraFader>();
    fader.initialColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // Taps on the pause menu's 3D controls.
    realCamera.addComponent<RayClick>();
    SceneObject& ui = child(realCamera, "VRCameraUI");
    child(ui, "PauseBtn");
    child(ui, "ComboTitle").addComponent<ScoreSystem::Combo>();
    SceneObject& result = child(ui, "ResultUI");
    result.addComponent<ScoreSystem::ScoreSystem>();
    result.setActive(false);
    SceneObject& guide = child(ui, "Guide");
    SceneObject& anchor = child(realCamera, "PauseMenuAnchor");
    anchor.transform().setLocalPosition({0.0f, 0.0f, 12.0f});

    SceneObject& returnUi = child(root, "ReturnUI");
    child(returnUi, "Image");
    BuildPauseMenu(returnUi);
    returnUi.setActive(false);

    SceneObject& vehicles = child(root, "Vehicles");
    auto& control = vehicles.addComponent<InputController::ControlManager>();
    control.gyroController = &vehicles.addComponent<InputController::GyroController>();
    control.stickController = &vehicles.addComponent<InputController::StickController>();
    vehicles.addComponent<ScoreSystem::HealthSystem>();
    BuildFlightInterface(ui, camera, vehicles);
    child(vehicles, "FlyerPlayership");
    SceneObject& player = child(vehicles, "RealFlyer");
    control.m_target = &player;
    BuildGuide(guide, vehicles, player);
    guide.setActive(false);
    SceneObject& mesh = child(player, "Mesh");
    auto material = Material::create("Velomir/Lit");
    // A pale rim around the flown aeroplane, so a red one stays apart from red rock and from a
    // night sky.
    auto outline = Material::create("Velomir/Unlit");
    outline->setColor({1.0f, 0.96f, 0.84f, 1.0f});
    outline->cull = CullMode::Front;
    // Every aeroplane's model; the one chosen in the shop is shown when a level is set up.
    auto& models = root.addComponent<H_ChangeFlight>();
    for (int i = 0; i < kPlaneCount; ++i) {
        SceneObject& model = child(mesh, ("Flight" + std::to_string(i)).c_str());
        MeshPtr planeMesh = PlaneMesh(i);
        model.addComponent<MeshRenderer>(planeMesh, material);
        child(model, "Outline")
            .addComponent<MeshRenderer>(OutlineMesh(*planeMesh, k_planeOutlineWidth), outline);
        model.setActive(i == 0);
        models.flights.emplace_back(&model);
    }

    SceneObject& flyPast = child(root, "TransitionPlane");
    auto& flyPastAnimation = flyPast.addComponent<Animation>();
    auto clip = FlyPastClip();
    flyPastAnimation.addClip(clip, clip->name());
    flyPastAnimation.setClip(clip);
    SceneObject& flyPastMesh = child(flyPast, "Mesh");
    flyPastMesh.addComponent<MeshRenderer>(
        TrainerMesh({0.25f, 0.45f, 0.85f, 1.0f}, {0.95f, 0.95f, 0.95f, 1.0f}), material);
    flyPast.addComponent<Feiji_guochang>();
    (void)engine;
}

void BuildNoteManager(SceneObject& root) {
    auto& manager = root.addComponent<Notes::H_NoteManager>();
    for (int i = 0; i < 10; ++i) {
        // Read when a level sets its song: a level start reads one of the ten.
        manager.songResources.push_back("songs/song" + std::to_string(i));
        manager.vols.push_back(0.8f);
    }
    // The custom slot after the ten songs: the imported song set up last, read already from the
    // data folder (its resource name stays empty, so nothing reads over it).
    if (const CustomSongSlot* custom = CustomSong()) {
        manager.songResources.emplace_back();
        manager.noteToKeyBoardMap.resize(manager.songResources.size());
        manager.songsWeHave.resize(manager.songResources.size());
        manager.noteToKeyBoardMap.back() = custom->holder;
        manager.songsWeHave.back() = custom->music;
        manager.vols.push_back(0.8f);
    }
    SceneObject& source = child(root, "Audio Source");
    manager.audioSong = &source.addComponent<AudioSource>();
    // The song follows the music volume; the notes' own clips are effects, the player's doing.
    manager.audioSong->setGroup(AudioGroup::Music);

    SceneObject& preFlightParent = child(root, "PreFlightParent");
    auto& pathAnimation = preFlightParent.addComponent<Animation>();
    AddLevelPaths(pathAnimation);
    SceneObject& marker = child(preFlightParent, "PreFlightPrefab");
    auto& preFlight = marker.addComponent<H_PreFlight>();
    preFlight.myAnimation = &pathAnimation;
    preFlight.flightTakeOffDelay = 3.0f;
    manager.preFlight = &marker;
    manager.preFlightComponent = &preFlight;
    BuildFocusMarker(child(root, "Focus"));

    manager.notePatternController = &root.addComponent<Notes::NotePatternController>();
    auto& pool = root.addComponent<Notes::H_NotePool>();
    ConfigureNotePool(pool);
    manager.notePool = &pool;
    manager.baseMaterial = NewNoteBaseMaterial();
    manager.nodeTextureLight = NoteTextureLight();
    manager.nodeTextureDark = NoteTextureDark();
}

} // namespace

void RegisterTemplates(Engine& engine) {
    // These names are the keys the game manager's ObjectTemplate values refer to. Registering only
    // stores the builder; the tree is made when the template is instantiated.
    engine.registerTemplate("GameManager", BuildGameManager);
    engine.registerTemplate("Flight", BuildFlightRig);
    engine.registerTemplate("NoteManager", BuildNoteManager);
    RegisterNoteTemplates(engine);
}

void RegisterGame(Engine& engine) {
    RegisterTemplates(engine);
    RegisterLevelScenes(engine);
    RegisterCustomLevelScene(engine);
    RegisterStartScreens(engine);
    RegisterShopScenes(engine);
    RegisterRimPractice(engine);
}

} // namespace Corvane::Velomir::Content
