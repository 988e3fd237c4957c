#include "platform/audio/ClipStream.h"

#include <algorithm>
#include <limits>

#include "platform/audio/ClipDecoder.h"
#include "platform/audio/ClipReader.h"
#include "platform/core/Log.h"

namespace Corvane::Velomir::Platform {

namespace {
std::int64_t windowFrames(const AudioClip& clip) {
    // A clip shorter than the window needs no more than itself (and a frame to lean on).
    auto seconds = static_cast<std::int64_t>(ClipStream::kWindowSeconds * clip.sampleRate());
    return std::max<std::int64_t>(2, std::min(seconds, clip.frames() + 1));
}
} // namespace

ClipStream::ClipStream(std::shared_ptr<const AudioClip> clip, std::int64_t first, bool loop)
    : m_clip(std::move(clip)), m_first(std::max<std::int64_t>(0, first)), m_channels(m_clip->channels()),
      m_capacity(windowFrames(*m_clip)), m_ring(static_cast<std::size_t>(m_capacity * m_channels), 0),
      m_begin(m_first), m_end(m_first), m_read(m_first), m_loop(loop) {}

ClipStream::~ClipStream() {
    // Off the decoding thread's turns first: a turn in progress ends before the window goes.
    ClipDecoder::cancel(*this);
}

std::int64_t ClipStream::endOfStream() const {
    return m_loop.load(std::memory_order_relaxed) ? std::numeric_limits<std::int64_t>::max()
                                                  : m_clip->frames();
}

std::int64_t ClipStream::fill(std::int64_t budget) {
    std::unique_lock lock(m_produce, std::try_to_lock);
    if (!lock.owns_lock())
        return 0;
    return fillLocked(budget);
}

void ClipStream::produceThrough(std::int64_t frame) {
    std::lock_guard lock(m_produce);
    // What is asked for, in whole chunks, and no more: the decoding thread fills the rest.
    constexpr std::int64_t kChunk = 4096;
    for (std::int64_t end = m_end.load(std::memory_order_relaxed); end <= frame && !failed();
         end = m_end.load(std::memory_order_relaxed))
        if (fillLocked((frame - end) / kChunk * kChunk + kChunk) == 0)
            break;
}

std::int64_t ClipStream::fillLocked(std::int64_t budget) {
    if (failed())
        return 0;
    const std::int64_t length = m_clip->frames();
    std::int64_t end = m_end.load(std::memory_order_relaxed);
    const std::int64_t read = m_read.load(std::memory_order_acquire);
    const std::int64_t last = endOfStream();
    if (read > end) {
        // The voice went on past what was decoded (the device could not wait): take up where it
        // is now, a tenth of a second on, rather than decode what it has already passed.
        const std::int64_t resume = std::min(last, read + m_clip->sampleRate() / 10);
        m_begin.store(resume, std::memory_order_release);
        m_end.store(resume, std::memory_order_release);
        end = resume;
    }
    // A slot may be written once the frame it held is behind the voice.
    std::int64_t n = std::min({budget, read + m_capacity - end, last - end});
    if (n <= 0)
        return 0;
    if (end + n - m_capacity > m_begin.load(std::memory_order_relaxed))
        m_begin.store(end + n - m_capacity, std::memory_order_release);

    const bool loop = m_loop.load(std::memory_order_relaxed);
    if (m_reader && (m_readerAt != end || (m_readerDone && loop))) {
        m_reader.reset();
        m_readerDone = false;
    }
    if (!m_reader && !m_readerDone) {
        std::string error;
        const std::int64_t at = end % length;
        m_reader = ClipReader::open(m_clip->file(), m_clip->channels(), m_clip->sampleRate(),
                                    m_clip->sourceFrames(), m_clip->speed(), at, error);
        if (!m_reader) {
            Log::warning("Could not stream audio clip " + m_clip->file().string() + ": " + error);
            m_failed.store(true, std::memory_order_release);
            return 0;
        }
        m_readerAt = end;
    }
    std::int64_t done = 0;
    while (done < n) {
        const std::int64_t at = end + done;
        const std::int64_t slot = at % m_capacity;
        // Up to the ring's end, and up to the clip's end unless the reader runs on into the next lap.
        std::int64_t piece = std::min(n - done, m_capacity - slot);
        if (!loop)
            piece = std::min(piece, length - at % length);
        std::int16_t* out = m_ring.data() + static_cast<std::size_t>(slot * m_channels);
        std::int64_t got = 0;
        if (m_reader && !m_readerDone) {
            m_reader->setLoop(loop);
            got = m_reader->read(out, piece);
            if (got < piece) {
                if (m_reader->failed()) {
                    Log::warning("Could not stream audio clip " + m_clip->file().string() + ": " +
                                 m_reader->error() + "; the rest is silent");
                }
                m_readerDone = true;
            }
        }
        // What the file does not hold (it ends early, or a stretch comes out a little short) is
        // silence up to the clip's length.
        std::fill(out + got * m_channels, out + piece * m_channels, std::int16_t{0});
        m_readerAt += piece;
        done += piece;
    }
    m_end.store(end + n, std::memory_order_release);
    return n;
}

} // namespace Corvane::Velomir::Platform
