#include "notes/H_NoteManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "notes/Focus.h"
#include "notes/H_LongNote.h"
#include "notes/H_Note.h"
#include "notes/H_NoteLoader.h"
#include "notes/H_NotePool.h"
#include "notes/H_PreFlight.h"
#include "notes/NotePatternController.h"
#include "notes/NoteReporter.h"
#include "notes/NoteUtility.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "settings/Setting.h"

namespace Corvane::Velomir::Notes {

using namespace Platform;

namespace {

// Scenes whose bright skies and ground want the dark note texture.
constexpr std::array<std::string_view, 6> k_darkTextureScenes = {"H_Test3", "H_Test5", "H_Test4",
                                                                 "SenLin",  "ShaMo",   "H_Test6"};

// Links a scene to the flight path and song that a debug run uses there; the scene name must match
// exactly.
struct DebugScene {
    std::string_view scene;
    std::string_view animation;
    int song;
};
constexpr std::array<DebugScene, 9> k_debugScenes = {{{"H_Test4", "H_Test4", 0},
                                                      {"H_Test2", "PhysicsRecord001", 1},
                                                      {"H_Test", "H_Test", 2},
                                                      {"SenLin", "SenLin", 3},
                                                      {"SenLin_Night", "SenLin_Night", 4},
                                                      {"H_Test6", "h_test6", 5},
                                                      {"H_Test3", "H_Test3", 6},
                                                      {"H_Test5", "h_test5", 7},
                                                      {"H_Test2_forXY", "PhysicsRecord001", 1}}};

// Layer of the scenery that debug runs draw only near the camera.
constexpr int k_debugNearLayer = 10;
constexpr float k_debugNearDistance = 15.0f;

} // namespace

// ---- set-up

void H_NoteManager::SetLevelDifficult(float scale, float maxRadius, float playerRadius) {
    if (notePatternController)
        notePatternController->MaxRadius(maxRadius);
    // The scale has a floor of 0.5. With a scale of 2, a normal radius of 1 and a player radius of
    // 0.5, single notes are hit within 2.5 and long ones within 1.5, because SetNote scales single
    // notes alone.
    m_nodeScale = std::max(scale, 0.5f);
    m_hitArea = m_nodeScale * m_nodeNormalRadius + playerRadius;
    m_longNodeHitArea = playerRadius + m_nodeNormalRadius;
}

void H_NoteManager::ReadSong(int songIndex) {
    if (songIndex < 0 || songIndex >= static_cast<int>(songResources.size()))
        return;
    const auto index = static_cast<std::size_t>(songIndex);
    if (m_songRead.size() < songResources.size()) {
        // Sized once for every song, so that a holder handed out stays where it is.
        m_songRead.resize(songResources.size(), false);
        noteToKeyBoardMap.resize(std::max(noteToKeyBoardMap.size(), songResources.size()));
        songsWeHave.resize(std::max(songsWeHave.size(), songResources.size()));
    }
    if (m_songRead[index] || songResources[index].empty())
        return;
    m_songRead[index] = true;
    const std::string& resource = songResources[index];
    // A song not written yet keeps an empty holder (no notes: the level is refused).
    if (auto text = Resources::loadText(resource, FileKind::NoteRecords))
        if (auto holder = NoteToKeyBoardMap::FromJson(*text))
            noteToKeyBoardMap[index] = *holder;
    // A level plays one song: it decodes once the level hands it to the song source.
    songsWeHave[index] = AudioClips::load(resource, AudioClips::Decode::WhenPlayed);
}

const NoteToKeyBoardMap* H_NoteManager::SongRecords(int songIndex) {
    ReadSong(songIndex);
    if (songIndex < 0 || songIndex >= static_cast<int>(noteToKeyBoardMap.size()))
        return nullptr;
    return &noteToKeyBoardMap[static_cast<std::size_t>(songIndex)];
}

void H_NoteManager::SetSong(int songIndex) {
    ReadSong(songIndex);
    if (songIndex < 0 || songIndex >= static_cast<int>(noteToKeyBoardMap.size())) {
        Log::error("Song " + std::to_string(songIndex) + " has no note records");
        notes.clear();
        return;
    }
    if (audioSong && songIndex < static_cast<int>(songsWeHave.size()))
        audioSong->setClip(songsWeHave[songIndex]);
    notes = NoteUtility::NoteToKeyBoardMapToNotes(noteToKeyBoardMap[songIndex]);
    int longNodeCount = 0;
    if (!LongNodeTotal(longNodeCount)) {
        // The score's maxima are ints; a song whose long notes cannot be counted in one would
        // report nonsense (or worse) at its end, so it is refused like a song without a chart.
        Log::error("Song " + std::to_string(songIndex) +
                   ": its long notes make more points than can be counted (" + std::to_string(longNodeCount) +
                   " long notes, a point every " + std::to_string(intervalOfLongNote) +
                   " s); the song has no notes");
        notes.clear();
    }
}

std::string H_NoteManager::SongProblem(int songIndex) const {
    const Platform::AudioClip* music = songIndex >= 0 && songIndex < static_cast<int>(songsWeHave.size())
                                           ? songsWeHave[static_cast<std::size_t>(songIndex)].get()
                                           : nullptr;
    if (!music)
        return "its music (songs/song" + std::to_string(songIndex) + ") is missing or cannot be decoded";
    // Notes are judged against the music's playback position, which stops at its end: a note
    // after the end would never come, and a truncated file would end the melody early in silence.
    constexpr double k_tolerance = 0.05;
    // Relies on the notes being in time order, so that the last one is the latest. Against 60.00 s
    // of music a last note at 60.04 passes and one at 60.06 is reported; the length of a final
    // hold is not counted.
    if (!notes.empty() && static_cast<double>(notes.back().time) > music->length() + k_tolerance) {
        char figures[96];
        std::snprintf(figures, sizeof figures, "lasts %.2f s but its chart runs to %.2f s", music->length(),
                      static_cast<double>(notes.back().time));
        return "its music (songs/song" + std::to_string(songIndex) + ") " + figures +
               "; the file may be cut short";
    }
    return {};
}

// Adds up the trail points of the long notes, those of at least 1 s, or returns nothing if the sum
// exceeds an int. The count is added to longNodeCount without resetting it, so the caller passes
// in zero. At an interval of 0.5 s a hold of 1.25 s makes 2.5, rounded to 2 points, and one of
// 1.75 s makes 3.5, rounded to 4.
std::optional<int> H_NoteManager::LongNodeTotal(int& longNodeCount) const {
    std::int64_t total = 0;
    bool fits = true;
    for (const Note& note : notes) {
        if (note.length < 1.0f)
            continue;
        ++longNodeCount;
        // Nearest integer with halves to even, in single precision as the notes are stored.
        float quotient = note.length / intervalOfLongNote;
        // Written as a negated range so that NaN fails it too, as does the infinity from a zero
        // interval. INT_MAX becomes 2147483648 as a float, hence the strict comparison.
        if (!(quotient >= 0.0f && quotient < static_cast<float>(std::numeric_limits<int>::max()))) {
            fits = false;
            // Goes on after a failure so that longNodeCount still covers the whole song for the
            // error message.
            continue;
        }
        total += static_cast<std::int64_t>(std::nearbyint(quotient));
        fits = fits && total <= std::numeric_limits<int>::max();
    }
    if (!fits)
        return std::nullopt;
    return static_cast<int>(total);
}

bool H_NoteManager::SetPractice(float speed, float fromSeconds, std::shared_ptr<const AudioClip> song) {
    // The negated comparison also refuses a NaN speed, which a plain "speed <= 0" would let
    // through.
    if (!(speed > 0.0f && speed <= 1.0f) || !std::isfinite(fromSeconds) || fromSeconds < 0.0f) {
        Log::error("A practice at " + std::to_string(speed) + " of the pace from " +
                   std::to_string(fromSeconds) + " s cannot be flown; the song has no notes");
        notes.clear();
        return false;
    }
    practiceSpeed = speed;
    practiceFrom = fromSeconds;
    // Must come before the division below, while note times and fromSeconds are both in the song's
    // own seconds. From 30 s at half pace, a note at 29.9 goes, one at exactly 30 stays, and one
    // at 40 becomes 80.
    std::erase_if(notes, [fromSeconds](const Note& note) { return note.time < fromSeconds; });
    if (notes.empty()) {
        Log::error("No note is due after " + std::to_string(fromSeconds) +
                   " s of the song; nothing to practise");
        return false;
    }
    // Hold lengths stay in the song's seconds: they decide what is a long note and how many trail
    // points it has, which the pace does not change. The trail's interval is scaled where it is waited.
    for (Note& note : notes)
        note.time /= speed;
    // The note times are now in stretched seconds and are compared with this source's position, so
    // the clip has to be one that plays at the practice pace.
    if (song && audioSong)
        audioSong->setClip(std::move(song));
    if (preFlightComponent) {
        // The flight gets the start in the song's own seconds together with the pace, not the
        // already divided value.
        preFlightComponent->speed = speed;
        preFlightComponent->startTime = fromSeconds;
    }
    return true;
}

int H_NoteManager::CalcLongNodeTotalAddition(int& longNodeCount) const {
    // SetSong refuses songs whose total does not fit; notes set by other means saturate.
    return LongNodeTotal(longNodeCount).value_or(std::numeric_limits<int>::max());
}

// ---- lifecycle

void H_NoteManager::awake() {
    if (SceneObject* focus = object().find("Focus"))
        m_focus = focus->getComponent<Focus>();
    if (isDebug) {
        // Done in awake so that the path and the song are chosen before start sets the flight
        // going.
        const std::string& scene = engine().activeSceneName();
        for (const DebugScene& entry : k_debugScenes)
            if (entry.scene == scene) {
                M_OnDebug(std::string(entry.animation), entry.song);
                break;
            }
    }
}

void H_NoteManager::start() {
    // The guide level drives its practice notes itself.
    if (NoteReporter::current && NoteReporter::current->IsGuideLevel())
        return;
    if (isDebug)
        DebugStart();

    const std::string& scene = engine().activeSceneName();
    // "MyMusic", an imported song's level, is laid with the meadow's trees of "H_Test4".
    if (scene == "H_Test3" || scene == "H_Test4" || scene == "MyMusic")
        m_needCheckCollider = true;
    else if (scene == "H_Test5")
        m_needCheckLongCollider = true;

    InitNodeMaterials();

    if (audioSong && audioSong->clip())
        for (std::size_t i = 0; i < songsWeHave.size() && i < vols.size(); ++i)
            if (songsWeHave[i] == audioSong->clip()) {
                audioSong->setVolume(vols[i]);
                break;
            }

    if (notes.empty()) {
        // The first placement waits for the first note; a song without notes has nothing to fly.
        Log::error("The note manager has no notes to place; the level's notes do not start");
        return;
    }
    // Room for every note up front: nothing grows while the level is flown.
    m_visibleNodeList.reserve(notes.size());
    m_focusTargets.reserve(notes.size());
    audioOffset = static_cast<float>(Settings::Setting::GetAudioOffset()) / 1000.0f;
    // The first placement waits on game time from the flight's start: the path is flown from
    // practiceFrom (0 normally), the song reaches a note's time when the aeroplane reaches the note,
    // and a note is placed the marker's lead before. The offset moves it with the rest of the notes' clock.
    m_fixTime = std::max(0.0f, LeadSeconds() + notes[0].time - MarkerLeadSeconds() -
                                   practiceFrom / practiceSpeed + audioOffset);
    StartFly();
}

void H_NoteManager::onDestroy() {
    m_setNote.stop();
    m_calcNote.stop();
}

float H_NoteManager::FlightTakeOffDelay() const {
    return preFlightComponent ? preFlightComponent->flightTakeOffDelay : 1.0f;
}

// How long after a note's written time its sound is scheduled on the song. A positive offset is
// included because judging then happens that much later in the song, and a sound scheduled earlier
// would already be overdue. A negative offset counts as zero.
double H_NoteManager::NoteSoundLatency() const {
    const auto* audio = engine().subsystem<AudioSystem>();
    return k_noteSoundLatency + (audio ? audio->leadFrames() / audio->sampleRate() : 0.0) +
           std::max(0.0, static_cast<double>(audioOffset));
}

// Zero doubles as "the song has not started", which both loops test for.
float H_NoteManager::SongTime() const {
    return audioSong ? static_cast<float>(audioSong->time()) : 0.0f;
}

float H_NoteManager::NoteClock() const {
    // With an offset of 0.1 s the clock reads 9.9 when the song is at 10.0, so placing and judging
    // both come 0.1 s later.
    return SongTime() - audioOffset;
}

void H_NoteManager::StartFly() {
    if (!isDebug) {
        // A practice from later in the song hears the song through the take-off as a run-up: it
        // starts the lead earlier, where the aeroplane's place on the path has it.
        const float from = practiceFrom / practiceSpeed;
        // At most one of the two values is above zero. With a lead of 5 s, a start from 0 waits 5
        // s, a start from 3 waits 2 s and plays from the beginning, and a start from 8 plays at
        // once from 3 s.
        startTask(PlayMusicAfterSeconds(std::max(LeadSeconds() - from, 0.0f),
                                        std::max(from - LeadSeconds(), 0.0f)));
    }
    m_setNote = startTask(SetNoteByTime(m_fixTime, MarkerLeadSeconds(), preFlight));
    m_calcNote = startTask(CalculateNoteByTime());
    if (preFlightComponent)
        preFlightComponent->StartFly();
    else
        Log::error("The note manager has no pre-flight object; notes hang where it was");
}

// ---- debug mode

void H_NoteManager::M_OnDebug(const std::string& animationName, int songIndex) {
    // Looks for the path first among the flight's own animations and then in TTAnim, and gives the
    // clip found to both so that they follow the same path. The song is set even when no path is
    // found.
    m_songIndex = songIndex;
    Animation* path = preFlightComponent ? preFlightComponent->myAnimation.get() : nullptr;
    if (preFlightComponent)
        preFlightComponent->sceneAnimName = animationName;
    std::shared_ptr<AnimationClip> clip;
    if (AnimationState* state = path ? path->findState(animationName) : nullptr)
        clip = state->clip();
    else if (AnimationState* own = TTAnim ? TTAnim->findState(animationName) : nullptr)
        clip = own->clip();
    if (clip) {
        if (path)
            path->setClip(clip);
        if (TTAnim)
            TTAnim->setClip(clip);
    } else {
        Log::warning("Debug flight: no path named " + animationName);
    }
    SetSong(songIndex);
}

void H_NoteManager::DebugStart() {
    if (Camera* camera = Camera::main(engine())) {
        std::array<float, Camera::kLayerCount> distances{};
        distances[k_debugNearLayer] = k_debugNearDistance;
        camera->setLayerCullDistances(distances);
    }
    SetSong(m_songIndex);
    if ((m_ntkbm = SongRecords(m_songIndex)) && H_NoteLoader::instance)
        H_NoteLoader::instance->LoadNote(*m_ntkbm);
    if (audioSong)
        audioSong->setTime(test_startTime);
}

// ---- reports

void H_NoteManager::ReportToGame(Report::Kind kind, int noteIndex, int value, bool complete) {
    // The game's reporter and the onReport callback are independent, and either may be absent. The
    // value is a score, a number of eaten points, or -1 for a miss; complete has meaning for long
    // notes alone.
    if (NoteReporter* game = NoteReporter::current) {
        switch (kind) {
        case Report::Kind::ScorePlus:
            game->ScorePlus(value);
            break;
        case Report::Kind::LongNoteAddition:
            game->LongNoteAddition(value, complete);
            break;
        case Report::Kind::MissNote:
            game->MissNote(value);
            break;
        }
    }
    if (onReport)
        onReport(Report{kind, noteIndex, value, complete});
}

// Tells the game's reporter the outcome of one test; onReport is not called. The distance is
// infinite when there was no player object to measure from.
void H_NoteManager::ReportJudged(int noteIndex, float dist, bool hit) {
    // The time on the song as it was written: a practice flies its notes at its own pace.
    if (NoteReporter* game = NoteReporter::current)
        if (noteIndex >= 0 && noteIndex < static_cast<int>(notes.size()))
            game->NoteJudged(noteIndex, notes[static_cast<std::size_t>(noteIndex)].time * practiceSpeed, dist,
                             hit);
}

// The caller supplies the flag, one per kind of trouble, so a condition met on many notes fills
// one log line and does not silence the others.
void H_NoteManager::ErrorOnce(bool& logged, const std::string& text) {
    if (logged)
        return;
    logged = true;
    Log::error(text);
}

// ---- hit detection

bool H_NoteManager::IsHit(const glm::vec3& nodePos, const glm::vec3& playerPos,
                          const glm::vec3& playerForward, float maxDist) {
    float dist = 0.0f;
    return IsHit(nodePos, playerPos, playerForward, maxDist, dist);
}

bool H_NoteManager::IsHit(const glm::vec3& nodePos, const glm::vec3& playerPos,
                          const glm::vec3& playerForward, float maxDist, float& dist) {
    // Only the distance across the flight line counts: the along-track part is taken out.
    glm::vec3 v = nodePos - playerPos;
    // Needs a forward vector of unit length. For a note at (3, 4, 10) from the player and forward
    // (0, 0, 1), 10 is along the track and (3, 4, 0) across it, so the distance is 5. A note the
    // same way behind gives the same result. The distance is written on a miss as well.
    float along = glm::dot(v, playerForward);
    glm::vec3 across = v - playerForward * along;
    dist = glm::length(across);
    return dist <= maxDist;
}

// The enumerators' own values serve as the largest distances for their levels. There is no level
// for a miss: whatever lies beyond GREAT counts as GOOD, so the hit has to be established first.
HitLevel H_NoteManager::GetHitLevel(float dist) {
    if (dist <= static_cast<float>(HitLevel::PERFECT))
        return HitLevel::PERFECT;
    if (dist <= static_cast<float>(HitLevel::GREAT))
        return HitLevel::GREAT;
    return HitLevel::GOOD;
}

bool H_NoteManager::TestCollision(const glm::vec3& pos) const {
    PhysicsSystem* physics = engine().subsystem<PhysicsSystem>();
    return physics && physics->checkSphere(pos, k_sceneryClearance);
}

// ---- note objects

void H_NoteManager::EatNote(SceneObject* notePlane, int score, int noteIndex) {
    // Debug runs do not report the score, but the object still goes back to the pool after its
    // delay.
    if (!isDebug)
        ReportToGame(Report::Kind::ScorePlus, noteIndex, score, false);
    DisappearNode(notePlane, k_hitDisappearSeconds);
}

// Returns the object at once and reports nothing, despite the name; misses are reported by the
// judging code.
void H_NoteManager::MissNote(SceneObject* notePlane) {
    if (notePool)
        notePool->Nonuse(notePlane);
}

void H_NoteManager::DisappearNode(SceneObject* notePlane, float delay) {
    startTask(DelayDisappear(notePlane, delay));
}

// Holds a Ref by value rather than a raw pointer, because the object may be destroyed during the
// wait; the pool is looked up after the wait for the same reason.
Task H_NoteManager::DelayDisappear(Ref<SceneObject> notePlane, float delay) {
    co_await Wait::seconds(delay);
    if (notePool)
        notePool->Nonuse(notePlane.get());
}

Task H_NoteManager::ClearNote(float timeDelay, Ref<SceneObject> noteToClear) {
    co_await Wait::seconds(timeDelay);
    if (notePool)
        notePool->Nonuse(noteToClear.get());
}

Task H_NoteManager::SendMessageToNote(int count, float delayTime) {
    co_await Wait::seconds(delayTime);
    // Checked after the wait, since the list may have been replaced or the object released by
    // then.
    if (count < 0 || count >= static_cast<int>(notes.size()) || !notes[count].obj)
        co_return;
    // The empty payload makes the note's handler use a score of 1.
    if (SceneObject* child = notes[count].obj->find("Note"))
        child->sendMessage("HitFlight", {}, MessageOptions::DontRequireReceiver);
}

// ---- the focus guide

void H_NoteManager::AddFocusNote(SceneObject* target, float duration) {
    // Targets queue in placement order and the marker sits on the front one. A target that finds
    // the queue empty gets the marker straight away; later ones get it from FocusNextNote.
    if (m_focusTargets.empty()) {
        if (m_focus)
            m_focus->FocusPos(target, true, duration);
        m_currentFocus = target;
    }
    m_focusTargets.emplace_back(target);
}

void H_NoteManager::FocusNextNote(float duration) {
    // Advances only while the front of the queue is the target the marker was given. From A, B the
    // marker moves to B and counts down the given duration; from A alone the marker is hidden.
    if (m_focusTargets.empty() || !(m_focusTargets.front() == m_currentFocus))
        return;
    m_focusTargets.erase(m_focusTargets.begin());
    if (m_focusTargets.empty()) {
        if (m_focus)
            m_focus->Hide();
        m_currentFocus.reset();
        return;
    }
    m_currentFocus = m_focusTargets.front();
    if (m_focus)
        m_focus->FocusPos(m_currentFocus.get(), true, duration);
}

float H_NoteManager::CalcFocusDurationToNext(int index) const {
    // With half the notes in play the odd ones are hidden, so the next target is two places on. If
    // that note is due at 12.5 and the clock reads 12.0, the marker gets 0.5 s; past the end of
    // the list the answer is 1 s.
    int next = index + (enableHalfNote ? 2 : 1);
    if (next >= static_cast<int>(notes.size()))
        return 1.0f;
    return notes[next].time - NoteClock();
}

void H_NoteManager::ClearFocusNode() {
    m_focusTargets.clear();
    // m_currentFocus is kept: an advance still finds the queue's head is not its target. The
    // marker itself comes home, hidden: left on the old target it would be shown again with it, go
    // wherever it is taken and die with it.
    if (m_focus) {
        m_focus->Hide();
        m_focus->transform().setParent(&object().transform(), true);
    }
}

// ---- placement

glm::vec2 H_NoteManager::GenarateGuideLongNodeRandomPos(bool forHead, float& radius, float& angle) {
    // Without a pattern the point is the centre, and radius and angle are left as the caller had
    // them.
    if (!notePatternController)
        return glm::vec2(0.0f);
    float speed = notePatternController->ShrinkAngleFactor();
    glm::vec3 p = notePatternController->GiveRandomPosForLong(radius, angle, speed, 1.0f / 15.0f, 0.0f,
                                                              forHead, true, false);
    return {p.x, p.y};
}

void H_NoteManager::PatternPlace(SceneObject& obj, float duration) {
    SceneObject* child = obj.find("Note");
    if (!child || !notePatternController)
        return;
    Transform& t = child->transform();
    for (int placement = 1;; ++placement) {
        glm::vec2 p = notePatternController->GiveRandomPosForSingle(duration, false, false);
        t.setLocalPosition(glm::vec3(p.x, p.y, 0.0f));
        // The test uses the world position, after the parent's place, turn and scale have been
        // applied. The position of the last permitted try is kept even if it touches scenery, so
        // the loop ends.
        if (!m_needCheckCollider || placement >= k_maxPlacementTries || !TestCollision(t.position()))
            return;
    }
}

bool H_NoteManager::SetNote(const glm::vec3& position, const glm::quat& rotation, int index) {
    Note& note = notes[index];
    SceneObject* obj = notePool ? notePool->GetAnObject() : nullptr;
    if (!obj) {
        ErrorOnce(m_loggedNoNoteObject, "No free note object for note " + std::to_string(index) +
                                            "; notes without one are skipped");
        return false;
    }
    Transform& t = obj->transform();
    t.setLocalScale(glm::vec3(m_nodeScale));
    obj->setName("note_" + std::to_string(index));
    t.setPosition(position);
    t.setRotation(rotation);
    note.obj = obj;

    // On the flight's clock; the pattern turns on the song's, so that a slower practice lays the
    // notes out as the level does.
    float duration;
    if (index == 0)
        duration = MarkerLeadSeconds();
    else if (enableHalfNote && index % 2 == 0)
        duration = note.time - notes[index >= 2 ? index - 2 : 0].time;
    else
        duration = note.time - notes[index - 1].time;

    PatternPlace(*obj, duration * practiceSpeed);

    SceneObject* child = obj->find("Note");
    H_Note* hNote = child ? child->getComponent<H_Note>() : nullptr;
    note.hNote = hNote;
    if (hNote) {
        hNote->SetNoteData(note, H_NoteLoader::GetAC(note.noteSoundType, note.note), note.vol);
        hNote->noteIndex = index;
        // The object is scaled by the note scale; the catch area shows the judged distance.
        hNote->SetCatchRadius(m_hitArea / m_nodeScale);
    }
    if (!child)
        return true;
    if (enableHalfNote && index % 2 == 1) {
        child->setActive(false);
        return true;
    }
    child->setActive(true);
    SetNodeEffect(index);
    AddFocusNote(child, duration);
    return true;
}

// Borrows the pre-flight object to turn a local offset into a world point, then puts it back at
// its parent's origin. There is no wait between the two moves, so the placement loop does not see
// it displaced. It must be at local zero on entry, or the offset would be added to a leftover one.
void H_NoteManager::AddTrailPoint(Transform& preFlightTransform, const glm::vec3& offset,
                                  H_LongNote& longNote) {
    // The offset is applied in the pre-flight object's parent frame, so the trail follows the
    // path's own frame as it turns.
    preFlightTransform.setLocalPosition(preFlightTransform.localPosition() + offset);
    longNote.positions.push_back(preFlightTransform.position());
    preFlightTransform.setLocalPosition(glm::vec3(0.0f));
    longNote.RefreshRenderer();
}

// Lays one trail: the head at once, then a point per interval while the pre-flight object flies
// on. It ends when the points are used up, when the note object is switched off, or when
// EatingLongNote stops it.
Task H_NoteManager::SetLongNote(Ref<SceneObject> objectToSet, int index, Ref<SceneObject> obj) {
    SceneObject* pre = objectToSet.get();
    SceneObject* object = obj.get();
    H_LongNote* longNote = object ? object->getComponent<H_LongNote>() : nullptr;
    if (!pre || !longNote || !notePatternController)
        co_return;
    Note& note = notes[index];
    const float duration = index == 0 ? MarkerLeadSeconds() : note.time - notes[index - 1].time;
    // The paced interval is for waiting; the pattern is given the unscaled one, so a slower
    // practice draws the same shape.
    const float interval = intervalOfLongNote / practiceSpeed;
    const float offsetTime = index == 0 ? 0.0f : notes[index - 1].length;
    // The trail's own turning state, taken from the shared point at its head.
    float radius = 0.0f, angle = 0.0f, speed = 0.0f;
    Transform& preTransform = pre->transform();
    object->transform().setRotation(preTransform.rotation());

    glm::vec3 offset = notePatternController->GiveRandomPosForLong(
        radius, angle, speed, duration * practiceSpeed, offsetTime, true, false, false);
    // The head's offset goes along the world axes.
    object->transform().setPosition(preTransform.position() + offset);
    bool forceMinRadius = false;
    // A head that touches scenery has its object moved to an inner position, and the flag set here
    // is passed on for the rest of the trail. The new position is not tested again.
    if (m_needCheckLongCollider && TestCollision(object->transform().position())) {
        glm::vec3 inner =
            notePatternController->GiveRandomPosForLong(radius, angle, speed, 0.0f, 0.0f, false, false, true);
        object->transform().setPosition(preTransform.position() + inner);
        forceMinRadius = true;
    }

    note.obj = object;
    longNote->SetNoteData(note, H_NoteLoader::GetAC(note.noteSoundType, note.note), note.vol);

    // Rounded like LongNodeTotal, so the trail has as many points as the score counts. For a count
    // of 3 the head is laid here and the loop adds two more before it finds the count below 2.
    int count = static_cast<int>(std::nearbyint(note.length / intervalOfLongNote));
    longNote->StartPositions();
    AddTrailPoint(preTransform, offset, *longNote);
    if (longNote->ballParent) {
        longNote->ballParent->transform().setPosition(longNote->positions.front());
        AddFocusNote(longNote->ballParent.get(), duration);
    }

    // Each point is where the aeroplane will be one interval after the previous one.
    for (bool first = true;; first = false) {
        co_await Wait::seconds(interval);
        if (!first && (!obj || !obj->activeSelf()))
            co_return;
        if (count < 2)
            co_return;
        // Fetched again after the wait, since the raw pointer from before it may no longer be
        // valid.
        if (!(pre = objectToSet.get()))
            co_return;
        offset = notePatternController->GiveRandomPosForLong(radius, angle, speed, intervalOfLongNote, 0.0f,
                                                             false, false, forceMinRadius);
        AddTrailPoint(pre->transform(), offset, *longNote);
        --count;
    }
}

// Moves the marker off a trail that is over, either because its last point was eaten or because a
// point was missed.
void H_NoteManager::AdvanceLongNoteFocus(int index) {
    FocusNextNote(CalcFocusDurationToNext(index));
    int next = index + 1;
    if (m_focusTargets.empty() || next >= static_cast<int>(notes.size()))
        return;
    // The next long note's head already eaten: it keeps the marker hidden.
    if (SceneObject* nextObj = notes[next].obj.get())
        if (H_LongNote* nextLong = nextObj->getComponent<H_LongNote>())
            if (nextLong->ball && !nextLong->ball->activeSelf() && m_focus)
                m_focus->Hide();
}

Task H_NoteManager::EatingLongNote(int index) {
    // Refs, because the object can be released or destroyed during the waits between points.
    Ref<SceneObject> obj = notes[index].obj;
    Ref<H_LongNote> longNote = obj ? obj->getComponent<H_LongNote>() : nullptr;
    if (!longNote)
        co_return;
    // Eating stops the building: the trail has only the points built by the head's time.
    longNote->SetCor.stop();
    if (!longNote->HasPositions())
        co_return;
    bool complete = false;
    int addition = 0;
    // The head's test judges the long note as a whole: eaten, the note counts as hit.
    bool head = true;
    for (;;) {
        // A completed trail is reported here, one interval after its last point was eaten. With
        // three points, passes one to three eat them and the fourth reports 3 as complete. A trail
        // that was switched off before completion ends without a report.
        if (!obj || !obj->activeSelf() || !longNote || !longNote->HasPositions() ||
            longNote->positions.empty()) {
            if (complete) {
                ReportToGame(Report::Kind::LongNoteAddition, index, addition, true);
                startTask(ClearNote(1.0f, obj));
            }
            co_return;
        }
        std::vector<glm::vec3>& points = longNote->positions;
        bool hit = false;
        float dist = std::numeric_limits<float>::infinity();
        if (SceneObject* player = FlightTransform.get())
            hit = IsHit(points.front(), player->transform().position(), player->transform().forward(),
                        m_longNodeHitArea, dist);
        else
            ErrorOnce(m_loggedNoPlayer, "The note manager has no player object; every note counts as missed");
        if (head) {
            head = false;
            ReportJudged(index, dist, hit);
        }

        if (hit) {
            SceneObject* eating = longNote->particalSystem0.get();
            // Read before the erase below, so index 1 is the point that becomes the new front.
            if (eating && points.size() >= 2)
                eating->transform().setPosition(points[1]);
            if (eating)
                eating->setActive(true);
            points.erase(points.begin());
            ++addition;
            longNote->RefreshRenderer();
            if (points.size() == 1) {
                // Set with one point still to go, and the bursts play there. Missing that last
                // point still takes the branch below and reports the trail as incomplete.
                complete = true;
                for (const Ref<ParticleSystem>& burst : {longNote->noteParticle1, longNote->noteParticle2})
                    if (burst) {
                        burst->transform().setPosition(points.front());
                        burst->play();
                    }
            }
            if (points.empty()) {
                if (eating)
                    eating->setActive(false);
                AdvanceLongNoteFocus(index);
            }
            // The ball doubles as a once-only flag: HitFlight switches it off, so the clip sounds
            // for the head and not for later points. The marker is just hidden here; its queue
            // entry stays until the trail is over.
            if (longNote->ball && longNote->ball->activeSelf()) {
                if (m_focus)
                    m_focus->Hide();
                longNote->HitFlight();
            }
        } else {
            AdvanceLongNoteFocus(index);
            if (longNote->particalSystem0)
                longNote->particalSystem0->setActive(false);
            startTask(ClearNote(3.0f, obj));
            longNote->SetLineColors(startColor, endColor);
            longNote->OnMiss();
            // One missed point ends the trail. With two of five points eaten, 2 is reported as
            // incomplete; with none eaten it is an ordinary miss.
            if (addition > 0)
                ReportToGame(Report::Kind::LongNoteAddition, index, addition, false);
            else
                ReportToGame(Report::Kind::MissNote, index, -1, false);
            co_return;
        }
        // Matches the interval at which the points were laid, so each is tested as the aeroplane
        // comes to it.
        co_await Wait::seconds(intervalOfLongNote / practiceSpeed);
    }
}

// ---- the time line

Task H_NoteManager::PlayMusicAfterSeconds(float timeDelay, float songTime) {
    co_await Wait::seconds(timeDelay);
    if (!audioSong)
        co_return;
    audioSong->play();
    if (songTime > 0.0f)
        audioSong->setTime(songTime);
}

// Places the notes in order, measuring the waits from note to note. Long notes are handed to a
// task of their own, so a trail still being laid does not hold up the notes after it.
Task H_NoteManager::SetNoteByTime(float delayTime, float delayBeforeFlight, Ref<SceneObject> objectToSet) {
    co_await Wait::nextFrame();
    float correction = 0.0f;
    const int count = static_cast<int>(notes.size());
    for (int i = 0; i < count; ++i) {
        // The correction keeps frame delays from adding up. With a 2 s lead, a note at 10 placed
        // when the clock reads 8.1 is 0.1 s late, so a next note at 11 is waited for 0.9 s instead
        // of 1 s.
        float wait = i == 0 ? delayTime : notes[i].time - notes[i - 1].time + correction;
        co_await Wait::seconds(wait);
        SceneObject* pre = objectToSet.get();
        glm::vec3 position = pre ? pre->transform().position() : glm::vec3(0.0f);
        glm::quat rotation = pre ? pre->transform().rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        if (notes[i].length < 1.0f) {
            SetNote(position, rotation, i);
        } else if (SceneObject* obj = notePool ? notePool->GetAnLongNote() : nullptr) {
            H_LongNote* longNote = obj->getComponent<H_LongNote>();
            // The handle is kept on the note so that EatingLongNote can stop the building when the
            // head is due.
            if (longNote)
                longNote->SetCor = startTask(SetLongNote(objectToSet, i, obj));
        } else {
            ErrorOnce(m_loggedNoLongNoteObject, "No free long-note object for note " + std::to_string(i) +
                                                    "; notes without one are skipped");
        }
        // How far ahead of the song this placement ran (negative when late); the next wait
        // makes up for it. Before the song starts there is nothing to measure against.
        musicTime = NoteClock();
        correction = SongTime() != 0.0f ? notes[i].time - delayBeforeFlight - musicTime : 0.0f;
    }
}

// Judges at most one note per frame, strictly in list order, so the list has to be sorted by time;
// two notes due together are judged on successive frames. The index moves on even for a note that
// was never placed, or the loop would wait on it for good.
Task H_NoteManager::CalculateNoteByTime() {
    const int count = static_cast<int>(notes.size());
    for (m_judgeIndex = 0; m_judgeIndex < count;) {
        const int k = m_judgeIndex;
        // Nothing is judged before the song plays, whatever the offset.
        if (SongTime() > 0.0f && notes[k].time <= NoteClock()) {
            Note& note = notes[k];
            SceneObject* obj = note.obj.get();
            // The kind is taken from the object that was placed, not from the note's length.
            // Eating runs as its own task, so the notes after it are judged while the trail lasts.
            if (obj && obj->getComponent<H_LongNote>()) {
                if (H_LongNote* longNote = obj->getComponent<H_LongNote>())
                    longNote->EatCor = startTask(EatingLongNote(k));
            } else if (enableHalfNote && k % 2 == 1) {
                MissNote(obj);
            } else if (H_Note* hNote = obj ? note.hNote.get() : nullptr) {
                bool hit = false;
                float dist = std::numeric_limits<float>::infinity();
                if (SceneObject* player = FlightTransform.get())
                    hit = IsHit(hNote->transform().position(), player->transform().position(),
                                player->transform().forward(), m_hitArea, dist);
                else
                    ErrorOnce(m_loggedNoPlayer,
                              "The note manager has no player object; every note counts as missed");
                ReportJudged(k, dist, hit);
                if (hit) {
                    // The sound is tied to the note's time and not to this frame: a note at 10.000
                    // found due at 10.012 still sounds at 10.000 plus the latency.
                    hNote->HitFlight(1, note.time + NoteSoundLatency());
                } else {
                    // Reported here because MissFlight does not do it, whereas a hit's score goes
                    // out through HitFlight and EatNote.
                    ReportToGame(Report::Kind::MissNote, k, -1, false);
                    hNote->MissFlight(m_nodeMaterails.empty() ? nullptr : m_nodeMaterails.back());
                }
                // Called for hit and missed notes alike; skipping it would leave the window's
                // first place taken by a note already judged.
                UpdateNodeEffect();
                FocusNextNote(CalcFocusDurationToNext(k));
            } else {
                // Skipped at placement (no free object): nothing to judge or report.
                ErrorOnce(m_loggedUnplaced,
                          "Note " + std::to_string(k) + " was not placed and is not judged");
            }
            ++m_judgeIndex;
        }
        co_await Wait::nextFrame();
    }
}

// ---- the window of notes still to come

std::shared_ptr<Texture> H_NoteManager::GetMaterialTexture() const {
    const std::string& scene = engine().activeSceneName();
    for (std::string_view dark : k_darkTextureScenes)
        if (scene == dark)
            return nodeTextureDark;
    return nodeTextureLight;
}

void H_NoteManager::InitNodeMaterials() {
    if (!baseMaterial)
        baseMaterial = Material::create("Velomir/Note");
    baseMaterial->setTexture("_MainTex", GetMaterialTexture());
    // One step for all three, the saturation's; a value can end one step below its minimum.
    const float step = (maxSaturation - minSaturation) / static_cast<float>(maxVisibleNodeNum);
    m_nodeMaterails.clear();
    m_nodeMaterails.reserve(static_cast<std::size_t>(std::max(maxVisibleNodeNum, 0)));
    for (int j = 0; j < maxVisibleNodeNum; ++j) {
        auto material = baseMaterial->clone();
        material->name = "note_window_" + std::to_string(j);
        material->setFloat("_Brightness", maxBrightness);
        material->setFloat("_Saturation", maxSaturation);
        material->setFloat("_Contrast", maxContrast);
        m_nodeMaterails.push_back(std::move(material));
        // The members themselves are lowered, so after this loop they hold the end values, and a
        // second call would start from those.
        if (maxBrightness > minBrightness)
            maxBrightness -= step;
        if (maxSaturation > minSaturation)
            maxSaturation -= step;
        if (maxContrast > minContrast)
            maxContrast -= step;
    }
}

// Position 0 is the next note to come. With five materials, position 7 gets the last one and a
// negative position the first. The static empty pointer exists because the result is a reference.
const std::shared_ptr<Material>& H_NoteManager::WindowMaterial(int position) {
    static const std::shared_ptr<Material> none;
    if (m_nodeMaterails.empty())
        return none;
    if (position >= static_cast<int>(m_nodeMaterails.size())) {
        ErrorOnce(m_loggedNoMaterial, "More notes in flight than window materials (" +
                                          std::to_string(m_nodeMaterails.size()) +
                                          "); the farther ones take the dullest");
        return m_nodeMaterails.back();
    }
    return m_nodeMaterails[static_cast<std::size_t>(std::max(position, 0))];
}

void H_NoteManager::SetNodeEffect(int index) {
    H_Note* hNote = notes[index].hNote.get();
    // Single notes shown so far minus those judged: with five placed and two judged, the new one
    // is at position 3. Position 0 means nothing is ahead of it, so it is highlighted at once; the
    // others wait for UpdateNodeEffect.
    int position = m_currentPlaceNode - m_currentFirstVisibleNode;
    if (hNote) {
        hNote->SetMaterial(WindowMaterial(position));
        if (position == 0)
            hNote->SetHighLight(true);
    }
    m_visibleNodeList.push_back(index);
    ++m_currentPlaceNode;
}

// Drops the note just judged and moves the rest one place nearer. From a list of 4, 5, 7, note 4
// goes, 5 takes material 0 and 7 takes material 1.
void H_NoteManager::UpdateNodeEffect() {
    ++m_currentFirstVisibleNode;
    if (m_visibleNodeList.empty())
        return;
    const int judged = m_visibleNodeList.front();
    m_visibleNodeList.erase(m_visibleNodeList.begin());
    if (m_visibleNodeList.empty())
        return;
    const Note& head = notes[m_visibleNodeList.front()];
    // A follower within the chord time of the judged note is not highlighted here, though it still
    // gets the nearest material.
    if (head.time - notes[judged].time > k_chordSeconds)
        if (H_Note* hNote = head.hNote.get())
            hNote->SetHighLight(true);
    for (std::size_t i = 0; i < m_visibleNodeList.size(); ++i)
        if (H_Note* hNote = notes[m_visibleNodeList[i]].hNote.get())
            hNote->SetMaterial(WindowMaterial(static_cast<int>(i)));
}

} // namespace Corvane::Velomir::Notes
