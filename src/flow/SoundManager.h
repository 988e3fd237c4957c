#pragma once
// Plays the interface's sound effects and the menu music by clip name, on three channels: effects,
// music 1 (home) and music 2 (shop). Any code plays an effect with one static call.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "notes/NoteSfx.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class AudioClip;
class AudioSource;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir {

using ClipList = std::vector<std::shared_ptr<const Platform::AudioClip>>;

class SoundManager : public Platform::Component, public Notes::NoteSfx {
public:
    static SoundManager* soundMan;

    ClipList sounds;
    ClipList music;
    ClipList m_guideNodeSounds;
    Platform::Ref<Platform::AudioSource> sfxAudio;
    Platform::Ref<Platform::AudioSource> musicAudio;
    Platform::Ref<Platform::AudioSource> musicAudio2;

    static void PlaySfx(std::string_view sfxName, bool loop);
    static void StopSfx(std::string_view sfxName);
    static void PlaySfx(const std::shared_ptr<const Platform::AudioClip>& clip);
    static void PlayGuideNodeSound(int index);
    static void PlayMusic(std::string_view trackName);
    static void PlayMusic2(std::string_view trackName);
    static void PauseMusic(float fadeTime);
    static void PauseMusic2(float fadeTime);
    static void UnpauseMusic();
    // The note engine's effects: the same channel as PlaySfx, never looped.
    void PlayNoteSfx(std::string_view sfxName) override { PlaySfx(sfxName, false); }

    // The first clip of the list with exactly this name.
    static std::shared_ptr<const Platform::AudioClip> FindClip(const ClipList& clips, std::string_view name);

protected:
    void awake() override;
    void onDestroy() override;

private:
    static bool Ready();
    void Play(Platform::AudioSource& channel, const ClipList& pool, std::string_view name, bool loop,
              bool isMusic);
    void Fade(Platform::AudioSource& channel, float fadeTime);
    Platform::Task FadeOut(Platform::Ref<Platform::AudioSource> channel, float fadeTime);
};

// Plays effects on its own source.
class SfxPlayer : public Platform::Component {
public:
    ClipList sounds;
    std::vector<Platform::Ref<Platform::SceneObject>> soundObjects;

    void PlaySfx(std::string_view sfxName);
    void PlaySoundOnObject(int objectIndex);
    void StopSoundOnObject(int objectIndex);

protected:
    void awake() override;

private:
    Platform::Ref<Platform::AudioSource> m_source;
};

// A click sound for a button or a toggle, played on the source of the object "SoundFX".
class ButtonSound : public Platform::Component {
public:
    std::string audioSourceContainerName = "SoundFX";
    std::shared_ptr<const Platform::AudioClip> sound;

    void PlaySound();
    void PlaySound(bool activated);

protected:
    void start() override;

private:
    Platform::Ref<Platform::AudioSource> m_source;
};

// Carried by the volume slider's object; it has no behaviour of its own.
class VolumeManager : public Platform::Component {};

} // namespace Corvane::Velomir
