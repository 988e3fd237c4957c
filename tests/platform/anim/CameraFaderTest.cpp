/*
 * Checks the camera fader's overlay colour and the volume that can go with it, frame by frame. The
 * first fixture catches the volumes in a callback, so the order and the values can be read back;
 * the second runs the headless audio system and reads the listener and source volumes. Both rely
 * on frames of 1/60 s, so a frame count gives the exact share of a fade that is done.
 */
#include <gtest/gtest.h>
#include <vector>

#include "platform/anim/AudioTweens.h"
#include "platform/anim/CameraFader.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/SceneObject.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::EngineTest;

class CameraFaderTest : public EngineTest {
protected:
    SceneObject& camera = engine.createObject("Main Camera");
    CameraFader& fader = camera.addComponent<CameraFader>();
    std::vector<float> volumes;

    CameraFaderTest() {
        // Each volume the fader sends is kept in order, so front() is where an audio fade began
        // and back() where it stands now.
        fader.audioVolume = [this](float v) { volumes.push_back(v); };
        engine.frame(); // the fader starts
    }
    float alpha() const { return fader.overlayColor().a; }
};

TEST_F(CameraFaderTest, FadesOutAndInOnRealTimeEvenWhenTheGameIsFrozen) {
    EXPECT_EQ(alpha(), 0.0f) << "opens on its initial colour";
    engine.time().timeScale = 0.0f;
    fader.fadeOut(1.0f);
    EXPECT_TRUE(fader.fading());
    // 30 frames are half of the 1 s fade, although the game's time scale is 0.
    engine.runFrames(30);
    EXPECT_NEAR(alpha(), 0.5f, 1e-4f);
    engine.runFrames(30);
    EXPECT_EQ(fader.overlayColor(), fader.fadeColor);
    EXPECT_FALSE(fader.fading());
    EXPECT_TRUE(volumes.empty()) << "audio untouched unless asked";

    fader.fadeIn(2.0f, true);
    // 60 of the 120 frames: the overlay is half gone and the volume half up, as the two run in
    // opposite directions.
    engine.runFrames(60);
    EXPECT_NEAR(alpha(), 0.5f, 1e-4f);
    ASSERT_FALSE(volumes.empty());
    EXPECT_NEAR(volumes.back(), 0.5f, 1e-4f);
    engine.runFrames(60);
    EXPECT_EQ(alpha(), 0.0f);
    EXPECT_EQ(volumes.front(), 0.0f) << "the audio came up from silence";
    EXPECT_EQ(volumes.back(), 1.0f);
}

TEST_F(CameraFaderTest, ResetAndClearLetALevelStartFadeInFromTheInitialColour) {
    fader.initialColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    fader.fadeOut(2.0f);
    engine.runFrames(30);
    // The level set-up's order: clear the flag, reset to the initial colour, fade in over 5 s.
    fader.clearFadeFlag();
    // The fade out was a quarter done, 30 of 120 frames, and clearing the flag ends it there.
    EXPECT_FALSE(fader.fading());
    fader.resetToInitialColor();
    EXPECT_EQ(fader.overlayColor(), fader.initialColor);
    fader.fadeIn(5.0f);
    // 150 frames are 2.5 s, half of the 5 s fade from opaque.
    engine.runFrames(150);
    EXPECT_NEAR(alpha(), 0.5f, 1e-4f);
    engine.runFrames(150);
    EXPECT_EQ(alpha(), 0.0f);
}

TEST_F(CameraFaderTest, NewFadeReplacesARunningOneAndDeactivationFinishesIt) {
    fader.fadeOut(1.0f);
    engine.runFrames(30);
    fader.fadeIn(fader.defaultDuration);
    // The fade out stood half-way, and the fade in must go on from 0.5, since jumping to full
    // colour first would flash.
    EXPECT_NEAR(alpha(), 0.5f, 1e-4f) << "starts from where the overlay is";
    engine.runFrames(6);
    EXPECT_LT(alpha(), 0.5f);

    fader.fadeOut(3.0f, true);
    engine.runFrames(10);
    // 10 of 180 frames in. Deactivation takes the colour and the volume straight to their end
    // values, so nothing is left half faded.
    camera.setActive(false);
    EXPECT_FALSE(fader.fading());
    EXPECT_EQ(fader.overlayColor(), fader.fadeColor);
    EXPECT_EQ(volumes.back(), 0.0f);
}

// The real headless audio: a fade with audio moves the listener volume, and a song's volume fades
// through its source.
class AudioFadeTest : public EngineTest {
protected:
    StandardSubsystems systems = addSubsystems({.tweens = true, .audio = AudioSystemOptions{}});
    AudioSystem& audio = *systems.audio;
    TweenSystem& tweens = *systems.tweens;
};

TEST_F(AudioFadeTest, FadeWithAudioMovesTheListenerVolume) {
    SceneObject& camera = engine.createObject("Main Camera");
    // audioVolume is not set here, so the fader has to reach the audio system by its own default.
    CameraFader& fader = camera.addComponent<CameraFader>();
    engine.frame();
    fader.fadeOut(1.0f, true);
    engine.runFrames(30);
    EXPECT_NEAR(audio.listenerVolume(), 0.5f, 1e-4f);
    engine.runFrames(30);
    EXPECT_EQ(audio.listenerVolume(), 0.0f);
    fader.fadeIn(1.0f); // without audio: the mix stays silent
    engine.runFrames(60);
    EXPECT_EQ(audio.listenerVolume(), 0.0f);
}

TEST_F(AudioFadeTest, SourceVolumeTweensToSilence) {
    SceneObject& song = engine.createObject("Audio Source");
    AudioSource& source = song.addComponent<AudioSource>();
    source.setVolume(0.8f);
    Tween fade = tweenVolume(source, 0.0f, 3.0f);
    // 90 of 180 frames: half of the way from 0.8 to 0 is 0.4.
    engine.runFrames(90);
    EXPECT_NEAR(source.volume(), 0.4f, 1e-4f);
    engine.runFrames(90);
    EXPECT_EQ(source.volume(), 0.0f);
    EXPECT_FALSE(fade.isActive());
}

} // namespace
} // namespace Corvane::Velomir::Platform
