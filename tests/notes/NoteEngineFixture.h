#pragma once
// The note engine headless: audio mixed per frame, animation and tweens, the game's templates,
// and a note manager built from its template that flies a straight test path with a silent song.
// Reports are collected through the scheduler's report hook, stamped with the frame and the
// flight time they came in.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "content/Content.h"
#include "notes/H_LongNote.h"
#include "notes/H_Note.h"
#include "notes/H_NoteLoader.h"
#include "notes/H_NoteManager.h"
#include "notes/H_PreFlight.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/TweenSystem.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Resources.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Testing {

// Puts the player exactly on the next thing to fly through: the trail point being eaten, else the
// next note to judge. Parked, it stays far off the path.
class TestPilot : public Platform::Component {
public:
    Platform::Ref<Notes::H_NoteManager> manager;
    bool parked = false;
    glm::vec3 parkAt{4000.0f, 4000.0f, 0.0f};
    // Frames during which the pilot flies nowhere near anything (to miss on purpose).
    bool away = false;

protected:
    void update() override {
        if (parked || away) {
            transform().setPosition(parkAt);
            return;
        }
        Notes::H_NoteManager* m = manager.get();
        if (!m)
            return;
        for (const Notes::Note& note : m->notes)
            if (Notes::H_LongNote* trail = LongNoteOf(note))
                if (trail->EatCor.running() && trail->HasPositions() && !trail->positions.empty()) {
                    transform().setPosition(trail->positions.front());
                    return;
                }
        int k = m->NextNoteToJudge();
        if (k < 0 || k >= static_cast<int>(m->notes.size()))
            return;
        const Notes::Note& next = m->notes[k];
        if (Notes::H_LongNote* trail = LongNoteOf(next)) {
            if (trail->HasPositions() && !trail->positions.empty())
                transform().setPosition(trail->positions.front());
        } else if (next.hNote) {
            transform().setPosition(next.hNote->transform().position());
        }
    }

private:
    static Notes::H_LongNote* LongNoteOf(const Notes::Note& note) {
        return note.obj ? note.obj->getComponent<Notes::H_LongNote>() : nullptr;
    }
};

class NoteEngineTest : public EngineTest {
protected:
    struct Received {
        Notes::H_NoteManager::Report report;
        std::int64_t frame;
        double flightTime;
    };

    Notes::H_NoteManager* manager = nullptr;
    Platform::SceneObject* player = nullptr;
    TestPilot* pilot = nullptr;
    std::vector<Received> reports;
    // Game time at the frame the scheduler started (its first frame).
    double flightStart = -1.0;

    void SetUp() override {
        Platform::Resources::setRoots({VELOMIR_GENERATED_ASSETS, VELOMIR_SOURCE_ASSETS});
        addSubsystems({.animation = true, .tweens = true, .audio = Platform::AudioSystemOptions{}});
        Content::RegisterTemplates(engine);
        engine.createObject("NoteLoader").addComponent<Notes::H_NoteLoader>();
    }

    static std::shared_ptr<const Platform::AudioClip> SilentSong(double seconds) {
        constexpr int rate = 8000;
        return Platform::AudioClip::fromSamples(
            "test_song", 1, rate, std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.0f));
    }

    // Straight and level along +z at 50 m/s.
    static std::shared_ptr<Platform::AnimationClip> StraightPath() {
        auto clip = Platform::AnimationClip::create("TestPath");
        clip->track().position(0.0f, {0.0f, 100.0f, 0.0f}).position(400.0f, {0.0f, 100.0f, 400.0f * 50.0f});
        return clip;
    }

    // The note manager from the game's template with these notes, before its first frame.
    Notes::H_NoteManager& Build(std::vector<Notes::Note> notes, float flyBeforePlayMusic = 4.0f,
                                float takeOffDelay = 1.0f, float songSeconds = 60.0) {
        Platform::SceneObject* root = engine.instantiate("NoteManager");
        manager = root->getComponent<Notes::H_NoteManager>();
        manager->SetLevelDifficult(1.0f, 26.0f, 12.0f);
        manager->notes = std::move(notes);
        manager->flyBeforePlayMusic = flyBeforePlayMusic;
        manager->audioSong->setClip(SilentSong(songSeconds));
        auto* path = root->find("PreFlightParent")->getComponent<Platform::Animation>();
        path->addClip(StraightPath(), "TestPath");
        manager->preFlightComponent->sceneAnimName = "TestPath";
        manager->preFlightComponent->flightTakeOffDelay = takeOffDelay;
        player = &engine.createObject("RealFlyer");
        pilot = &player->addComponent<TestPilot>();
        pilot->manager = manager;
        manager->FlightTransform = player;
        manager->onReport = [this](const Notes::H_NoteManager::Report& r) {
            reports.push_back({r, engine.time().frameCount, engine.time().time - flightStart});
        };
        return *manager;
    }

    // The scheduler's first frame.
    void Start() {
        engine.frame();
        flightStart = engine.time().time;
    }

    double FlightTime() const { return engine.time().time - flightStart; }

    template <class F> bool FlyUntil(F condition, double seconds) {
        double end = engine.time().unscaledTime + seconds;
        while (!condition() && engine.time().unscaledTime < end)
            engine.frame();
        return condition();
    }

    int CountReports(Notes::H_NoteManager::Report::Kind kind) const {
        int n = 0;
        for (const Received& r : reports)
            n += r.report.kind == kind ? 1 : 0;
        return n;
    }

    static Notes::Note Single(float time, float vol = 1.0f) {
        return Notes::Note(time, "c4", Notes::NoteSoundType::pitch, vol, 0.0f);
    }
    static Notes::Note Long(float time, float length) {
        return Notes::Note(time, "e4", Notes::NoteSoundType::pitch, 1.0f, length);
    }
};

} // namespace Corvane::Velomir::Testing
