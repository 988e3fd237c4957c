#pragma once
// The chart preview of an author's work scene: the song plays with the flight path's animation,
// and every chart note, as it falls due, appears at the moving pivot with its own clip, on a point
// that drifts round a circle (kept clear of the scenery), so the author watches and hears the chart
// against the route. After the last note the chart starts again, one song length later.
#include <cstdint>
#include <string>
#include <vector>

#include "notes/NoteKeyBoardMap.h"
#include "notes/SongNote.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class Animation;
class AudioSource;
class SceneObject;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Notes {

class NoteToKeyBoardMap;

class MapNote : public Platform::Component {
public:
    Platform::Ref<NoteToKeyBoardMap> noteToKeyBoardMap;
    bool isRandom = true;
    Platform::Ref<Platform::SceneObject> notePosPivot;
    Platform::Ref<Platform::SceneObject> noteContainer;
    Platform::ObjectTemplate notePrefab1;
    float shrink = 0.888888f;
    float radius = 0.0f;
    float startCircleRadius = 0.0f;
    float startCircleAngleInRad = 0.0f;
    float startCircleRadiusShrinkSpeed = 0.01f;
    float startCircleAngleInRadShrinkSpeed = 0.1f;
    bool ShrinkingCircle = true;
    // Where to start, as a fraction of the song (0..1) or in seconds; while playing they follow the
    // song's position.
    float startPos = 0.0f;
    float startSec = 0.0f;
    std::vector<SongNote> snl;
    std::int32_t smPointor = 0;
    float loofOffset = 0.0f;
    float startTime = 0.0f;
    float timePassed = 0.0f;
    bool startRecord = false;
    // -1: the clips were not checked yet; 0: all there; 1: some are missing (nothing spawns).
    std::int32_t _testIsNull = -1;
    // The scenery the notes keep clear of: colliders with this tag within the query radius.
    std::string sceneryTag = "Changjing";
    float sceneryRadius = 15.0f;
    int maxPlacementTries = 1000;

    // Plays the animation and the song from the start point and enables spawning.
    void MapNote_AnimStart();
    // One physics step: follows the song's position and spawns the notes that are due.
    void Step();
    // The notes spawned so far.
    int spawned() const { return m_spawned; }

protected:
    void awake() override;
    void start() override;

private:
    bool ClipsPresent();
    void Drift();
    Platform::Task DriftEveryFrame();
    void Spawn(std::size_t index);
    float SongLength() const;

    NoteKeyBoardMap m_folders;
    std::string m_chart;
    Platform::Ref<Platform::Animation> m_animation;
    Platform::Ref<Platform::AudioSource> m_audioSource;
    // Where the preview started on the song's time line (a start point skips the notes before it).
    float m_startPoint = 0.0f;
    int m_spawned = 0;
    float m_fixedStep = 0.02f;
};

} // namespace Corvane::Velomir::Notes
