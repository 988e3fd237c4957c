#include "content/CustomLevel.h"

#include <algorithm>
#include <cmath>

#include "content/LevelBuilders.h"
#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "notes/H_NoteManager.h"
#include "platform/anim/Animation.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/render/RenderSystem.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {
// The song starts this long after the route does (the note manager's lead before the music).
constexpr float kSongAfterRoute = 4.0f;
// The route goes on past the level's end for the pre-flight marker's lead and the fly-past.
constexpr float kRouteTail = 3.0f + 9.0f + 3.0f;

std::unique_ptr<LevelContent>& Current() {
    static std::unique_ptr<LevelContent> level;
    return level;
}
std::unique_ptr<CustomSongSlot>& CurrentSong() {
    static std::unique_ptr<CustomSongSlot> slot;
    return slot;
}

// The turn (radians a second) of a route shaped by `turns`: each phrase turns by its own amount,
// easing in and out over the phrase, so the bank swings at the phrase's boundaries.
float TurnRate(const std::vector<Music::PathTurn>& turns, float routeSeconds) {
    const double t = static_cast<double>(routeSeconds - kSongAfterRoute);
    auto next = std::upper_bound(turns.begin(), turns.end(), t,
                                 [](double s, const Music::PathTurn& turn) { return s < turn.time; });
    if (next == turns.begin() || next == turns.end())
        return 0.0f;
    const Music::PathTurn& turn = *(next - 1);
    const double span = next->time - turn.time;
    if (span <= 0.0)
        return 0.0f;
    const double x = (t - turn.time) / span;
    return static_cast<float>(turn.turn * 3.14159265 / (2.0 * span) * std::sin(3.14159265 * x));
}

// Height over the route's clearance: the phrase's climb, eased from the phrase before.
float Lift(const std::vector<Music::PathTurn>& turns, float routeSeconds) {
    const double t = static_cast<double>(routeSeconds - kSongAfterRoute);
    auto next = std::upper_bound(turns.begin(), turns.end(), t,
                                 [](double s, const Music::PathTurn& turn) { return s < turn.time; });
    if (next == turns.begin())
        return turns.empty() ? 0.0f : std::max(0.0f, turns.front().climb);
    const Music::PathTurn& turn = *(next - 1);
    // Never under the clearance: the rings stay clear of the scenery below.
    return std::max(0.0f, turn.climb);
}

SceneBuild BuildCustomScene(Engine& engine) {
    const LevelContent* level = CustomLevel();
    if (!level)
        co_return;
    ApplyLook(engine, level->look);
    co_yield SceneStep{};
    // The meadow's own builder lays its ground, copses and river along this route.
    co_await LevelBuilderFor(0).build(engine, *level, engine.subsystem<RenderSystem>() != nullptr);
}
} // namespace

const LevelContent* CustomLevel() {
    return Current().get();
}

const CustomSongSlot* CustomSong() {
    return CurrentSong().get();
}

LevelContent MakeCustomLevel(const Music::ImportedSong& song, int look) {
    look = std::clamp(look, 0, 9);
    LevelContent level;
    // The scenery's seeds and the control circle are those of the level whose look it is.
    level.sceneIndex = look;
    level.sceneName = GameManager::kCustomScene.sceneName;
    level.animationName = GameManager::kCustomScene.animationName;
    level.ground = MeadowHills(101u + static_cast<unsigned>(look) * 17u);
    FlightPathSpec spec;
    spec.name = level.animationName;
    spec.seconds = static_cast<float>(song.info.seconds) + kSongAfterRoute + kRouteTail;
    spec.clearance += static_cast<float>(look);
    spec.seed = 7u + static_cast<unsigned>(look);
    const std::vector<Music::PathTurn> turns = song.path;
    spec.turnAt = [turns](float t) { return TurnRate(turns, t); };
    spec.liftAt = [turns](float t) { return Lift(turns, t); };
    level.path = BuildFlightPath(spec, level.ground);
    level.look = Level(look).look;
    return level;
}

bool SetCustomSong(Engine& engine, const Music::ImportedSong& song, const std::filesystem::path& dataDir,
                   std::string& why, int look) {
    GameManager* gm = GameManager::instance;
    H_LevelManager* catalogue = H_LevelManager::instance;
    if (!gm || !catalogue) {
        why = "the game is not running";
        return false;
    }
    if (song.info.audioMissing()) {
        why = "its audio is no longer at " + song.info.audio.string();
        return false;
    }
    auto music = AudioClip::openFile(song.info.audio);
    if (!music) {
        why = "its audio at " + song.info.audio.string() + " cannot be decoded";
        return false;
    }
    std::string error;
    auto holder = Notes::NoteToKeyBoardMap::FromJson(song.records, &error);
    if (!holder) {
        why = "its note records are damaged: " + error;
        return false;
    }
    // The chart is read as the resource "chart" from the song's own folder, before the game's (in
    // place of the folder of the song set up before).
    static std::filesystem::path songRoot;
    std::vector<std::filesystem::path> roots{Music::SongsFolder(dataDir) / song.info.id};
    for (const std::filesystem::path& root : Resources::roots())
        if (root != songRoot)
            roots.push_back(root);
    songRoot = roots.front();
    Resources::setRoots(roots);
    holder->smFileObjResoucesName = "chart";

    if (look < 0)
        look = song.info.look;
    Current() = std::make_unique<LevelContent>(MakeCustomLevel(song, look));
    CurrentSong() = std::make_unique<CustomSongSlot>(CustomSongSlot{*holder, music});
    // The rig keeps the route it flew last: this song's replaces it.
    if (SceneObject* rig = gm->TTObj_InScene.get())
        if (auto* animation = rig->getComponent<Animation>())
            animation->addClip(Current()->path.clip, GameManager::kCustomScene.animationName);
    gm->customSong = GameManager::CustomSong{song.info.id, look};
    catalogue->SetCustomLevel(Velomir::Level(GameManager::kCustomLevel, GameManager::kCustomLevel,
                                             static_cast<float>(song.info.seconds) + kSongAfterRoute, 0));
    (void)engine;
    return true;
}

void RegisterCustomLevelScene(Engine& engine) {
    engine.registerSteppedScene(GameManager::kCustomScene.sceneName,
                                [](Engine& e) { return BuildCustomScene(e); });
}

} // namespace Corvane::Velomir::Content
