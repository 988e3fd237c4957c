#pragma once
// The mixer: a pool of voices, each playing one clip, summed into interleaved stereo float frames.
//
// Two sides, two threads:
// - the main thread starts, pauses, resumes, seeks and stops voices; each call becomes a small
//   command appended under a mutex that is held only for the append, and reads back what the
//   audio thread last published about a voice (VoiceSnapshot) without locking;
// - the device thread calls mix(), which takes the pending commands with one swap under the same
//   mutex (only if it is free at that instant; otherwise they wait for the next block), mixes,
//   publishes every voice it touched and stamps the hand-over with the real clock.
// The audio thread never allocates, never frees and never touches a shared_ptr: a voice holds a
// plain pointer to its clip, and the main thread keeps the clip alive until the voice is known to
// have let go of it.
//
// Headless, the same mix() runs on the main thread, called by the headless device.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipStream.h"
#include "platform/audio/SongClock.h"

namespace Corvane::Velomir::Platform {

// A voice of the mixer, as the main thread names it. A handle goes stale once its voice has been
// released and reused.
struct VoiceHandle {
    static constexpr std::uint32_t kNone = 0xffffffffu;
    std::uint32_t index = kNone;
    std::uint32_t serial = 0;
    bool valid() const { return index != kNone; }
    void reset() { *this = VoiceHandle{}; }
    bool operator==(const VoiceHandle&) const = default;
};

struct VoiceStart {
    // Where in the clip to begin (clamped into the clip).
    double startSeconds = 0.0;
    float gain = 1.0f;
    bool loop = false;
    // Whether the start goes into the record of started clips (a seek or a resume does not).
    bool announce = true;
    // The mixer frame the first sample lands on; one already mixed (or kNow) means the next block.
    // The voice waits silently until then, so a sound keeps its exact place against the others.
    static constexpr std::int64_t kNow = -1;
    std::int64_t atMixerFrame = kNow;
    // Whatever the caller wants to find again in the record (a note's index and time); -1: none.
    std::int64_t cue = -1;
    double cueSeconds = 0.0;
};

// One entry of the record of started clips.
struct StartedClip {
    std::string name;
    // The mixer frame at which its first sample was mixed, and the same in seconds.
    std::int64_t mixerFrame = 0;
    double seconds = 0.0;
    // Whoever started it (an audio source's id; 0 for none).
    std::uint64_t owner = 0;
    // As given in VoiceStart; -1 for none.
    std::int64_t cue = -1;
    double cueSeconds = 0.0;
    // The first mixer frame after the request arrived: where a start "at once" lands.
    std::int64_t requestFrame = 0;
};

class AudioMixer {
public:
    static constexpr int kChannels = 2;
    // The pool starts with the voices asked for and grows by that many when all are busy, up to
    // this many.
    static constexpr std::size_t kMaxVoices = 1024;
    // Names longer than this are cut in the record of started clips.
    static constexpr std::size_t kRecordedNameLength = 47;

    explicit AudioMixer(int sampleRate, std::size_t initialVoices = 64);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;
    ~AudioMixer();

    int sampleRate() const { return m_rate; }

    // ---- main thread: voices

    // Starts a clip on a free voice. `owner` groups the voices of one source; `gainScale`
    // multiplies the owner's volume for this voice (one-shots). A voice started with `release`
    // set is fire-and-forget: it goes back to the pool by itself when it ends. Nothing when the
    // clip is empty or every voice is busy.
    VoiceHandle start(std::shared_ptr<const AudioClip> clip, const VoiceStart& how, std::uint64_t owner = 0,
                      float gainScale = 1.0f, bool release = false);
    // Starts the voice again with this clip, or seeks it: the new run begins at how.startSeconds.
    void restart(VoiceHandle voice, std::shared_ptr<const AudioClip> clip, const VoiceStart& how);
    void pause(VoiceHandle voice);
    // Continues a paused voice from where the mixer paused it.
    void resume(VoiceHandle voice);
    // Stops the voice and gives it back to the pool; the handle is stale from now on.
    void stop(VoiceHandle voice);
    // Gives the voice back to the pool once it has ended by itself; the handle is stale from now on.
    void release(VoiceHandle voice);
    void setGain(VoiceHandle voice, float gain);
    void setLoop(VoiceHandle voice, bool loop);

    // The same for every voice of one owner: volume × each voice's gain scale.
    void pauseOwned(std::uint64_t owner);
    void resumeOwned(std::uint64_t owner);
    void stopOwned(std::uint64_t owner);
    void setOwnedVolume(std::uint64_t owner, float volume);

    // What the audio thread last published about the voice; false when the handle is stale.
    // `pending` is set when it has not yet applied the latest start, seek, pause, resume or stop.
    bool snapshot(VoiceHandle voice, VoiceSnapshot& out, bool& pending) const;

    // Voices taken from the pool (playing, paused, or not yet given back) and the pool's size.
    std::size_t voicesInUse() const { return m_voicesInUse; }
    std::size_t voiceCapacity() const;

    // Once per frame: collects the record of started clips and takes back released voices that
    // the audio thread has finished with.
    void update();

    const std::vector<StartedClip>& startedClips() const { return m_started; }
    void clearStartedClips() { m_started.clear(); }

    // The listener's volume (0..1): scales everything, for fades of the whole mix.
    void setListenerVolume(float volume);
    float listenerVolume() const { return m_listenerVolume.load(std::memory_order_relaxed); }

    // The latest hand-over; false before the first.
    bool deviceStamp(DeviceStamp& out) const;
    // Frames mixed so far (exact; read on the thread that mixes, or headless).
    std::int64_t framesMixed() const { return m_framesHanded.load(std::memory_order_acquire); }

    // A voice whose clip is not decoded yet (or whose stream has not got that far) plays silence
    // while its time runs on (a real-time device cannot wait), unless this is set: then the mix
    // waits for the decode (a headless recording, which must come out the same every run). Set
    // before mixing starts.
    void setWaitForDecodes(bool wait) { m_waitForDecodes = wait; }

    // ---- device thread

    // Mixes the next `frames` frames into `out` (interleaved stereo, overwritten) and stamps the
    // hand-over. Without `out` nobody listens: voices advance, start and end exactly as they
    // would, but no sample is read or summed.
    void mix(float* out, int frames);

private:
    struct Voice;
    struct Command;
    struct Slot;
    struct Published;

    Slot* slotOf(VoiceHandle voice);
    const Slot* slotOf(VoiceHandle voice) const;
    std::uint32_t send(Slot& slot, Command command);
    void grow();
    void freeSlot(std::uint32_t index);

    // audio thread
    void apply(const Command& command);
    void activate(Voice& voice);
    void deactivate(Voice& voice);
    void touch(Voice& voice);
    void mixVoice(Voice& voice, float* out, int frames);
    void mixStream(Voice& voice, float*& out, std::int64_t run, float& gain, float gainStep);
    bool samplesReady(Voice& voice);
    void publish(Voice& voice);
    void record(const Voice& voice, const Command& command);

    int m_rate;
    std::size_t m_growBy;

    // main thread
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
    std::vector<std::unique_ptr<Voice[]>> m_blocks;
    std::size_t m_voicesInUse = 0;
    std::vector<StartedClip> m_started;
    // Clips and streams replaced by a restart, kept until their voice has applied it.
    struct Retired {
        std::uint32_t index;
        std::uint32_t serial;
        std::shared_ptr<const AudioClip> clip;
        std::unique_ptr<ClipStream> stream;
    };
    std::unique_ptr<ClipStream> streamFor(const std::shared_ptr<const AudioClip>& clip, double startFrame,
                                          bool loop);
    void reportDry(ClipStream& stream);
    std::vector<Retired> m_retired;

    // shared
    std::mutex m_inboxMutex;
    std::vector<Command> m_inbox;
    std::atomic<float> m_listenerVolume{1.0f};
    std::atomic<std::int64_t> m_framesHanded{0};
    std::atomic<std::uint32_t> m_stampSequence{0};
    std::atomic<std::int64_t> m_stampFrames{0};
    std::atomic<double> m_stampSeconds{0.0};
    std::atomic<bool> m_stamped{false};

    struct Record {
        char name[kRecordedNameLength + 1];
        std::int64_t mixerFrame;
        std::uint64_t owner;
        std::int64_t cue;
        double cueSeconds;
        std::int64_t requestFrame;
    };
    static constexpr std::size_t kRecordRing = 1024;
    std::unique_ptr<Record[]> m_records;
    std::atomic<std::uint64_t> m_recordHead{0}; // written by the audio thread
    std::atomic<std::uint64_t> m_recordTail{0}; // written by the main thread

    // audio thread
    std::vector<Command> m_work;
    std::array<Voice*, kMaxVoices> m_active{};
    std::size_t m_activeCount = 0;
    std::array<Voice*, kMaxVoices> m_touched{};
    std::size_t m_touchedCount = 0;
    std::int64_t m_blockStart = 0;
    float m_appliedListenerVolume = 1.0f;
    bool m_waitForDecodes = false;
};

} // namespace Corvane::Velomir::Platform
