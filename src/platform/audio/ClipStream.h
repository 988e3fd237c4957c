#pragma once
// A long clip (a song) is never decoded whole: each run of a voice that plays it (a start, a seek)
// gets a stream, a window of a few seconds of decoded frames just ahead of where the voice reads.
// The decoding thread keeps the window full; the voice reads from it.
//
// Frames are counted as the voice counts them, unwrapped: frame k of the stream is frame k mod
// length of the clip, so a looping voice reads on across the clip's end without a seam, and its
// window holds the clip's first frames right after its last.
//
// One producer at a time (the decoding thread, or the main thread when a headless recording must
// wait for the frames it mixes), under `m_produce`; one consumer, the voice, on the thread that
// mixes. The consumer never locks or allocates: it says how far it has read (`m_read`), and the
// producer only writes frames after `m_end` into slots whose frames lie before `m_read`; both
// counters are atomics, so what the consumer sees below `m_end` is complete.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace Corvane::Velomir::Platform {

class ClipReader;

class ClipStream {
public:
    // Seconds of frames the window holds.
    static constexpr double kWindowSeconds = 4.0;

    // A stream of `clip` (opened from a file) from unwrapped frame `first` on. The window is sized
    // here, once, from the clip's header; nothing is read until a producer fills it.
    ClipStream(std::shared_ptr<const AudioClip> clip, std::int64_t first, bool loop);
    // Cancels the stream's turns with the decoding thread and waits out one in progress, so the
    // file is not read (nor opened again) once the stream's owner has let go of it.
    ~ClipStream();
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;

    const AudioClip& clip() const { return *m_clip; }
    std::int64_t first() const { return m_first; }
    // Frames the window holds, and the bytes of its buffer.
    std::int64_t capacity() const { return m_capacity; }
    std::size_t bufferBytes() const { return m_ring.size() * sizeof(std::int16_t); }

    // ---- consumer (the thread that mixes; no lock, no allocation)

    // Frames before `frame` will not be read again: their slots may be refilled.
    void releaseBefore(std::int64_t frame) { m_read.store(frame, std::memory_order_release); }
    // The decoded frames [begin, end) the window holds right now.
    void window(std::int64_t& begin, std::int64_t& end) const {
        // End first: a producer that moved its window on stored the new begin before any new end.
        end = m_end.load(std::memory_order_acquire);
        begin = m_begin.load(std::memory_order_acquire);
    }
    // Interleaved samples of unwrapped frame `frame` (inside the window).
    const std::int16_t* frame(std::int64_t frame) const {
        return m_ring.data() + static_cast<std::size_t>(frame % m_capacity) * m_channels;
    }
    void setLoop(bool loop) { m_loop.store(loop, std::memory_order_relaxed); }
    // Past the end of the stream (a clip that does not loop): nothing more will come.
    std::int64_t endOfStream() const;
    // The voice needed frames the window did not hold (a real-time device cannot wait): it played
    // silence. The main thread logs it once.
    void markDry() { m_ranDry.store(true, std::memory_order_relaxed); }
    bool ranDry() const { return m_ranDry.load(std::memory_order_relaxed); }
    // The file cannot be read any more: what is left plays as silence.
    bool failed() const { return m_failed.load(std::memory_order_acquire); }

    // ---- producers

    // Fills the window as far as it goes, at most `budget` frames; returns the frames decoded (0:
    // the window is full, the stream has ended, or another producer is at work).
    std::int64_t fill(std::int64_t budget);
    // Decodes on this thread until `frame` is in the window (or the stream cannot give it). A
    // headless recording calls this, so what it mixes never depends on the decoding thread's pace.
    void produceThrough(std::int64_t frame);

private:
    std::int64_t fillLocked(std::int64_t budget);

    std::shared_ptr<const AudioClip> m_clip;
    const std::int64_t m_first;
    const int m_channels;
    const std::int64_t m_capacity;
    std::vector<std::int16_t> m_ring;

    std::atomic<std::int64_t> m_begin;
    std::atomic<std::int64_t> m_end;
    std::atomic<std::int64_t> m_read;
    std::atomic<bool> m_loop;
    std::atomic<bool> m_ranDry{false};
    std::atomic<bool> m_failed{false};

    // producer side
    std::mutex m_produce;
    std::unique_ptr<ClipReader> m_reader;
    std::int64_t m_readerAt = 0; // the unwrapped frame the reader gives next
    bool m_readerDone = false;
};

} // namespace Corvane::Velomir::Platform
