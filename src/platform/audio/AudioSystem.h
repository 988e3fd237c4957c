#pragma once
// The engine's audio: owns the mixer and the device, and once per frame (right after the clocks
// advanced) lets a headless device mix exactly this frame's unscaled time, reads the song clock
// and brings every playing source's position up to date.
//
//   engine.addSubsystem<AudioSystem>(engine);                  // device chosen by engine.headless()
//   engine.subsystem<AudioSystem>()->setListenerVolume(0.5f);  // fades of the whole mix
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipDecoder.h"
#include "platform/audio/SongClock.h"
#include "platform/core/Engine.h"

namespace Corvane::Velomir::Platform {

class AudioSource;

// What one playing source read of the sound clock in a frame: its clip's name and its time.
struct ClockReading {
    std::string clip;
    double time = 0.0;
};

struct AudioSystemOptions {
    enum class Device { Automatic, Headless, Sdl };
    // Automatic: headless for a headless engine, otherwise SDL (headless if SDL cannot open one).
    Device device = Device::Automatic;
    int sampleRate = 48000;
    int bufferFrames = 512;
    std::size_t voices = 64;
    // A WAV file that receives everything mixed (headless: as it is mixed; a sound card: through
    // a ring the main thread writes out once per frame).
    std::filesystem::path captureFile;
};

class AudioSystem final : public Subsystem {
public:
    explicit AudioSystem(Engine& engine, AudioSystemOptions options = {});
    ~AudioSystem() override;

    AudioMixer& mixer() { return *m_mixer; }
    const AudioMixer& mixer() const { return *m_mixer; }
    AudioDevice& device() { return *m_device; }
    // Ends the device's recording (AudioSystemOptions::captureFile): true when its file was written
    // whole, or there was none to write.
    bool finishRecording() { return m_device->finishRecording(); }
    bool realTime() const { return m_device->realTime(); }
    int sampleRate() const { return m_mixer->sampleRate(); }

    // The listener's volume (0..1) over the whole mix.
    float listenerVolume() const { return m_mixer->listenerVolume(); }
    void setListenerVolume(float volume) { m_mixer->setListenerVolume(volume); }

    // The volume (0..1) of one group of sources, over each source's own: at once for the sources
    // playing and for every later start.
    float groupVolume(AudioGroup group) const { return m_groupVolumes[static_cast<std::size_t>(group)]; }
    void setGroupVolume(AudioGroup group, float volume);

    // How far ahead of the frame being heard the mixer may already be: a start asked for now can
    // land no earlier than this many frames after audibleFrame() (0 headless, where the mix waits
    // for the frame loop; the device's latency and one buffer on a sound card).
    double leadFrames() const {
        return m_device->realTime() ? m_device->latencyFrames() + m_device->bufferFrames() : 0.0;
    }
    // The mixer frame being heard, as read at the start of this frame.
    double audibleFrame() const { return m_audibleFrame; }
    // Every clip started so far, in order, with the mixer frame it started at.
    const std::vector<StartedClip>& startedClips() const { return m_mixer->startedClips(); }

    void afterClocks(Engine& engine) override;

    // Sees a frame's clock readings right after the sources took them (in the order the sources
    // were refreshed) and may change their times, which the sources then keep: a flight's journal
    // notes them, a replay puts back the ones the flight read. Main thread; nullptr removes it.
    using ClockReadingsHook = std::function<void(std::vector<ClockReading>& readings)>;
    void setClockReadingsHook(ClockReadingsHook hook) { m_readingsHook = std::move(hook); }
    const ClockReadingsHook& clockReadingsHook() const { return m_readingsHook; }

private:
    friend class AudioSource;
    // Every source that has reached this system (so none is left pointing at it when it goes).
    void registerSource(AudioSource& source);
    void unregisterSource(AudioSource& source);
    // The sources whose clip is playing or paused, refreshed every frame.
    void track(AudioSource& source);
    void untrack(AudioSource& source);
    void passReadings();

    // First, so it goes last: the mixer's streams are gone before the decoding thread is joined,
    // and nothing is decoded once the audio is down.
    ClipDecoder::Owner m_decoding;
    double m_timeBase;
    std::array<float, 2> m_groupVolumes{1.0f, 1.0f};
    std::unique_ptr<AudioMixer> m_mixer; // declared before the device: outlives it
    std::unique_ptr<AudioDevice> m_device;
    std::unique_ptr<DeviceClock> m_clock;
    double m_audibleFrame = 0.0;
    std::vector<AudioSource*> m_sources;
    std::vector<AudioSource*> m_tracked;
    std::uint64_t m_lastSourceId = 0;
    ClockReadingsHook m_readingsHook;
    std::vector<ClockReading> m_readings;
    std::vector<AudioSource*> m_read; // whose reading each of m_readings is
};

// The listener of the current engine (the audio of the whole game), for fades.
namespace AudioListener {
float volume();
void setVolume(float volume);
} // namespace AudioListener

} // namespace Corvane::Velomir::Platform
