// The sound manager and its small helpers on the real engine with the headless audio device.
#include <gtest/gtest.h>

#include <string>

#include "flow/SoundManager.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/TweenSystem.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;
using Testing::EngineTest;

// A mono clip of constant, non-silent samples at 8000 Hz, so 0.5 s is 4000 samples. Tests rely on
// these lengths to tell when a clip has ended.
std::shared_ptr<const AudioClip> Tone(const std::string& name, double seconds) {
    return AudioClip::fromSamples(name, 1, 8000,
                                  std::vector<float>(static_cast<std::size_t>(seconds * 8000), 0.1f));
}

// Counts by actual type, so a class derived from AudioSource would count as well.
int SourcesOn(const SceneObject& object) {
    int n = 0;
    for (const auto& c : object.components())
        n += dynamic_cast<const AudioSource*>(c.get()) != nullptr;
    return n;
}

// Builds a manager with short made-up clips in place of the game's sounds. The channel helpers
// read through the manager, so build must come first and its object must still exist.
class SoundManagerTest : public EngineTest {
protected:
    // Not owned: the engine destroys the object, and a later build points this at a new one.
    SoundManager* manager = nullptr;

    // Fades need the tweens, and playing needs the audio system.
    void SetUp() override {
        addSubsystems({.animation = true, .tweens = true, .audio = Platform::AudioSystemOptions{}});
    }
    SoundManager& build() {
        SceneObject& object = engine.createObject("GameManager");
        manager = &object.addComponent<SoundManager>();
        // The clips are assigned before the first frame, in which the components start.
        manager->sounds = {Tone("SFXHit", 0.5), Tone("didi", 0.3), Tone("SFXPickup", 0.5)};
        manager->music = {Tone("adventures_in_magical", 1.0), Tone("kashmir", 10.0)};
        engine.frame();
        return *manager;
    }
    AudioSource& sfx() const { return *manager->sfxAudio; }
    AudioSource& music() const { return *manager->musicAudio; }
    const std::string& playing(const AudioSource& source) const { return source.clip()->name(); }
};

TEST_F(SoundManagerTest, MakesThreeChannelsWithLoopingMusic) {
    build();
    EXPECT_EQ(SoundManager::soundMan, manager);
    EXPECT_EQ(SourcesOn(manager->object()), 3);
    EXPECT_FALSE(sfx().loop());
    // This holds before a track is played; PlayMusic switches the loop off.
    EXPECT_TRUE(music().loop());
    EXPECT_TRUE(manager->musicAudio2->loop());
    EXPECT_FALSE(sfx().playOnAwake());
    EXPECT_FALSE(music().playOnAwake());
}

TEST_F(SoundManagerTest, ANewEffectReplacesALoopingOneAndStopByNameSparesIt) {
    build();
    SoundManager::PlaySfx("didi", true);
    // 1 s is more than three lengths of the 0.3 s clip, so only looping can keep it playing.
    engine.runFor(1.0);
    EXPECT_TRUE(sfx().isPlaying()) << "a looping effect outlasts its clip";
    EXPECT_EQ(playing(sfx()), "didi");

    SoundManager::PlaySfx("SFXHit", false);
    EXPECT_EQ(playing(sfx()), "SFXHit");
    // The loop setting comes from each call and is not left over from didi.
    EXPECT_FALSE(sfx().loop());
    // Stopping compares the name with the clip now on the channel, so a late stop cannot cut off
    // its successor.
    SoundManager::StopSfx("didi");
    EXPECT_TRUE(sfx().isPlaying()) << "didi is no longer on the channel";
    engine.runFor(1.0);
    EXPECT_FALSE(sfx().isPlaying()) << "SFXHit plays once";

    SoundManager::PlaySfx("didi", true);
    SoundManager::StopSfx("didi");
    EXPECT_FALSE(sfx().isPlaying());
    auto& started = engine.subsystem<AudioSystem>()->startedClips();
    // The last didi is stopped before another frame runs, so its start is not counted on.
    ASSERT_GE(started.size(), 2u);
    EXPECT_EQ(started[0].name, "didi");
    EXPECT_EQ(started[1].name, "SFXHit");
}

TEST_F(SoundManagerTest, PauseMusicFadesOnRealTimeOrPausesAtOnce) {
    struct Case {
        float fadeTime;
    };
    // Zero and a negative time both pause at once; only 2 s fades.
    for (Case c : {Case{0.0f}, Case{-1.0f}, Case{2.0f}}) {
        SCOPED_TRACE(c.fadeTime);
        // Each case has a manager of its own, since a second one beside it would be refused.
        build();
        engine.time().timeScale = 0.0f; // menus fade while the game stands still
        SoundManager::PlayMusic("kashmir");
        EXPECT_FLOAT_EQ(music().volume(), 1.0f);
        // A volume other than 1 shows whether the fade starts from the current level or from full.
        music().setVolume(0.6f);
        SoundManager::PauseMusic(c.fadeTime);
        if (c.fadeTime <= 0.0f) {
            EXPECT_TRUE(music().isPaused());
            EXPECT_FLOAT_EQ(music().volume(), 0.6f) << "at once, volume untouched";
        } else {
            engine.runFor(1.0);
            EXPECT_TRUE(music().isPlaying());
            // The fade is linear: after 1 of 2 s, half of 0.6 is left, and after 1.9 s a
            // twentieth, 0.03.
            EXPECT_NEAR(music().volume(), 0.3f, 0.02f) << "halfway down from the volume it had";
            engine.runFor(0.9);
            EXPECT_NEAR(music().volume(), 0.03f, 0.02f);
            // This passes the 2 s mark, where the music pauses and its volume is set back.
            engine.runFor(0.2);
            EXPECT_TRUE(music().isPaused());
            EXPECT_FLOAT_EQ(music().volume(), 1.0f) << "restored for the next track";
        }
        EXPECT_TRUE(manager->musicAudio2->clip() == nullptr) << "channel 2 untouched";
        SoundManager::UnpauseMusic();
        EXPECT_TRUE(music().isPlaying());
        // Resuming sets full volume itself, since after an immediate pause it was still 0.6.
        EXPECT_FLOAT_EQ(music().volume(), 1.0f);
        // The engine outlives the case, so its time scale has to be put back by hand.
        engine.time().timeScale = 1.0f;
        engine.destroyAllObjects();
    }
}

TEST_F(SoundManagerTest, ATrackPlaysOnceFromItsStart) {
    build();
    SoundManager::PlayMusic2("kashmir");
    engine.runFor(2.0);
    SoundManager::PauseMusic2(0.0f);
    // The channel stands paused at 2 s, so a position of 0 shows a restart and not a resume.
    SoundManager::PlayMusic2("kashmir");
    EXPECT_TRUE(manager->musicAudio2->isPlaying());
    EXPECT_NEAR(manager->musicAudio2->time(), 0.0, 1e-6) << "from the start, not where it paused";

    SoundManager::PlayMusic("adventures_in_magical");
    EXPECT_FALSE(music().loop());
    // 1.5 s runs past the end of the 1 s track, which a loop would have carried on.
    engine.runFor(1.5);
    EXPECT_FALSE(music().isPlaying()) << "a track is not looped";
}

TEST_F(SoundManagerTest, NamesMatchExactlyOrWarnAndLeaveTheChannel) {
    build();
    // Both channels are filled first, so that a failed lookup could be seen to disturb them.
    SoundManager::PlaySfx("SFXPickup", false);
    SoundManager::PlayMusic("kashmir");
    struct Case {
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*play)(std::string_view);
        const char* name;
    };
    // The names differ from real clips only in case or by a trailing space, so the lookup neither
    // folds case nor trims.
    const Case cases[] = {
        {[](std::string_view n) { SoundManager::PlaySfx(n, false); }, "sfxpickup"},
        {[](std::string_view n) { SoundManager::PlaySfx(n, true); }, "SFXHit "},
        {[](std::string_view n) { SoundManager::PlayMusic(n); }, "Kashmir"},
        {[](std::string_view n) { SoundManager::PlayMusic2(n); }, "KASHMIR"},
    };
    for (const Case& c : cases) {
        c.play(c.name);
        EXPECT_TRUE(log.contains(LogLevel::Warning, std::string("No sound clip found with name ") + c.name));
    }
    EXPECT_EQ(playing(sfx()), "SFXPickup");
    EXPECT_TRUE(sfx().isPlaying());
    EXPECT_EQ(playing(music()), "kashmir");
    EXPECT_TRUE(music().isPlaying());
    EXPECT_EQ(manager->musicAudio2->clip(), nullptr);
}

TEST_F(SoundManagerTest, ASecondManagerIsRefusedAndTheFirstStays) {
    SoundManager& first = build();
    SceneObject& other = engine.createObject("Other");
    other.addComponent<SoundManager>();
    // Logged before any frame runs, so the refusal happens while the component is being added and
    // no channels are made for it.
    EXPECT_TRUE(log.contains(LogLevel::Error, "More than one SoundManager found in the scene"));
    EXPECT_EQ(SoundManager::soundMan, &first);
    EXPECT_EQ(SourcesOn(other), 0);
    engine.destroy(other);
    engine.frame();
    // The shared pointer may be cleared only by the manager it points to.
    EXPECT_EQ(SoundManager::soundMan, &first) << "the refused one's end changes nothing";
    SoundManager::PlaySfx("SFXHit", false);
    EXPECT_TRUE(sfx().isPlaying());
}

TEST_F(SoundManagerTest, WithoutAManagerPlaysWarnAndTheRestDoNothing) {
    build();
    engine.destroy(manager->object());
    // The frame completes the destruction; after it manager no longer points to a live object, so
    // the channel helpers must not be used here.
    engine.frame();
    ASSERT_EQ(SoundManager::soundMan, nullptr);
    log.clear();
    SoundManager::PlaySfx("SFXHit", false);
    SoundManager::PlayMusic("kashmir");
    SoundManager::PlayMusic2("kashmir");
    // Only the three calls that play by name warn.
    EXPECT_EQ(log.count(LogLevel::Warning, "Attempt to play a sound with no SoundManager in the scene"), 3);
    SoundManager::StopSfx("SFXHit");
    SoundManager::PauseMusic(1.0f);
    SoundManager::PauseMusic2(0.0f);
    SoundManager::UnpauseMusic();
    SoundManager::PlayGuideNodeSound(0);
    SoundManager::PlaySfx(Tone("x", 0.1));
    // The total is still 3, so stopping, pausing, the guide sound and playing a clip directly are
    // silent without a manager.
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(SoundManagerTest, ButtonSoundAndSfxPlayerPlayOnTheirOwnSources) {
    build();
    SceneObject& container = engine.createObject("SoundFX");
    container.addComponent<AudioSource>();
    auto& button = engine.createObject("Button").addComponent<ButtonSound>();
    button.sound = Tone("click", 0.2);
    auto& player = engine.createObject("Crate").addComponent<SfxPlayer>();
    player.sounds = {Tone("creak", 0.5)};
    engine.frame();

    // A reference to the live list, so starts made later show up in it.
    auto& started = engine.subsystem<AudioSystem>()->startedClips();
    button.PlaySound(false);
    engine.frame();
    EXPECT_TRUE(started.empty()) << "a toggle switched off makes no sound";
    button.PlaySound(true);
    player.PlaySfx("creak");
    // The wrong case only warns and starts nothing, which is why two starts are expected and not
    // three.
    player.PlaySfx("Creak");
    engine.frame();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].name, "click");
    EXPECT_EQ(started[1].name, "creak");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "No sound clip found with name Creak"));
    EXPECT_FALSE(sfx().isPlaying()) << "neither uses the manager's channel";
}

} // namespace
} // namespace Corvane::Velomir
