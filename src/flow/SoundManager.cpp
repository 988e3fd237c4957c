/*
 * Plays clips picked by name or index on sources that the components create for themselves or look
 * up in the scene. The static calls go through one registered instance and do nothing, some with a
 * warning, until it has its three channels. Named effects and music share one lookup-and-start
 * path, while clips handed over directly or by index are played as one-shots. Music is paused
 * through a fade that runs as a task over several frames.
 */
#include "flow/SoundManager.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Corvane::Velomir {

using namespace Platform;

SoundManager* SoundManager::soundMan = nullptr;

// The first instance wins: a second one logs an error and leaves before it creates sources or
// registers itself, so the pointers keep naming the first.
void SoundManager::awake() {
    if (soundMan && soundMan != this) {
        Log::error("More than one SoundManager found in the scene");
        return;
    }
    soundMan = this;
    Notes::NoteSfx::current = this;
    auto& sfx = object().addComponent<AudioSource>();
    sfx.setPlayOnAwake(false);
    auto& channel1 = object().addComponent<AudioSource>();
    channel1.setPlayOnAwake(false);
    channel1.setLoop(true);
    auto& channel2 = object().addComponent<AudioSource>();
    channel2.setLoop(true);
    sfxAudio = &sfx;
    musicAudio = &channel1;
    musicAudio2 = &channel2;
    // The player's music volume covers both channels; everything else here is an effect.
    channel1.setGroup(AudioGroup::Music);
    channel2.setGroup(AudioGroup::Music);
}

// Each pointer is cleared only if it names this instance, so destroying a rejected duplicate
// leaves the working one registered.
void SoundManager::onDestroy() {
    if (soundMan == this)
        soundMan = nullptr;
    if (Notes::NoteSfx::current == this)
        Notes::NoteSfx::current = nullptr;
}

// The static calls test this first and then use the channels without further checks.
bool SoundManager::Ready() {
    return soundMan && soundMan->sfxAudio && soundMan->musicAudio && soundMan->musicAudio2;
}

// Empty list entries are skipped; null means that no clip matched, and the callers warn about it.
std::shared_ptr<const AudioClip> SoundManager::FindClip(const ClipList& clips, std::string_view name) {
    for (const auto& clip : clips)
        if (clip && clip->name() == name)
            return clip;
    return nullptr;
}

void SoundManager::Play(AudioSource& channel, const ClipList& pool, std::string_view name, bool loop,
                        bool isMusic) {
    // An earlier fade or pause may have left the channel quiet or partway through, so music starts
    // from 0 at full volume.
    if (isMusic) {
        channel.setTime(0.0);
        channel.setVolume(1.0f);
    }
    auto clip = FindClip(pool, name);
    if (!clip) {
        Log::warning("No sound clip found with name " + std::string(name));
        return;
    }
    channel.setClip(clip);
    // The loop flag is set on each start because the channel keeps the last one; music plays
    // through once whatever was asked.
    channel.setLoop(isMusic ? false : loop);
    channel.play();
}

void SoundManager::PlaySfx(std::string_view sfxName, bool loop) {
    if (!Ready()) {
        Log::warning("Attempt to play a sound with no SoundManager in the scene");
        return;
    }
    soundMan->Play(*soundMan->sfxAudio, soundMan->sounds, sfxName, loop, false);
}

// Stops the channel only while its clip has this name: after "a" and then "b" were played by name,
// stopping "a" leaves "b" playing.
void SoundManager::StopSfx(std::string_view sfxName) {
    if (!Ready())
        return;
    AudioSource& sfx = *soundMan->sfxAudio;
    if (sfx.clip() && sfx.clip()->name() == sfxName)
        sfx.stop();
}

void SoundManager::PlaySfx(const std::shared_ptr<const AudioClip>& clip) {
    if (!Ready() || !clip)
        return;
    soundMan->sfxAudio->playOneShot(clip, 1.0f);
}

// With four sounds, 0 to 3 play, while -1 and 4 are ignored silently.
void SoundManager::PlayGuideNodeSound(int index) {
    if (!Ready() || index < 0 || index >= static_cast<int>(soundMan->m_guideNodeSounds.size()))
        return;
    soundMan->sfxAudio->playOneShot(soundMan->m_guideNodeSounds[index], 1.0f);
}

void SoundManager::PlayMusic(std::string_view trackName) {
    if (!Ready()) {
        Log::warning("Attempt to play a sound with no SoundManager in the scene");
        return;
    }
    soundMan->Play(*soundMan->musicAudio, soundMan->music, trackName, false, true);
}

void SoundManager::PlayMusic2(std::string_view trackName) {
    if (!Ready()) {
        Log::warning("Attempt to play a sound with no SoundManager in the scene");
        return;
    }
    soundMan->Play(*soundMan->musicAudio2, soundMan->music, trackName, false, true);
}

void SoundManager::PauseMusic(float fadeTime) {
    if (Ready())
        soundMan->Fade(*soundMan->musicAudio, fadeTime);
}

void SoundManager::PauseMusic2(float fadeTime) {
    if (Ready())
        soundMan->Fade(*soundMan->musicAudio2, fadeTime);
}

// Needs no track name, since the channel still holds its clip.
void SoundManager::UnpauseMusic() {
    if (!Ready())
        return;
    soundMan->musicAudio->setVolume(1.0f);
    soundMan->musicAudio->play();
}

// A time of zero or less pauses at once, which also keeps FadeOut from dividing by zero.
void SoundManager::Fade(AudioSource& channel, float fadeTime) {
    if (fadeTime <= 0.0f) {
        channel.pause();
        return;
    }
    startTask(FadeOut(Ref<AudioSource>(&channel), fadeTime));
}

Task SoundManager::FadeOut(Ref<AudioSource> channel, float fadeTime) {
    // Real time: menus fade while the game's time scale is 0.
    float startVolume = channel->volume();
    double startTime = engine().time().realtimeSinceStartup;
    for (;;) {
        // The source can be destroyed between two frames, so the reference is tested on each pass.
        if (!channel)
            co_return;
        // With a fade of 0.5 s from volume 0.8, after 0.2 s t is 0.4 and the volume is 0.48.
        double t = (engine().time().realtimeSinceStartup - startTime) / fadeTime;
        if (t >= 1.0)
            break;
        channel->setVolume(static_cast<float>(1.0 - t) * startVolume);
        co_await Wait::nextFrame();
    }
    // The volume goes back to full for the next start, and the pause follows directly.
    channel->setVolume(1.0f);
    channel->pause();
}

// ---- SfxPlayer

void SfxPlayer::awake() {
    auto& source = object().addComponent<AudioSource>();
    source.setPlayOnAwake(false);
    m_source = &source;
}

void SfxPlayer::PlaySfx(std::string_view sfxName) {
    auto clip = SoundManager::FindClip(sounds, sfxName);
    if (!clip) {
        Log::warning("No sound clip found with name " + std::string(sfxName));
        return;
    }
    if (m_source) {
        m_source->setClip(clip);
        m_source->play();
    }
}

// A bad index, an empty slot or an object without a source is ignored.
void SfxPlayer::PlaySoundOnObject(int objectIndex) {
    if (objectIndex < 0 || objectIndex >= static_cast<int>(soundObjects.size()) || !soundObjects[objectIndex])
        return;
    if (auto* source = soundObjects[objectIndex]->getComponent<AudioSource>())
        source->play();
}

void SfxPlayer::StopSoundOnObject(int objectIndex) {
    if (objectIndex < 0 || objectIndex >= static_cast<int>(soundObjects.size()) || !soundObjects[objectIndex])
        return;
    if (auto* source = soundObjects[objectIndex]->getComponent<AudioSource>())
        source->stop();
}

// ---- ButtonSound

void ButtonSound::start() {
    // Looked up once; if the object or its source is not found, the button stays silent.
    if (SceneObject* container = engine().find(audioSourceContainerName))
        m_source = container->getComponent<AudioSource>();
}

void ButtonSound::PlaySound() {
    if (m_source && sound)
        m_source->playOneShot(sound, 1.0f);
}

// For a toggle: only switching on makes the sound.
void ButtonSound::PlaySound(bool activated) {
    if (activated)
        PlaySound();
}

} // namespace Corvane::Velomir
