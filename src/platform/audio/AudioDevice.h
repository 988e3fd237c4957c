#pragma once
// Where the mixer's frames go. A real device pulls them on its own thread at a sound card's pace;
// the headless device pushes exactly the frames of each engine frame's unscaled time, on the main
// thread, so headless runs are deterministic.
#include <string_view>

namespace Corvane::Velomir::Platform {

class AudioMixer;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::string_view name() const = 0;
    virtual int sampleRate() const = 0;
    // True when the device pulls frames on its own thread in real time.
    virtual bool realTime() const = 0;
    // Frames between a hand-over and the moment its first frame is heard.
    virtual double latencyFrames() const = 0;
    // Frames per hand-over (what the device asks for at a time).
    virtual int bufferFrames() const = 0;
    // Starts (and stops) pulling frames from the mixer; the mixer must outlive the device's run.
    virtual void start(AudioMixer& mixer) = 0;
    virtual void stop() = 0;
    // Headless only: mix until `seconds` of time since the device started have been mixed.
    virtual void advanceTo(double /*seconds*/) {}
    // Once per frame on the main thread, after the mix (a real device writes out its recording).
    virtual void service() {}
    // Ends the recording, if there is one: its file is complete and in place. False (with an error
    // in the log) when it could not be written; then no file is left. Main thread.
    virtual bool finishRecording() { return true; }
};

} // namespace Corvane::Velomir::Platform
