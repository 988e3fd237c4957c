/*
 * Picks the output device, builds the mixer and clock on it, and drives them once per frame. A
 * frame decodes, lets the device advance, collects the mixer's results, works out which mixer
 * frame is being heard and only then refreshes the sources' positions. Two lists of plain pointers
 * hold the sources: those registered, for volume and teardown, and those tracked for refreshing.
 * Each source stores its index in both, so removal is a swap with the last entry.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipDecoder.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Corvane::Velomir::Platform {

AudioSystem::AudioSystem(Engine& engine, AudioSystemOptions options)
    : m_timeBase(engine.time().unscaledTime) {
    using Device = AudioSystemOptions::Device;
    bool wantSdl =
        options.device == Device::Sdl || (options.device == Device::Automatic && !engine.headless());
    if (wantSdl) {
        std::string error;
        auto sdl = SdlAudioDevice::open(options.sampleRate, options.bufferFrames, error);
        // A failed open leaves m_device null after the move below, which leads to the headless
        // fallback.
        if (!sdl)
            Log::warning("Audio device could not be opened (" + error + "); mixing without sound");
        else if (!options.captureFile.empty())
            sdl->capture(options.captureFile);
        m_device = std::move(sdl);
    }
    if (!m_device)
        m_device = std::make_unique<HeadlessAudioDevice>(options.sampleRate, options.captureFile);

    const int rate = m_device->sampleRate();
    m_mixer = std::make_unique<AudioMixer>(rate, options.voices);
    // A sound card is heard and a recording is listened to later; anything else goes unheard, and
    // its clips need never be decoded. A recording must not depend on how fast decoding went.
    auto* headless = dynamic_cast<HeadlessAudioDevice*>(m_device.get());
    ClipDecoder::setAudible(m_device->realTime() || (headless && headless->capturing()));
    m_mixer->setWaitForDecodes(!m_device->realTime());
    if (m_device->realTime())
        m_clock = std::make_unique<DeviceClock>(rate, m_device->latencyFrames(), m_device->bufferFrames());
    m_sources.reserve(1024);
    m_tracked.reserve(256);
    // Last, because a device thread may call mix() from here on, and the wait for decodes has to
    // be set before that.
    m_device->start(*m_mixer);
}

AudioSystem::~AudioSystem() {
    // Sources outliving the system (they should not) must not reach back into it.
    for (AudioSource* s : m_tracked)
        s->m_trackIndex = AudioSource::kUntracked;
    // Without m_system a source's destructor returns at once instead of calling into a mixer that
    // is gone.
    for (AudioSource* s : m_sources) {
        s->m_registryIndex = AudioSource::kUntracked;
        s->m_system = nullptr;
        s->m_voice.reset();
    }
    // The device goes while the mixer still exists, since it is the one calling mix().
    m_device->stop();
    m_device.reset();
}

void AudioSystem::afterClocks(Engine& engine) {
    // What the decoder gets through in its share of the frame is there for this frame's mix.
    ClipDecoder::runSlice();
    // Device time counts from construction: with a base of 12.5 s, a frame at 13 s advances to 0.5
    // s.
    m_device->advanceTo(engine.time().unscaledTime - m_timeBase);
    m_device->service();
    m_mixer->update();
    if (m_clock) {
        DeviceStamp stamp;
        bool any = m_mixer->deviceStamp(stamp);
        m_audibleFrame = m_clock->update(any ? &stamp : nullptr, realClockSeconds());
    } else {
        m_audibleFrame = static_cast<double>(m_mixer->framesMixed());
    }
    // A refresh may end a source and untrack it (swapping the last one into its place).
    for (std::size_t i = m_tracked.size(); i-- > 0;)
        if (i < m_tracked.size())
            m_tracked[i]->refresh(m_audibleFrame);
    if (m_readingsHook)
        passReadings();
}

void AudioSystem::passReadings() {
    m_readings.clear();
    m_read.clear();
    for (std::size_t i = m_tracked.size(); i-- > 0;) {
        AudioSource* s = m_tracked[i];
        if (s->m_state != AudioSource::State::Playing || !s->m_clip)
            continue;
        m_readings.push_back({s->m_clip->name(), s->m_time});
        m_read.push_back(s);
    }
    // Entries are paired with m_read by index, so the hook must keep their order. Times left in
    // m_readings become the sources' times, but m_heardFrames is not touched, so the next refresh
    // that moves the position replaces them.
    m_readingsHook(m_readings);
    for (std::size_t i = 0; i < m_read.size() && i < m_readings.size(); ++i)
        m_read[i]->m_time = m_readings[i].time;
}

void AudioSystem::setGroupVolume(AudioGroup group, float volume) {
    // Stored first because gain() reads it: a source at 0.5 in a group set to 0.4 is sent 0.2.
    m_groupVolumes[static_cast<std::size_t>(group)] = std::clamp(volume, 0.0f, 1.0f);
    for (AudioSource* s : m_sources)
        if (s->m_group == group)
            m_mixer->setOwnedVolume(s->m_id, s->gain());
}

void AudioSystem::registerSource(AudioSource& source) {
    if (source.m_registryIndex != AudioSource::kUntracked)
        return;
    // The index can change when another source leaves, so the mixer is given a separate id that
    // does not.
    source.m_id = ++m_lastSourceId;
    source.m_registryIndex = m_sources.size();
    m_sources.push_back(&source);
}

void AudioSystem::unregisterSource(AudioSource& source) {
    std::size_t i = source.m_registryIndex;
    if (i == AudioSource::kUntracked || i >= m_sources.size() || m_sources[i] != &source)
        return;
    m_sources[i] = m_sources.back();
    m_sources[i]->m_registryIndex = i;
    m_sources.pop_back();
    // Has to come last: when the source is itself the last entry, the lines above write i back
    // into its index.
    source.m_registryIndex = AudioSource::kUntracked;
}

void AudioSystem::track(AudioSource& source) {
    if (source.m_trackIndex != AudioSource::kUntracked)
        return;
    source.m_trackIndex = m_tracked.size();
    m_tracked.push_back(&source);
}

void AudioSystem::untrack(AudioSource& source) {
    std::size_t i = source.m_trackIndex;
    if (i == AudioSource::kUntracked || i >= m_tracked.size() || m_tracked[i] != &source)
        return;
    m_tracked[i] = m_tracked.back();
    m_tracked[i]->m_trackIndex = i;
    m_tracked.pop_back();
    source.m_trackIndex = AudioSource::kUntracked;
}

namespace AudioListener {
namespace {
// Null without an engine or its audio system; volume() then reads 1 and setVolume() does nothing.
AudioSystem* system() {
    return Engine::exists() ? Engine::current().subsystem<AudioSystem>() : nullptr;
}
} // namespace

float volume() {
    AudioSystem* s = system();
    return s ? s->listenerVolume() : 1.0f;
}

void setVolume(float volume) {
    if (AudioSystem* s = system())
        s->setListenerVolume(volume);
}
} // namespace AudioListener

} // namespace Corvane::Velomir::Platform
