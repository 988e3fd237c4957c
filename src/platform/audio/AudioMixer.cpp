/*
 * Plays clips as voices that the main thread commands and the audio thread mixes. Calls such as
 * start() and pause() number a command per voice and queue it; mix() takes the queue, applies it,
 * adds the active voices into the output and publishes a snapshot of each voice it changed or
 * advanced. The main thread reads those snapshots, and update() uses their serials to learn when a
 * clip, a stream or a whole slot is no longer in use. The threads share the inbox behind a mutex,
 * and otherwise atomics and a ring of start records. update() has to run regularly, or finished
 * voices stay out of the pool.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/ClipDecoder.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Corvane::Velomir::Platform {

namespace {
constexpr std::size_t kNotActive = static_cast<std::size_t>(-1);
// mix() swaps the two command buffers, so both need this capacity. Neither side allocates until
// more commands than this gather between two blocks.
constexpr std::size_t kCommandReserve = 4096;
} // namespace

// What the audio thread publishes about a voice, readable from the main thread at any moment.
// A sequence lock: the writer makes the sequence odd while it writes; a reader retries when the
// sequence was odd or changed under it. Every field is atomic, so there is no data race at all.
struct AudioMixer::Published {
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<std::uint8_t> state{static_cast<std::uint8_t>(VoiceState::Idle)};
    std::atomic<std::uint32_t> timeline{0};
    std::atomic<std::uint32_t> applied{0};
    std::atomic<std::int64_t> mixerFrame{0};
    std::atomic<double> clipFrame{0.0};
    std::atomic<std::int64_t> runMixerFrame{0};
    std::atomic<double> runClipFrame{0.0};
    std::atomic<double> step{1.0};

    void write(const VoiceSnapshot& s) {
        std::uint32_t seq = sequence.load(std::memory_order_relaxed);
        // Odd from here until the last store: 6 becomes 7 while the fields change, then 8. The
        // fence keeps the field stores from showing before the odd number does. Plain load and
        // store are enough for the counter because mix() is its one writer.
        sequence.store(seq + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        state.store(static_cast<std::uint8_t>(s.state), std::memory_order_relaxed);
        timeline.store(s.timeline, std::memory_order_relaxed);
        applied.store(s.applied, std::memory_order_relaxed);
        mixerFrame.store(s.mixerFrame, std::memory_order_relaxed);
        clipFrame.store(s.clipFrame, std::memory_order_relaxed);
        runMixerFrame.store(s.runMixerFrame, std::memory_order_relaxed);
        runClipFrame.store(s.runClipFrame, std::memory_order_relaxed);
        step.store(s.step, std::memory_order_relaxed);
        sequence.store(seq + 2, std::memory_order_release);
    }

    // Spins instead of locking, so a reader cannot hold up the audio thread. The fence before the
    // second look at the sequence keeps the field reads from sliding past it; without that, a
    // mixture of two snapshots could pass as one.
    VoiceSnapshot read() const {
        VoiceSnapshot s;
        for (;;) {
            std::uint32_t before = sequence.load(std::memory_order_acquire);
            if (before & 1u)
                continue;
            s.state = static_cast<VoiceState>(state.load(std::memory_order_relaxed));
            s.timeline = timeline.load(std::memory_order_relaxed);
            s.applied = applied.load(std::memory_order_relaxed);
            s.mixerFrame = mixerFrame.load(std::memory_order_relaxed);
            s.clipFrame = clipFrame.load(std::memory_order_relaxed);
            s.runMixerFrame = runMixerFrame.load(std::memory_order_relaxed);
            s.runClipFrame = runClipFrame.load(std::memory_order_relaxed);
            s.step = step.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (sequence.load(std::memory_order_relaxed) == before)
                return s;
        }
    }
};

struct AudioMixer::Voice {
    // Audio thread only.
    const AudioClip* clip = nullptr;
    const std::int16_t* data = nullptr; // null until the clip is decoded
    ClipStream* stream = nullptr;       // a streamed clip's window for this run
    int channels = 1;
    std::int64_t length = 0;
    double position = 0.0; // clip frames, within [0, length] while playing
    // Full passes through the clip since the last Start; position holds the rest.
    std::int64_t loops = 0;
    // Clip frames per output frame: a 44100 Hz clip in a 48000 Hz mix steps by 0.91875.
    double step = 1.0;
    float gain = 1.0f;
    float targetGain = 1.0f;
    bool loop = false;
    VoiceState state = VoiceState::Idle;
    // Serial of the last applied command that moved the timeline, while applied counts commands of
    // all kinds.
    std::uint32_t timeline = 0;
    std::uint32_t applied = 0;
    // Anchor of the current run: at output frame f the voice is at runClipFrame + (f -
    // runMixerFrame) * step, in unwrapped clip frames.
    std::int64_t runMixerFrame = 0;
    double runClipFrame = 0.0;
    std::int64_t endMixerFrame = 0;
    // The first sample of the current run lands here; the voice is silent before it.
    std::int64_t startMixerFrame = 0;
    std::uint64_t owner = 0;
    std::size_t activeIndex = kNotActive;
    bool touched = false;

    Published published;

    // Position as if the loop were laid out end to end: with length 1000, loops 2 and position 250
    // it is 2250. It does not jump back at a wrap, which the run anchor and the stream window rely
    // on.
    double unwrapped() const { return static_cast<double>(loops) * static_cast<double>(length) + position; }
};

// Carries raw pointers, since the audio thread should not be the one to free a clip. The slot, or
// the retired list after a restart, owns what they point to until the command has been superseded.
struct AudioMixer::Command {
    enum class Kind : std::uint8_t { Start, Pause, Resume, Stop, Gain, Loop };
    Kind kind = Kind::Start;
    Voice* voice = nullptr;
    const AudioClip* clip = nullptr;
    ClipStream* stream = nullptr;
    double startFrame = 0.0;
    float gain = 1.0f;
    bool loop = false;
    bool announce = false;
    std::uint64_t owner = 0;
    std::uint32_t serial = 0;
    std::int64_t atFrame = VoiceStart::kNow;
    std::int64_t cue = -1;
    double cueSeconds = 0.0;

    // Gain and loop changes leave this out, so a volume change does not make snapshot() report a
    // pending position.
    bool changesTimeline() const { return kind != Kind::Gain && kind != Kind::Loop; }
};

// The main thread's book-keeping for one voice.
struct AudioMixer::Slot {
    Voice* voice = nullptr;
    std::shared_ptr<const AudioClip> clip; // keeps the voice's clip alive while it may be read
    std::unique_ptr<ClipStream> stream;    // and its stream, for a streamed clip
    bool dryReported = false;
    // Raised when the slot is freed, so handles from an earlier use stop matching.
    std::uint32_t generation = 0;
    // Serial of the newest command sent. It runs on across reuse of the slot, in step with the
    // voice's own applied count.
    std::uint32_t sent = 0;
    std::uint32_t sentTimeline = 0;
    std::uint64_t owner = 0;
    float gainScale = 1.0f;
    bool inUse = false;
    bool released = false; // goes back to the pool once the audio thread is done with it
    bool stopping = false;
    bool paused = false;
};

// The rate is at least 1 because step and the times in seconds divide by it. Voices live in
// separately allocated blocks, so their addresses stay put when grow() adds more while the audio
// thread is using the old ones.
AudioMixer::AudioMixer(int sampleRate, std::size_t initialVoices)
    : m_rate(std::max(1, sampleRate)), m_growBy(std::clamp<std::size_t>(initialVoices, 1, kMaxVoices)),
      m_records(std::make_unique<Record[]>(kRecordRing)) {
    m_slots.reserve(kMaxVoices);
    m_free.reserve(kMaxVoices);
    m_blocks.reserve(kMaxVoices);
    m_started.reserve(4096);
    m_retired.reserve(64);
    m_inbox.reserve(kCommandReserve);
    m_work.reserve(kCommandReserve);
    grow();
}

AudioMixer::~AudioMixer() = default;

std::size_t AudioMixer::voiceCapacity() const {
    return m_slots.size();
}

// ---- main thread

void AudioMixer::grow() {
    // The last block is cut to the room left below kMaxVoices. At the limit nothing is added, and
    // start() finds the free list still empty.
    std::size_t count = std::min(m_growBy, kMaxVoices - m_slots.size());
    if (count == 0)
        return;
    auto block = std::make_unique<Voice[]>(count);
    std::size_t first = m_slots.size();
    for (std::size_t i = 0; i < count; ++i) {
        Slot slot;
        slot.voice = &block[i];
        m_slots.push_back(std::move(slot));
    }
    m_blocks.push_back(std::move(block));
    // Lowest index on top, so voices are reused in a stable order.
    for (std::size_t i = first + count; i-- > first;)
        m_free.push_back(static_cast<std::uint32_t>(i));
}

// Gives null for a handle whose slot has been freed or reused, so calls with an old handle do
// nothing instead of reaching the voice's next user.
AudioMixer::Slot* AudioMixer::slotOf(VoiceHandle voice) {
    if (voice.index >= m_slots.size())
        return nullptr;
    Slot& slot = m_slots[voice.index];
    return slot.inUse && slot.generation == voice.serial ? &slot : nullptr;
}

const AudioMixer::Slot* AudioMixer::slotOf(VoiceHandle voice) const {
    return const_cast<AudioMixer*>(this)->slotOf(voice);
}

std::uint32_t AudioMixer::send(Slot& slot, Command command) {
    command.voice = slot.voice;
    // Counted up before use, so the first command is 1 while a fresh voice's applied count is
    // still 0. Commands are queued in the order of their serials, which lets a single applied
    // number stand for all earlier ones too.
    command.serial = ++slot.sent;
    if (command.changesTimeline())
        slot.sentTimeline = command.serial;
    std::lock_guard lock(m_inboxMutex);
    m_inbox.push_back(command);
    return command.serial;
}

namespace {
// For a 2 second clip at 48000 Hz, a start at 5 seconds is frame 240000. A loop folds that to
// 48000; a clip played once is held to 96000, its end, and ends in its first block without a
// sound. Callers turn away empty clips first, as fmod by zero gives no number.
double startFrameOf(const AudioClip& clip, const VoiceStart& how) {
    double frames = static_cast<double>(clip.frames());
    double start = std::max(0.0, how.startSeconds) * clip.sampleRate();
    if (how.loop && start >= frames)
        start = std::fmod(start, frames);
    return std::min(start, frames);
}
} // namespace

// Takes a slot, fills it and queues the Start. With release set, the slot returns to the pool by
// itself once the voice ends; otherwise it stays taken until release() or stop(). An empty clip or
// a full pool gives a default handle.
VoiceHandle AudioMixer::start(std::shared_ptr<const AudioClip> clip, const VoiceStart& how,
                              std::uint64_t owner, float gainScale, bool release) {
    if (!clip || clip->frames() == 0)
        return {};
    if (m_free.empty())
        grow();
    if (m_free.empty()) {
        Log::warning("Too many sounds at once; " + clip->name() + " was not played");
        return {};
    }
    std::uint32_t index = m_free.back();
    m_free.pop_back();
    Slot& slot = m_slots[index];
    slot.inUse = true;
    slot.released = release;
    slot.stopping = false;
    slot.paused = false;
    slot.owner = owner;
    slot.gainScale = gainScale;
    ++m_voicesInUse;

    Command c;
    c.kind = Command::Kind::Start;
    c.clip = clip.get();
    c.startFrame = startFrameOf(*clip, how);
    c.gain = std::max(0.0f, how.gain);
    c.loop = how.loop;
    c.announce = how.announce;
    c.owner = owner;
    c.atFrame = how.atMixerFrame;
    c.cue = how.cue;
    c.cueSeconds = how.cueSeconds;
    ClipDecoder::request(clip);
    slot.stream = streamFor(clip, c.startFrame, c.loop);
    slot.dryReported = false;
    c.stream = slot.stream.get();
    // The slot owns the clip and its stream before send() makes the command visible to the audio
    // thread.
    slot.clip = std::move(clip);
    send(slot, c);
    return VoiceHandle{index, slot.generation};
}

// Starts a new run on the same voice, so the handle, the owner and the gain scale carry over. A
// stopping voice is refused because its slot is already on its way back to the pool.
void AudioMixer::restart(VoiceHandle voice, std::shared_ptr<const AudioClip> clip, const VoiceStart& how) {
    Slot* slot = slotOf(voice);
    if (!slot || slot->stopping || !clip || clip->frames() == 0)
        return;
    Command c;
    c.kind = Command::Kind::Start;
    c.clip = clip.get();
    c.startFrame = startFrameOf(*clip, how);
    c.gain = std::max(0.0f, how.gain);
    c.loop = how.loop;
    c.announce = how.announce;
    c.owner = slot->owner;
    c.atFrame = how.atMixerFrame;
    c.cue = how.cue;
    c.cueSeconds = how.cueSeconds;
    slot->paused = false;
    ClipDecoder::request(clip);
    // Each run of a streamed clip has a stream of its own, starting where the run starts.
    std::unique_ptr<ClipStream> stream = streamFor(clip, c.startFrame, c.loop);
    c.stream = stream.get();
    // Sent before the slot changes hands, because the retired entry needs this serial. Until then
    // the local clip and stream pointers keep the new objects alive. If the clip stays the same,
    // just the old stream is retired.
    const std::uint32_t serial = send(*slot, c);
    // The voice reads its old clip until it applies the command, so keep that clip alive till then.
    if (slot->clip != clip || slot->stream)
        m_retired.push_back(Retired{voice.index, serial, slot->clip != clip ? std::move(slot->clip) : nullptr,
                                    std::move(slot->stream)});
    slot->clip = std::move(clip);
    slot->stream = std::move(stream);
    slot->dryReported = false;
}

// A null result has two meanings: the clip is not streamed, or nobody hears it. In the second case
// the voice finds no samples in mixVoice() and moves on in silence.
std::unique_ptr<ClipStream> AudioMixer::streamFor(const std::shared_ptr<const AudioClip>& clip,
                                                  double startFrame, bool loop) {
    // Nobody hears it: nothing is decoded, the voice only keeps time.
    if (!clip->streamed() || !ClipDecoder::audible())
        return nullptr;
    auto stream = std::make_unique<ClipStream>(clip, static_cast<std::int64_t>(startFrame), loop);
    ClipDecoder::stream(*stream);
    return stream;
}

// Called from update(), so the log is written on the main thread; the mixing code does no more
// than mark the stream.
void AudioMixer::reportDry(ClipStream& stream) {
    Log::warning("Audio clip " + stream.clip().name() +
                 " was not decoded in time; it played silence for a moment and went on");
}

void AudioMixer::pause(VoiceHandle voice) {
    Slot* slot = slotOf(voice);
    if (!slot || slot->stopping || slot->paused)
        return;
    // The main thread's own view, ahead of the audio thread's. It lets a repeated pause() send
    // nothing, and lets resume() work before the Pause has been applied.
    slot->paused = true;
    Command c;
    c.kind = Command::Kind::Pause;
    send(*slot, c);
}

void AudioMixer::resume(VoiceHandle voice) {
    Slot* slot = slotOf(voice);
    if (!slot || slot->stopping || !slot->paused)
        return;
    slot->paused = false;
    Command c;
    c.kind = Command::Kind::Resume;
    send(*slot, c);
}

// The handle stays valid until update() frees the slot, but stopping makes the voice refuse
// further commands, so Stop is the last serial to wait for.
void AudioMixer::stop(VoiceHandle voice) {
    Slot* slot = slotOf(voice);
    if (!slot || slot->stopping)
        return;
    slot->stopping = true;
    slot->released = true;
    Command c;
    c.kind = Command::Kind::Stop;
    send(*slot, c);
}

// The voice plays on and is collected when it ends. One that keeps looping does not end, so it
// needs setLoop(false) or stop() to come back.
void AudioMixer::release(VoiceHandle voice) {
    if (Slot* slot = slotOf(voice))
        slot->released = true;
}

void AudioMixer::setGain(VoiceHandle voice, float gain) {
    Slot* slot = slotOf(voice);
    if (!slot || slot->stopping)
        return;
    Command c;
    c.kind = Command::Kind::Gain;
    c.gain = std::max(0.0f, gain);
    send(*slot, c);
}

void AudioMixer::setLoop(VoiceHandle voice, bool loop) {
    Slot* slot = slotOf(voice);
    if (!slot || slot->stopping)
        return;
    Command c;
    c.kind = Command::Kind::Loop;
    c.loop = loop;
    send(*slot, c);
}

void AudioMixer::pauseOwned(std::uint64_t owner) {
    for (std::uint32_t i = 0; i < m_slots.size(); ++i)
        if (const Slot& s = m_slots[i]; s.inUse && s.owner == owner)
            pause(VoiceHandle{i, s.generation});
}

void AudioMixer::resumeOwned(std::uint64_t owner) {
    for (std::uint32_t i = 0; i < m_slots.size(); ++i)
        if (const Slot& s = m_slots[i]; s.inUse && s.owner == owner)
            resume(VoiceHandle{i, s.generation});
}

void AudioMixer::stopOwned(std::uint64_t owner) {
    for (std::uint32_t i = 0; i < m_slots.size(); ++i)
        if (const Slot& s = m_slots[i]; s.inUse && s.owner == owner)
            stop(VoiceHandle{i, s.generation});
}

// Scales the owner's volume by what each voice was started with: volume 0.5 on a voice with scale
// 0.8 sends gain 0.4. setGain() called directly leaves the scale out.
void AudioMixer::setOwnedVolume(std::uint64_t owner, float volume) {
    for (std::uint32_t i = 0; i < m_slots.size(); ++i)
        if (const Slot& s = m_slots[i]; s.inUse && s.owner == owner)
            setGain(VoiceHandle{i, s.generation}, volume * s.gainScale);
}

bool AudioMixer::snapshot(VoiceHandle voice, VoiceSnapshot& out, bool& pending) const {
    const Slot* slot = slotOf(voice);
    if (!slot)
        return false;
    out = slot->voice->published.read();
    // While this is true, out describes the voice before the newest start, pause, resume or stop
    // took effect.
    pending = out.timeline != slot->sentTimeline;
    return true;
}

// Runs once the audio thread has applied everything sent and the voice is idle or ended. An ended
// voice may still hold its old clip pointer, but it is off the active list and a Start replaces
// the pointer before the next read. sent is kept, since a reset would no longer match the voice's
// applied count.
void AudioMixer::freeSlot(std::uint32_t index) {
    Slot& slot = m_slots[index];
    slot.clip.reset();
    slot.stream.reset();
    slot.dryReported = false;
    slot.inUse = false;
    slot.released = false;
    slot.stopping = false;
    slot.paused = false;
    slot.owner = 0;
    ++slot.generation;
    m_free.push_back(index);
    --m_voicesInUse;
}

void AudioMixer::update() {
    // Head and tail count up without wrapping to the ring's size; the remainder picks the entry.
    // With tail 7 and head 10, three records are copied, and storing the tail afterwards lets
    // record() overwrite them.
    std::uint64_t head = m_recordHead.load(std::memory_order_acquire);
    std::uint64_t tail = m_recordTail.load(std::memory_order_relaxed);
    for (; tail < head; ++tail) {
        const Record& r = m_records[tail % kRecordRing];
        m_started.push_back(StartedClip{r.name, r.mixerFrame, static_cast<double>(r.mixerFrame) / m_rate,
                                        r.owner, r.cue, r.cueSeconds, r.requestFrame});
    }
    m_recordTail.store(tail, std::memory_order_release);

    std::erase_if(m_retired, [this](const Retired& r) {
        std::uint32_t applied = m_slots[r.index].voice->published.read().applied;
        // A signed difference keeps the order right when serials wrap: applied 2 against serial
        // 4294967295 gives 3, so the entry goes, while applied 4 against serial 5 gives -1 and it
        // stays.
        return static_cast<std::int32_t>(applied - r.serial) >= 0;
    });

    for (std::uint32_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        if (slot.stream && !slot.dryReported && slot.stream->ranDry()) {
            slot.dryReported = true;
            reportDry(*slot.stream);
        }
        if (!slot.inUse || !slot.released)
            continue;
        VoiceSnapshot s = slot.voice->published.read();
        bool finished = s.state == VoiceState::Idle || s.state == VoiceState::Ended;
        // Idle is also the state of a voice whose Start is still queued, so the state alone is not
        // enough. Equal serials prove that no command pointing at this voice or its clip is
        // waiting.
        if (s.applied == slot.sent && finished)
            freeSlot(i);
    }
}

void AudioMixer::setListenerVolume(float volume) {
    m_listenerVolume.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

// False until the first block has been mixed. After that the frame count and the clock time come
// from the same block, by the same odd and even sequence as the voice snapshots.
bool AudioMixer::deviceStamp(DeviceStamp& out) const {
    if (!m_stamped.load(std::memory_order_acquire))
        return false;
    for (;;) {
        std::uint32_t before = m_stampSequence.load(std::memory_order_acquire);
        if (before & 1u)
            continue;
        out.framesHanded = m_stampFrames.load(std::memory_order_relaxed);
        out.seconds = m_stampSeconds.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_stampSequence.load(std::memory_order_relaxed) == before)
            return true;
    }
}

// ---- audio thread

void AudioMixer::activate(Voice& v) {
    // A Start on a voice that is already playing finds it listed, and a second entry would mix it
    // twice.
    if (v.activeIndex != kNotActive)
        return;
    v.activeIndex = m_activeCount;
    m_active[m_activeCount++] = &v;
}

void AudioMixer::deactivate(Voice& v) {
    if (v.activeIndex == kNotActive)
        return;
    // Fills the gap with the last entry: removing index 1 of four moves the fourth there and
    // leaves three. When the voice is itself the last one, the final line has to come after the
    // move, or it would keep an index.
    Voice* last = m_active[--m_activeCount];
    m_active[v.activeIndex] = last;
    last->activeIndex = v.activeIndex;
    v.activeIndex = kNotActive;
}

// Lists a voice at most once per block however many commands it gets, which bounds the list by the
// number of voices.
void AudioMixer::touch(Voice& v) {
    if (v.touched)
        return;
    v.touched = true;
    m_touched[m_touchedCount++] = &v;
}

void AudioMixer::record(const Voice& v, const Command& c) {
    std::uint64_t head = m_recordHead.load(std::memory_order_relaxed);
    if (head - m_recordTail.load(std::memory_order_acquire) >= kRecordRing)
        return; // nobody is reading the record; drop rather than block
    Record& r = m_records[head % kRecordRing];
    const std::string& name = v.clip->name();
    // A longer name is cut, and the terminator goes right after the copied part. The name is
    // copied into the record, so it outlives the clip.
    std::size_t n = std::min(name.size(), kRecordedNameLength);
    std::memcpy(r.name, name.data(), n);
    r.name[n] = '\0';
    r.mixerFrame = v.startMixerFrame;
    r.owner = v.owner;
    r.cue = c.cue;
    r.cueSeconds = c.cueSeconds;
    // The block that applied the command. It equals mixerFrame for an immediate start and is
    // smaller for one scheduled ahead.
    r.requestFrame = m_blockStart;
    m_recordHead.store(head + 1, std::memory_order_release);
}

void AudioMixer::apply(const Command& c) {
    Voice& v = *c.voice;
    switch (c.kind) {
    case Command::Kind::Start:
        v.clip = c.clip;
        v.stream = c.stream;
        // Stays null for a stream, and for a clip still being decoded, which samplesReady() picks
        // up in a later block.
        v.data = !c.stream && c.clip->decoded() ? c.clip->pcm().data() : nullptr;
        v.channels = c.clip->channels();
        v.length = c.clip->frames();
        v.step = static_cast<double>(c.clip->sampleRate()) / m_rate;
        v.position = c.startFrame;
        v.loops = 0;
        // Both gains are set, so a start has its full level from the first frame; a later Gain
        // command ramps instead.
        v.gain = v.targetGain = c.gain;
        v.loop = c.loop;
        v.owner = c.owner;
        v.state = VoiceState::Playing;
        // Frames before this block are already handed over, so an overdue start moves up to it.
        // With the block at 4800, a start at 4000 becomes 4800, while one at 5000 waits 200
        // frames.
        v.startMixerFrame = std::max(c.atFrame, m_blockStart);
        v.runMixerFrame = v.startMixerFrame;
        v.runClipFrame = v.position;
        activate(v);
        if (c.announce)
            record(v, c);
        break;
    case Command::Kind::Pause:
        if (v.state == VoiceState::Playing) {
            v.state = VoiceState::Paused;
            // A gain change from the same batch has not been ramped yet; settling it here keeps a
            // later Resume from starting at the old level.
            v.gain = v.targetGain;
            deactivate(v);
        }
        break;
    case Command::Kind::Resume:
        if (v.state == VoiceState::Paused) {
            v.state = VoiceState::Playing;
            // One paused before its start still waits for it.
            v.startMixerFrame = std::max(v.startMixerFrame, m_blockStart);
            v.runMixerFrame = v.startMixerFrame;
            // A new anchor, because the frames spent paused must not count as clip time.
            v.runClipFrame = v.unwrapped();
            activate(v);
        }
        break;
    case Command::Kind::Stop:
        v.state = VoiceState::Idle;
        deactivate(v);
        v.clip = nullptr;
        v.data = nullptr;
        v.stream = nullptr;
        break;
    case Command::Kind::Gain:
        v.targetGain = c.gain;
        // A silent voice has no ramp to run, so it takes the gain at once.
        if (v.state != VoiceState::Playing)
            v.gain = c.gain;
        break;
    case Command::Kind::Loop:
        v.loop = c.loop;
        if (v.stream)
            v.stream->setLoop(c.loop);
        break;
    }
    // Counts even a command the state made pointless, such as a Pause after the end; otherwise
    // applied would not catch up with sent and the slot could not be freed.
    v.applied = c.serial;
    if (c.changesTimeline())
        v.timeline = c.serial;
    // Paused, idle and ended voices are off the active list, so this is how their new state gets
    // published.
    touch(v);
}

namespace {

// Adds `count` output frames of one voice, linearly interpolated between clip frames. Past the
// clip's last frame the interpolation leans towards `wrapTo`: frame 0 for a loop, the last frame
// itself for a clip that ends. The read position of frame j is start + j × step, computed rather
// than summed, so a voice nobody listens to lands on exactly the same positions without reading.
template <bool Stereo>
void render(const std::int16_t* data, int stride, std::int64_t length, double start, double step,
            std::int64_t count, std::int64_t wrapTo, float*& out, float& gain, float gainStep) {
    constexpr float kScale = 1.0f / AudioClip::kFullScale;
    for (std::int64_t j = 0; j < count; ++j) {
        double position = start + static_cast<double>(j) * step;
        // The run is computed so that the position stays inside the clip; the clamp only guards
        // against the last bit of rounding.
        std::int64_t i0 = std::min(static_cast<std::int64_t>(position), length - 1);
        // With length 4 and position 3.25, i0 is 3 and the result is three quarters of the last
        // frame and one quarter of wrapTo.
        std::int64_t i1 = i0 + 1 < length ? i0 + 1 : wrapTo;
        float frac = static_cast<float>(position - static_cast<double>(i0));
        const std::int16_t* a = data + i0 * stride;
        const std::int16_t* b = data + i1 * stride;
        gain += gainStep;
        const float g = gain * kScale;
        float a0 = a[0], b0 = b[0];
        float left = a0 + (b0 - a0) * frac;
        // Added, not stored: voices sum up in the buffer that mix() has cleared.
        out[0] += left * g;
        if constexpr (Stereo) {
            float a1 = a[1], b1 = b[1];
            out[1] += (a1 + (b1 - a1) * frac) * g;
        } else {
            out[1] += left * g;
        }
        out += 2;
    }
}

} // namespace

// While this is false the voice keeps moving in silence, so a late decode is heard from the
// current position and not from the clip's start. A streamed clip gets here when it has no stream.
bool AudioMixer::samplesReady(Voice& v) {
    if (v.data)
        return true;
    if (v.clip->streamed())
        return false;
    // Headless, the mix runs on the main thread and may wait; the device thread never does.
    if (v.clip->decoded() || (m_waitForDecodes && v.clip->decodeNow()))
        v.data = v.clip->pcm().data();
    return v.data != nullptr;
}

// Advances one voice by a block, cut into runs that stop at the clip's end or the block's. With no
// output buffer the same steps are taken without reading samples, so positions and end frames come
// out equal.
void AudioMixer::mixVoice(Voice& v, float* out, int frames) {
    const std::int64_t length = v.length;
    const float gainStep = (v.targetGain - v.gain) / static_cast<float>(frames);
    float gain = v.gain;
    std::int64_t i = 0;
    // What the voice has passed may be decoded over.
    if (v.stream)
        v.stream->releaseBefore(v.loops * length + static_cast<std::int64_t>(v.position));
    // A voice scheduled for later stays silent, its position held, until its first frame.
    if (v.startMixerFrame > m_blockStart) {
        const std::int64_t wait = v.startMixerFrame - m_blockStart;
        // With the start at 5000, the block at 4800 and 512 frames, 200 pass in silence and 312
        // are played. A wait longer than the block leaves the gain untouched too, so its ramp is
        // still to come.
        if (wait >= frames)
            return;
        i = wait;
        gain += gainStep * static_cast<float>(wait);
        if (out)
            out += wait * kChannels;
    }
    for (;;) {
        // Checked after the last run too, so a clip that ends exactly with the block ends in it.
        if (v.position >= static_cast<double>(length)) {
            if (v.loop) {
                // More than one lap can pass in a step: a 3 frame clip read with step 4 goes from
                // position 2 to 6, which is 2 laps and position 0.
                auto laps = static_cast<std::int64_t>(v.position / static_cast<double>(length));
                v.position -= static_cast<double>(laps) * static_cast<double>(length);
                v.loops += laps;
            } else {
                v.state = VoiceState::Ended;
                // The exact frame after the voice's last one, even in the middle of a block. The
                // touch below gets it published, now that it has left the active list.
                v.endMixerFrame = m_blockStart + i;
                deactivate(v);
                touch(v);
                return;
            }
        }
        if (i >= frames)
            break;
        // Frames until the read position leaves the clip (at least one).
        std::int64_t run =
            static_cast<std::int64_t>(std::ceil((static_cast<double>(length) - v.position) / v.step));
        // With length 1000, position 998.5 and step 0.5 the run is 3 frames: 998.5, 999 and 999.5.
        // The lower bound of 1 guarantees progress, and the upper one is at least 1 because i is
        // below frames here.
        run = std::clamp<std::int64_t>(run, 1, frames - i);
        const std::int64_t wrapTo = v.loop ? 0 : length - 1;
        if (out && v.stream) {
            mixStream(v, out, run, gain, gainStep);
        } else if (!out || !samplesReady(v)) {
            // A silent run still moves the ramp and the output pointer, so a later run in this
            // block lands in the right place.
            gain += gainStep * static_cast<float>(run);
            if (out)
                out += run * kChannels;
        } else if (v.channels >= 2) {
            render<true>(v.data, v.channels, length, v.position, v.step, run, wrapTo, out, gain, gainStep);
        } else {
            render<false>(v.data, v.channels, length, v.position, v.step, run, wrapTo, out, gain, gainStep);
        }
        v.position += static_cast<double>(run) * v.step;
        i += run;
    }
    // Set to the target itself, so rounding from the many small steps does not build up.
    v.gain = v.targetGain;
}

// One run of a streamed voice: the same interpolation as render(), read from the stream's window in
// unwrapped frames. Frames the window does not hold yet are waited for (a headless recording) or
// played as silence with the position running on (a real-time device cannot wait).
void AudioMixer::mixStream(Voice& v, float*& out, std::int64_t run, float& gain, float gainStep) {
    constexpr float kScale = 1.0f / AudioClip::kFullScale;
    ClipStream& s = *v.stream;
    const std::int64_t length = v.length;
    const std::int64_t lap = v.loops * length;
    const bool stereo = v.channels >= 2;
    std::int64_t begin = 0, end = 0;
    // Taken once for the run, so frames decoded meanwhile are noticed in the next run or after the
    // wait below.
    s.window(begin, end);
    bool waited = false;
    for (std::int64_t j = 0; j < run; ++j) {
        const double position = v.position + static_cast<double>(j) * v.step;
        const std::int64_t i0 = std::min(static_cast<std::int64_t>(position), length - 1);
        const std::int64_t u0 = lap + i0;
        // At a loop's last frame the partner is the next unwrapped frame, which is frame 0 of the
        // following lap; at the end of a clip played once it is the last frame again.
        const std::int64_t u1 = i0 + 1 < length || v.loop ? u0 + 1 : u0;
        gain += gainStep;
        // Waits at most once per run, and just for frames ahead of the window; those before begin
        // have been given up and decoding further would not bring them back.
        if ((u1 >= end || u0 < begin) && m_waitForDecodes && !waited && u0 >= begin && !s.failed()) {
            // Everything the rest of the run reads, decoded here and now.
            const double lastPosition = v.position + static_cast<double>(run - 1) * v.step;
            // One frame more than the last position, as the interpolation also reads its right
            // neighbour.
            s.produceThrough(lap + std::min(static_cast<std::int64_t>(lastPosition), length - 1) + 1);
            s.window(begin, end);
            waited = true;
        }
        if (u1 >= end || u0 < begin) {
            // Not when the stream has given nothing yet: a start takes the decoder a moment.
            if (!s.failed() && end > s.first())
                s.markDry();
            // The gain has moved already and the position follows from j, so sound returns in time
            // once frames arrive.
            out += kChannels;
            continue;
        }
        const std::int16_t* a = s.frame(u0);
        const std::int16_t* b = s.frame(u1);
        const float frac = static_cast<float>(position - static_cast<double>(i0));
        const float g = gain * kScale;
        const float a0 = a[0], b0 = b[0];
        const float left = a0 + (b0 - a0) * frac;
        out[0] += left * g;
        if (stereo) {
            const float a1 = a[1], b1 = b[1];
            out[1] += (a1 + (b1 - a1) * frac) * g;
        } else {
            out[1] += left * g;
        }
        out += kChannels;
    }
}

// Called after m_blockStart has moved on, so a playing voice's pair names the next block's first
// frame and the clip position to be read there. An ended voice keeps its exact end frame, with the
// clip's length as position.
void AudioMixer::publish(Voice& v) {
    VoiceSnapshot s;
    s.state = v.state;
    s.timeline = v.timeline;
    s.applied = v.applied;
    s.step = v.step;
    s.runMixerFrame = v.runMixerFrame;
    s.runClipFrame = v.runClipFrame;
    if (v.state == VoiceState::Ended) {
        s.mixerFrame = v.endMixerFrame;
        s.clipFrame = static_cast<double>(v.length);
    } else {
        s.mixerFrame = m_blockStart;
        s.clipFrame = v.unwrapped();
    }
    v.published.write(s);
}

void AudioMixer::mix(float* out, int frames) {
    if (frames <= 0)
        return;
    // Take the pending commands if the main thread is not appending right now; if it is, they
    // simply wait for the next block.
    if (m_inboxMutex.try_lock()) {
        // m_work was cleared after the last block, so the main thread gets an empty buffer back.
        // Swapping keeps the lock short and copies no commands.
        m_work.swap(m_inbox);
        m_inboxMutex.unlock();
    }
    for (const Command& c : m_work)
        apply(c);
    m_work.clear();

    if (out)
        std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kChannels, 0.0f);
    // Backwards, so a voice that ends (and swaps the last one into its place) is no trouble.
    for (std::size_t i = m_activeCount; i-- > 0;)
        mixVoice(*m_active[i], out, frames);

    const float listener = m_listenerVolume.load(std::memory_order_relaxed);
    if (!out) {
        // With nothing to scale, the volume is taken over without a ramp.
        m_appliedListenerVolume = listener;
    } else if (listener != 1.0f || m_appliedListenerVolume != 1.0f) {
        float g = m_appliedListenerVolume;
        // Ramps over the block to avoid a click: from 0.5 to 1 in 500 frames adds 0.001 per frame.
        // The ramp is skipped when both ends are 1, since it would change nothing.
        const float dg = (listener - g) / static_cast<float>(frames);
        for (int f = 0; f < frames; ++f) {
            g += dg;
            out[2 * f] *= g;
            out[2 * f + 1] *= g;
        }
        m_appliedListenerVolume = listener;
    }

    // Moved before publishing, because publish() reads it as the frame the voices have reached.
    m_blockStart += frames;
    for (std::size_t i = 0; i < m_touchedCount; ++i) {
        publish(*m_touched[i]);
        m_touched[i]->touched = false;
    }
    m_touchedCount = 0;
    for (std::size_t i = 0; i < m_activeCount; ++i)
        publish(*m_active[i]);

    m_framesHanded.store(m_blockStart, std::memory_order_release);
    // Pairs the frames handed over so far with the clock, in one sequence so a reader cannot mix
    // two blocks. m_stamped is set last, so the first reader to see it finds a complete stamp.
    std::uint32_t seq = m_stampSequence.load(std::memory_order_relaxed);
    m_stampSequence.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_stampFrames.store(m_blockStart, std::memory_order_relaxed);
    m_stampSeconds.store(realClockSeconds(), std::memory_order_relaxed);
    m_stampSequence.store(seq + 2, std::memory_order_release);
    m_stamped.store(true, std::memory_order_release);
}

} // namespace Corvane::Velomir::Platform
