#pragma once
// Runs the notes of one level: plays the song, places every note ahead of the aeroplane along the
// flight path, judges each note when the song reaches its time, and reports hits, misses and long
// notes to the game manager. It also keeps the look of the notes still to come: the next note is
// highlighted and bright, later ones dimmer and greyer, and the focus marker sits on the next target.
//
// Notes are placed at the pose of the pre-flight object, which plays the same path as the
// aeroplane flightTakeOffDelay seconds further along, at the moment the aeroplane will reach that
// spot when the song is at the note's time. Placement runs on timed waits corrected against the
// song position; judging runs on the song position itself, one note per frame at most.
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "notes/HitLevel.h"
#include "notes/Note.h"
#include "notes/NoteToKeyBoardMap.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Task.h"

namespace Corvane::Velomir::Platform {
class Animation;
class AudioSource;
class AudioClip;
class Material;
class Texture;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir {
class H_PreFlight;
}

namespace Corvane::Velomir::Notes {

class Focus;
class H_LongNote;
class H_NotePool;
class NotePatternController;

class H_NoteManager : public Platform::Component {
public:
    // A hit's sound starts this long after its note's time, so that it is still ahead of the mix
    // when the judgement comes (up to a frame after the note's time, one more when the frame
    // before was late or another note was judged first) and every hit keeps its exact distance
    // to the beat. The device's own lead (none headless) comes on top.
    static constexpr double k_noteSoundLatency = 2.0 / 60.0;
    // Radius of a note ring at scale 1.
    static constexpr float m_nodeNormalRadius = 6.0f;
    // A chord partner this close after the judged note is not highlighted on its own.
    static constexpr float k_chordSeconds = 0.15f;
    // Seconds a hit note stays (its bursts playing) before it goes back to the pool.
    static constexpr float k_hitDisappearSeconds = 3.0f;
    // Scenery closer than this to a note's spot pushes the note elsewhere.
    static constexpr float k_sceneryClearance = 6.0f;
    // Attempts at finding a single note's spot clear of scenery.
    static constexpr int k_maxPlacementTries = 100;

    // What the scheduler reported for one note, as the game manager receives it.
    struct Report {
        enum class Kind { ScorePlus, LongNoteAddition, MissNote };
        Kind kind = Kind::ScorePlus;
        // The note's position in `notes` (-1 when a hit came from outside the judging, by message).
        int noteIndex = -1;
        // ScorePlus: the score; LongNoteAddition: the points eaten; MissNote: the count (-1).
        int value = 0;
        // LongNoteAddition: the whole trail was eaten.
        bool complete = false;
    };
    // Called with every report, after the game manager has had it (level tools, tests, replays).
    std::function<void(const Report&)> onReport;

    float m_nodeScale = 1.0f;
    float m_hitArea = 18.0f;
    float m_longNodeHitArea = 18.0f;
    float flyBeforePlayMusic = 4.0f;
    float intervalOfLongNote = 0.3f;
    std::vector<Note> notes;
    Platform::Ref<Platform::AudioSource> audioSong;
    std::vector<std::shared_ptr<const Platform::AudioClip>> songsWeHave;
    std::vector<float> vols;
    std::vector<NoteToKeyBoardMap> noteToKeyBoardMap;
    // Per song number, the resource its note records and its music are read from ("songs/song3":
    // the holder file and the clip). Song i is read when it is first set or asked for, into
    // noteToKeyBoardMap[i] and songsWeHave[i]: a level start reads its own song, not all ten.
    std::vector<std::string> songResources;
    Platform::Ref<NotePatternController> notePatternController;
    Platform::Ref<H_NotePool> notePool;
    Platform::Ref<Platform::SceneObject> preFlight;
    Platform::Ref<H_PreFlight> preFlightComponent;
    // The player's aeroplane: its world position and forward direction are the hit ray.
    Platform::Ref<Platform::SceneObject> FlightTransform;
    // Song position read right after the latest placement.
    float musicTime = 0.0f;
    // Wait before the first placement.
    float m_fixTime = 0.0f;
    // Every odd-indexed note is hidden and not judged.
    bool enableHalfNote = false;

    // --- the window of notes still to come
    std::shared_ptr<Platform::Material> baseMaterial;
    std::shared_ptr<Platform::Texture> nodeTextureLight;
    std::shared_ptr<Platform::Texture> nodeTextureDark;
    int maxVisibleNodeNum = 20;
    float minBrightness = 0.2f, maxBrightness = 1.0f;
    float minSaturation = 0.2f, maxSaturation = 2.0f;
    float minContrast = 0.2f, maxContrast = 1.4f;
    // Brightest first.
    std::vector<std::shared_ptr<Platform::Material>> m_nodeMaterails;
    // Indices into `notes` of the placed, shown single notes not yet judged, in time order.
    std::vector<int> m_visibleNodeList;
    int m_currentFirstVisibleNode = 0;
    int m_currentPlaceNode = 0;

    // Notes avoid scenery (chosen by scene).
    bool m_needCheckCollider = false;
    bool m_needCheckLongCollider = false;
    // Trail colours of a missed long note.
    glm::vec4 startColor{0.0f, 1.0f, 1.0f, 0.5f};
    glm::vec4 endColor{0.0f, 0.3f, 0.3f, 0.0f};

    // --- the focus guide
    Platform::Ref<Focus> m_focus;
    // First in, first out; the head is the target the marker is on.
    std::vector<Platform::Ref<Platform::SceneObject>> m_focusTargets;
    Platform::Ref<Platform::SceneObject> m_currentFocus;

    Platform::TaskHandle m_setNote;
    Platform::TaskHandle m_calcNote;

    // --- debug mode: a test scene flown on its own, from test_startTime into the song
    bool isDebug = false;
    Platform::Ref<Platform::Animation> TTAnim;
    int m_songIndex = 0;
    float test_startTime = 0.0f;
    const NoteToKeyBoardMap* m_ntkbm = nullptr;
    // The songs of songResources read so far.
    std::vector<bool> m_songRead;
    void ReadSong(int songIndex);

    // --- set-up by the game manager, before the first frame
    // Difficulty of the level: note size, hit distances and the pattern's radius.
    void SetLevelDifficult(float scale, float maxRadius, float playerRadius);
    // The song to play and its notes (chart paired with the song's records).
    void SetSong(int songIndex);
    // Song i's note records (read from its resource the first time), or nothing for a number
    // without records.
    const NoteToKeyBoardMap* SongRecords(int songIndex);
    // The maximum long-note addition; counts the long notes into longNodeCount.
    // Why the song cannot be flown with the notes set by SetSong: its music missing, undecodable
    // or ending before the chart does (a cut-short file); empty when it can.
    std::string SongProblem(int songIndex) const;
    // The same sum, or nothing when it (or a single note's share) does not fit an int.
    std::optional<int> LongNodeTotal(int& longNodeCount) const;
    int CalcLongNodeTotalAddition(int& longNodeCount) const;

    // --- practice: the level flown at a share of its pace from a point of its song
    // The share of the normal pace (1 for a normal flight) and the song time the flight starts from.
    float practiceSpeed = 1.0f;
    float practiceFrom = 0.0f;
    // After SetSong: keeps the notes due from `fromSeconds` on and puts every time of the flight on
    // the practice's clock (a note due at t is due at t / speed); the path and the song follow.
    // `song` is the song slowed to that pace (its pitch kept), or empty at full speed. False, with
    // the notes cleared, when no note is left to play.
    bool SetPractice(float speed, float fromSeconds, std::shared_ptr<const Platform::AudioClip> song);
    // The lead of the take-off before the song and the pre-flight marker's lead over the
    // aeroplane, on the flight's clock (longer when practising slower).
    float LeadSeconds() const { return flyBeforePlayMusic / practiceSpeed; }
    float MarkerLeadSeconds() const { return FlightTakeOffDelay() / practiceSpeed; }

    // --- hit detection
    // Hit when the note lies within maxDist of the line through the player along its forward
    // direction (unit length), whether level with it, ahead or behind.
    static bool IsHit(const glm::vec3& nodePos, const glm::vec3& playerPos, const glm::vec3& playerForward,
                      float maxDist);
    static bool IsHit(const glm::vec3& nodePos, const glm::vec3& playerPos, const glm::vec3& playerForward,
                      float maxDist, float& dist);
    static HitLevel GetHitLevel(float dist);
    // Any collider within k_sceneryClearance of pos.
    bool TestCollision(const glm::vec3& pos) const;

    // --- note objects
    // Reports the score and frees the object after k_hitDisappearSeconds.
    void EatNote(Platform::SceneObject* notePlane, int score, int noteIndex = -1);
    // Frees the object at once.
    void MissNote(Platform::SceneObject* notePlane);
    void DisappearNode(Platform::SceneObject* notePlane, float delay);
    Platform::Task DelayDisappear(Platform::Ref<Platform::SceneObject> notePlane, float delay);

    // --- the focus guide
    void AddFocusNote(Platform::SceneObject* target, float duration);
    void FocusNextNote(float duration);
    float CalcFocusDurationToNext(int index) const;
    void ClearFocusNode();

    // --- placement
    glm::vec2 GenarateGuideLongNodeRandomPos(bool forHead, float& radius, float& angle);
    void StartFly();
    bool SetNote(const glm::vec3& position, const glm::quat& rotation, int index);
    void PatternPlace(Platform::SceneObject& obj, float duration);
    void InitNodeMaterials();
    std::shared_ptr<Platform::Texture> GetMaterialTexture() const;
    void SetNodeEffect(int index);
    void UpdateNodeEffect();

    // --- timed tasks
    // Plays the song after `timeDelay`, from `songTime` of its clip.
    Platform::Task PlayMusicAfterSeconds(float timeDelay, float songTime = 0.0f);
    Platform::Task SetNoteByTime(float delayTime, float delayBeforeFlight,
                                 Platform::Ref<Platform::SceneObject> objectToSet);
    Platform::Task CalculateNoteByTime();
    Platform::Task ClearNote(float timeDelay, Platform::Ref<Platform::SceneObject> noteToClear);
    Platform::Task SendMessageToNote(int count, float delayTime);
    Platform::Task SetLongNote(Platform::Ref<Platform::SceneObject> objectToSet, int index,
                               Platform::Ref<Platform::SceneObject> obj);
    Platform::Task EatingLongNote(int index);

    // The debug table's pick: the pre-flight path and the song of a test scene.
    void M_OnDebug(const std::string& animationName, int songIndex);

    // The pre-flight object's lead over the aeroplane, in seconds.
    float FlightTakeOffDelay() const;
    // The next note the judging looks at (the count of notes judged so far).
    int NextNoteToJudge() const { return m_judgeIndex; }
    // The song position (the song clock); 0 without a song source.
    float SongTime() const;
    // The clock the notes are placed and judged on: the song clock less the player's audio offset,
    // so that with +80 ms a note due at t s is judged when the song clock reads t + 0.08 s, as the
    // song reaches the ear of a player whose device plays 80 ms late.
    float NoteClock() const;
    // Seconds after its note's time (on the song) at which a hit's sound starts: k_noteSoundLatency
    // plus the audio device's lead, plus a positive audio offset. A sound cannot start before its
    // note is judged, and with a late device it is judged that much later; the distance stays the
    // same for every note of the level, so the melody keeps its time against the song. A negative
    // offset judges early and leaves the sound where it was.
    double NoteSoundLatency() const;
    // The player's audio offset in seconds, read from the settings when the level starts.
    float audioOffset = 0.0f;

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void ReportToGame(Report::Kind kind, int noteIndex, int value, bool complete);
    // How the judgement saw a note: its distance from the ring's centre and whether it hit.
    void ReportJudged(int noteIndex, float dist, bool hit);
    void AdvanceLongNoteFocus(int index);
    void AddTrailPoint(Platform::Transform& preFlightTransform, const glm::vec3& offset,
                       H_LongNote& longNote);
    const std::shared_ptr<Platform::Material>& WindowMaterial(int position);
    void DebugStart();
    // One error line per kind of trouble and level, not one per note.
    void ErrorOnce(bool& logged, const std::string& text);

    int m_judgeIndex = 0;
    bool m_loggedNoNoteObject = false;
    bool m_loggedNoLongNoteObject = false;
    bool m_loggedNoMaterial = false;
    bool m_loggedUnplaced = false;
    bool m_loggedNoPlayer = false;
};

} // namespace Corvane::Velomir::Notes
