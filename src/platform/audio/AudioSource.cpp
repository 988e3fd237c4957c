/*
 * Turns play, seek, pause and stop calls into mixer voices and keeps the state and position the
 * main thread sees. The clip has one voice, held by handle; one-shots keep no handle and are
 * reached only through the source's id. Starting, seeking and resuming share one function that
 * clamps the position, starts or restarts the voice and has the system track the source. While
 * tracked, the source is refreshed once per frame so that its position follows what is heard.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/ClipDecoder.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

AudioSource::~AudioSource() {
    if (!m_system)
        return;
    m_system->mixer().stopOwned(m_id);
    m_system->untrack(*this);
    m_system->unregisterSource(*this);
}

AudioSystem* AudioSource::system() {
    if (!m_system) {
        m_system = engine().subsystem<AudioSystem>();
        // Registering assigns m_id, the owner number that groups this source's voices in the
        // mixer, so it has to happen before the first start.
        if (m_system)
            m_system->registerSource(*this);
    }
    return m_system;
}

bool AudioSource::mayPlay() const {
    if (isActiveAndEnabled() && !destroyed())
        return true;
    Log::warning("Can not play a disabled audio source");
    return false;
}

double AudioSource::clampToClip(double seconds) const {
    seconds = std::max(0.0, seconds);
    if (!m_clip)
        return seconds;
    // A 10 s clip asked for 12 s starts at 2 s when looping and at its end, 10 s, when not.
    if (m_loop && seconds >= m_clip->length())
        return std::fmod(seconds, m_clip->length());
    return std::min(seconds, m_clip->length());
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == m_clip)
        return;
    stopClip();
    m_time = 0.0;
    m_clip = std::move(clip);
    // Taken to be played: decoded from now on, so it is ready by the time it is heard.
    ClipDecoder::request(m_clip);
}

void AudioSource::setLoop(bool loop) {
    m_loop = loop;
    if (m_system && m_voice.valid())
        m_system->mixer().setLoop(m_voice, loop);
}

void AudioSource::setVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_system)
        m_system->mixer().setOwnedVolume(m_id, gain());
}

void AudioSource::setGroup(AudioGroup group) {
    m_group = group;
    if (m_system)
        m_system->mixer().setOwnedVolume(m_id, gain());
}

float AudioSource::gain() const {
    return m_system ? m_volume * m_system->groupVolume(m_group) : m_volume;
}

void AudioSource::play() {
    if (!m_clip || !mayPlay())
        return;
    if (m_state == State::Paused) {
        resume();
        return;
    }
    startClip(m_state == State::Playing ? 0.0 : m_time, true);
}

void AudioSource::playAt(std::int64_t mixerFrame, std::int64_t cue, double cueSeconds) {
    if (!m_clip || !mayPlay())
        return;
    VoiceStart extra;
    extra.atMixerFrame = mixerFrame;
    extra.cue = cue;
    extra.cueSeconds = cueSeconds;
    // startClip() overwrites start, gain, loop and announce, so only the frame and the cue of
    // `extra` carry through.
    startClip(0.0, true, extra);
}

std::optional<double> AudioSource::mixerFrameAt(double seconds) const {
    if (m_state != State::Playing || !m_system || !m_voice.valid() || !m_clip)
        return std::nullopt;
    VoiceSnapshot s;
    bool pending = false;
    if (!m_system->mixer().snapshot(m_voice, s, pending) || pending || s.state != VoiceState::Playing ||
        s.step <= 0.0)
        return std::nullopt;
    const double clipFrame = seconds * m_clip->sampleRate();
    // step is clip frames per mixer frame. A 44100 Hz clip on a 48000 Hz mixer steps 0.91875; if
    // its run began at clip frame 0 on mixer frame 48000, second 1 falls on 48000 + 44100 /
    // 0.91875 = 96000.
    return static_cast<double>(s.runMixerFrame) + (clipFrame - s.runClipFrame) / s.step;
}

void AudioSource::pause() {
    if (m_state != State::Playing)
        return;
    // Leaving Playing makes refresh() return early, which freezes m_time at the position resume()
    // starts from.
    m_state = State::Paused;
    if (m_system)
        m_system->mixer().pauseOwned(m_id);
}

void AudioSource::resume() {
    if (m_state != State::Paused)
        return;
    // The clip goes on from the position the clock showed when it paused, so what is heard and
    // what the clock says agree again at once; the one-shots simply continue.
    startClip(m_time, false);
    if (m_system)
        m_system->mixer().resumeOwned(m_id);
}

void AudioSource::stop() {
    if (m_system)
        m_system->mixer().stopOwned(m_id);
    m_voice.reset();
    m_state = State::Stopped;
    m_time = 0.0;
    if (m_system)
        m_system->untrack(*this);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip || !mayPlay())
        return;
    AudioSystem* sys = system();
    if (!sys)
        return;
    VoiceStart how;
    // The scale goes in twice: within the starting gain, and as the voice's own factor so that
    // later volume changes keep it. With gain() at 0.5 and a scale of 0.8 the shot starts at 0.4;
    // raising gain() to 1 brings it to 0.8.
    how.gain = gain() * std::max(0.0f, volumeScale);
    sys->mixer().start(std::move(clip), how, m_id, std::max(0.0f, volumeScale), true);
}

void AudioSource::setTime(double seconds) {
    seconds = clampToClip(seconds);
    if (m_state == State::Playing && m_clip)
        startClip(seconds, false);
    else
        m_time = seconds;
}

// Needs a clip. Playing is set before the system is looked up, so without a system the source
// counts as playing while its position holds.
void AudioSource::startClip(double seconds, bool announce, const VoiceStart& extra) {
    m_state = State::Playing;
    m_time = clampToClip(seconds);
    // Reset on each start, or the max() in refresh() would hold a backward seek at the old
    // position.
    m_heardFrames = m_time * m_clip->sampleRate();
    AudioSystem* sys = system();
    if (!sys)
        return;
    VoiceStart how = extra;
    how.startSeconds = m_time;
    how.gain = gain();
    how.loop = m_loop;
    how.announce = announce;
    AudioMixer& mixer = sys->mixer();
    VoiceSnapshot snapshot;
    bool pending = false;
    // The snapshot's content goes unused here: the call only tells whether the handle is still
    // live, so that its voice can be reused.
    if (m_voice.valid() && mixer.snapshot(m_voice, snapshot, pending))
        mixer.restart(m_voice, m_clip, how);
    else
        m_voice = mixer.start(m_clip, how, m_id);
    if (!m_voice.valid()) {
        m_state = State::Stopped;
        return;
    }
    sys->track(*this);
}

void AudioSource::stopClip() {
    if (m_system && m_voice.valid())
        m_system->mixer().stop(m_voice);
    m_voice.reset();
    m_state = State::Stopped;
    if (m_system)
        m_system->untrack(*this);
}

void AudioSource::refresh(double audibleFrame) {
    if (m_state != State::Playing || !m_voice.valid() || !m_clip)
        return;
    AudioMixer& mixer = m_system->mixer();
    VoiceSnapshot s;
    bool pending = false;
    if (!mixer.snapshot(m_voice, s, pending)) {
        m_voice.reset();
        return;
    }
    if (pending)
        return; // the mixer has not started the new run yet: hold the position it starts from
    // The mixer can run ahead of what is heard: a clip whose end was mixed at frame 96000 still
    // counts as playing while the audible frame is 94000.
    if (s.state == VoiceState::Ended && audibleFrame >= static_cast<double>(s.mixerFrame)) {
        // Played to its end: a stopped source, rewound.
        mixer.release(m_voice);
        m_voice.reset();
        m_state = State::Stopped;
        m_time = 0.0;
        m_system->untrack(*this);
        return;
    }
    if (s.state != VoiceState::Playing && s.state != VoiceState::Ended)
        return;
    // Should the audible estimate step back, the position stays where it was.
    m_heardFrames = std::max(m_heardFrames, clipFrameHeardAt(s, audibleFrame));
    const double frames = static_cast<double>(m_clip->frames());
    // m_heardFrames counts on through loops: 2500 heard frames of a 1000-frame clip show as frame
    // 500.
    m_time = std::fmod(m_heardFrames, frames) / m_clip->sampleRate();
}

void AudioSource::onEnable() {
    if (m_playOnAwake && m_clip)
        play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    stop();
}

} // namespace Corvane::Velomir::Platform
