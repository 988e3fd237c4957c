/*
 * Spawns a chart's notes in step with a song and places each one on a drifting point around a
 * pivot. awake loads the chart, the radius and the audio; start loads the clips, registers Step
 * and starts playback through MapNote_AnimStart. Step first has to pass ClipsPresent, then walks
 * smPointor through the time-ordered snl and calls Spawn for the notes that are due. The drift
 * angle and radius are shared: DriftEveryFrame advances them while ShrinkingCircle is set, and
 * Spawn advances them further when a place is blocked.
 */
#include "notes/tools/MapNote.h"

#include <cmath>

#include "control/JoystickController.h"
#include "notes/H_NoteLoader.h"
#include "notes/NoteToKeyBoardMap.h"
#include "notes/SMParseMain.h"
#include "notes/tools/H_CombineList.h"
#include "notes/tools/NoteObjController.h"
#include "platform/anim/Animation.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsSystem.h"

namespace Corvane::Velomir::Notes {

namespace Log = Platform::Log;

namespace {
constexpr float k_twoPi = 6.28318530718f;
}

void MapNote::awake() {
    NoteToKeyBoardMap* holder = noteToKeyBoardMap.get();
    if (!holder) {
        Log::error("MapNote: no song to preview");
        return;
    }
    if (std::optional<std::string> chart = holder->smFile())
        m_chart = std::move(*chart);
    else
        Log::error("MapNote: the chart of " + holder->name + " (" + holder->smFileObjResoucesName +
                   ") is missing");
    m_folders = holder->noteSoundTypePath;
    // The circle the notes drift round: the flight controller's view of the path, a little inside.
    float distance = 75.0f;
    if (auto* flight = object().getComponentInChildren<InputController::JoystickController>(true))
        distance = flight->m_DistanceFromCamera;
    // Replaces whatever radius was set before: the default 75 times 0.888888 gives about 66.7.
    radius = distance * shrink;
    if (std::optional<std::vector<SongNote>> parsed = SMParseMain::ParseSM(m_chart))
        snl = std::move(*parsed);
    m_animation = object().getComponent<Platform::Animation>();
    m_audioSource = object().getComponent<Platform::AudioSource>();
    if (m_audioSource)
        m_audioSource->setClip(holder->audioClip);
    else
        Log::error("MapNote: " + object().name() + " has no audio source for the song");
}

void MapNote::start() {
    if (NoteToKeyBoardMap* holder = noteToKeyBoardMap.get()) {
        // The clips are requested before Step is registered, because its first run checks them
        // once and keeps the verdict.
        if (H_NoteLoader::instance)
            H_NoteLoader::instance->LoadNote(*holder);
        else
            Log::error("MapNote: no note loader to load the clips of " + holder->name);
    }
    Platform::Random& random = engine().random();
    startCircleAngleInRad = random.range(0.0f, k_twoPi);
    // The upper end is turned into 0, which keeps the angle below a full turn and the radius below
    // its limit, as the fmod in Drift does. A radius of 0 ends up at 0 too.
    if (startCircleAngleInRad >= k_twoPi)
        startCircleAngleInRad = 0.0f;
    startCircleRadius = random.range(0.0f, radius);
    if (startCircleRadius >= radius)
        startCircleRadius = 0.0f;
    m_fixedStep = engine().time().fixedDeltaTime;
    startTask(DriftEveryFrame());
    if (auto* physics = engine().subsystem<Platform::PhysicsSystem>())
        physics->onFixedStep(*this, [this](float) { Step(); });
    else
        Log::error("MapNote: no physics step to spawn the notes in");
    MapNote_AnimStart();
}

Platform::Task MapNote::DriftEveryFrame() {
    while (true) {
        if (ShrinkingCircle)
            Drift();
        co_await Platform::Wait::nextFrame();
    }
}

void MapNote::Drift() {
    // Each call moves one fixed step, however long the frame was: 0.02 s at speed 0.1 adds 0.002
    // rad, so a full turn takes about 3,142 calls. The radius grows to its limit and then restarts
    // near 0; a limit of 0 is skipped because fmod by 0 gives NaN.
    startCircleAngleInRad =
        std::fmod(startCircleAngleInRad + m_fixedStep * startCircleAngleInRadShrinkSpeed, k_twoPi);
    if (radius > 0.0f)
        startCircleRadius = std::fmod(startCircleRadius + m_fixedStep * startCircleRadiusShrinkSpeed, radius);
}

float MapNote::SongLength() const {
    const auto* source = m_audioSource.get();
    return source && source->clip() ? static_cast<float>(source->clip()->length()) : 0.0f;
}

void MapNote::MapNote_AnimStart() {
    Platform::Animation* animation = m_animation.get();
    Platform::AudioSource* song = m_audioSource.get();
    if (animation)
        animation->play();
    if (song)
        song->play();
    float position = 0.0f;
    // A fraction wins over seconds: 0.25 of a 200 s song starts at 50 s and startSec is ignored,
    // even when an unknown length makes the result 0.
    if (startPos > 0.0f)
        position = SongLength() * startPos;
    else if (startSec > 0.0f)
        position = startSec;
    if (position > 0.0f) {
        if (song)
            song->setTime(position);
        if (animation)
            if (Platform::AnimationState* state = animation->currentClipState())
                state->time = position;
        // A note exactly at the start point is skipped as well. This relies on snl being in
        // ascending time.
        while (smPointor < static_cast<std::int32_t>(snl.size()) &&
               static_cast<float>(snl[static_cast<std::size_t>(smPointor)].time) <= position)
            ++smPointor;
    }
    m_startPoint = position;
    startRecord = true;
    startTime = static_cast<float>(engine().time().time);
}

// Counts the null clips once and caches the answer in _testIsNull, so a clip that turns up later
// does not unblock spawning until that field is negative again. Without a loader nothing counts as
// missing.
bool MapNote::ClipsPresent() {
    if (_testIsNull >= 0)
        return _testIsNull == 0;
    int missing = 0, present = 0;
    if (H_NoteLoader* loader = H_NoteLoader::instance) {
        for (const auto& [family, clips] : loader->ACRecorder)
            for (const auto& [name, clip] : clips) {
                if (clip) {
                    ++present;
                    continue;
                }
                ++missing;
                Log::warning("theNull:" + std::string(NoteSoundTypeName(family)) + " " + name);
            }
    }
    if (missing > 0) {
        Log::warning("nullCount:" + std::to_string(missing));
        Log::error("MapNote: the preview waits for " + std::to_string(missing) + " missing clips");
    } else {
        Log::info("NOT nullCount:" + std::to_string(present));
    }
    _testIsNull = missing > 0 ? 1 : 0;
    return missing == 0;
}

void MapNote::Step() {
    if (!ClipsPresent())
        return;
    const float length = SongLength();
    if (const auto* song = m_audioSource.get()) {
        startSec = static_cast<float>(song->time());
        startPos = length > 0.0f ? startSec / length : 0.0f;
    }
    if (!startRecord || snl.empty())
        return;
    timePassed = static_cast<float>(engine().time().time) - startTime;
    // The preview's own time line: the start point plus the time since, through every pass.
    const float now = m_startPoint + timePassed;
    // Several notes can fall due in one step, so a chord appears together. In a 120 s song, a note
    // at 1 s comes up again when now reaches 121, since the wrap has raised loofOffset to 120;
    // each wrap adds the length, so the loop reaches a note that is not yet due.
    while (true) {
        // Past the last note (also when the start point lies beyond it) the chart starts over.
        if (smPointor >= static_cast<std::int32_t>(snl.size())) {
            smPointor = 0;
            // A song without a length would spawn its whole chart again at once, forever.
            if (length <= 0.0f) {
                startRecord = false;
                return;
            }
            loofOffset += length;
        }
        if (static_cast<float>(snl[static_cast<std::size_t>(smPointor)].time) + loofOffset > now)
            break;
        Spawn(static_cast<std::size_t>(smPointor));
        // Advances even when Spawn gave up, so a note without a record is passed over, not
        // retried.
        ++smPointor;
    }
}

void MapNote::Spawn(std::size_t index) {
    NoteToKeyBoardMap* holder = noteToKeyBoardMap.get();
    Platform::SceneObject* pivot = notePosPivot.get();
    if (!holder || !pivot)
        return;
    if (index >= holder->noteRecords.size()) {
        Log::warning("MapNote: chart note " + std::to_string(index) + " of " + holder->name +
                     " has no record");
        return;
    }
    const NoteRecord& record = holder->noteRecords[index];
    Platform::SceneObject* note = engine().instantiate(notePrefab1, &pivot->transform());
    if (!note)
        return;
    note->setName("notePrefab_" + std::to_string(index));
    auto* source = note->getComponent<Platform::AudioSource>();
    if (!source)
        source = &note->addComponent<Platform::AudioSource>();
    std::shared_ptr<const Platform::AudioClip> clip = H_NoteLoader::GetAC(record.noteSoundType, record.note);
    source->setClip(clip);
    source->setVolume(record.vol);
    note->transform().setLocalPosition(glm::vec3(0.0f));
    note->transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    source->play();
    // loofOffset keeps the time on the preview's running time line, which goes on past the song's
    // end.
    const float time = static_cast<float>(snl[index].time) + loofOffset;
    Log::info("note name:" + (clip ? clip->name() : std::string("null")) + " " + note->name() +
              " noteStr:" + record.note + " Time:" + H_CombineList::DecimalText(time));

    glm::vec2 offset(0.0f);
    if (isRandom) {
        auto place = [&] {
            offset = glm::vec2(std::sin(startCircleAngleInRad), std::cos(startCircleAngleInRad)) *
                     startCircleRadius;
            note->transform().setLocalPosition({offset, 0.0f});
        };
        // The first placement comes before the query, which reads the note's world position.
        place();
        auto* physics = engine().subsystem<Platform::PhysicsSystem>();
        auto blocked = [&] {
            if (!physics)
                return false;
            for (Platform::Collider* collider :
                 physics->overlapSphere(note->transform().position(), sceneryRadius, Platform::kAllLayers,
                                        Platform::TriggerQuery::Ignore))
                if (collider->tag() == sceneryTag)
                    return true;
            return false;
        };
        // Each retry moves the shared drift on, so the next note starts from where this one ended.
        // After maxPlacementTries the note stays at its last place even if scenery is still near;
        // without physics nothing counts as blocked.
        for (int tries = 0; tries < maxPlacementTries && blocked(); ++tries) {
            Drift();
            place();
        }
    }
    if (auto* controller = note->getComponent<NoteObjController>()) {
        controller->localPosition = offset;
        controller->time = time;
        controller->noteString = record.note;
        controller->startTime = startTime;
        controller->audioSource = source;
    }
    // Reparented last, because the positions set above are local to the pivot.
    if (Platform::SceneObject* container = noteContainer.get())
        note->transform().setParent(&container->transform(), true);
    ++m_spawned;
}

} // namespace Corvane::Velomir::Notes
