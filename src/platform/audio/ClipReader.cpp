/*
 * Turns a range of an audio file into interleaved 16-bit frames, pulling source frames through one
 * small float buffer. A reader is built by open, which checks the file against what its caller
 * already knows, seeks to the source frame behind the wanted output frame and, at speeds other
 * than 1, primes a stretcher. From then on read takes one of two paths, straight conversion or the
 * stretcher, and both draw on readSource, the one place where the source position advances, wraps
 * or fails. Position, leftover stretcher output and the failure flag persist between calls, so
 * consecutive reads join up.
 */
#include "platform/audio/ClipReader.h"

#include <rubberband/RubberBandStretcher.h>
#include <sndfile.h>

#include "platform/core/FileRead.h"

namespace Corvane::Velomir::Platform {

namespace {
// In frames, not samples. It sizes m_chunk and each plane and is the stretcher's declared maximum,
// so no single step may handle more.
constexpr std::int64_t kChunk = 2048;
} // namespace

std::int64_t ClipReader::stretchedLength(std::int64_t sourceFrames, double speed) {
    if (speed == 1.0)
        return sourceFrames;
    // Rounded up so that a last partial frame counts: 100 source frames at speed 1.5 give 66.67,
    // hence 67.
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(sourceFrames) / speed));
}

std::unique_ptr<ClipReader> ClipReader::open(const std::filesystem::path& file, int channels, int sampleRate,
                                             std::int64_t sourceFrames, double speed, std::int64_t firstFrame,
                                             std::string& error) {
    // Written as a negated range so that a NaN speed is refused too.
    if (!(speed >= kMinSpeed && speed <= kMaxSpeed)) {
        error = "a speed of " + std::to_string(speed) + " is out of range";
        return nullptr;
    }
    std::optional<InputFile> input = InputFile::open(file, FileKind::Audio, &error);
    if (!input)
        return nullptr;
    SF_INFO info{};
    // SF_TRUE hands the released descriptor to libsndfile, which closes it along with the SNDFILE.
    SNDFILE* sf = sf_open_fd(input->release(), SFM_READ, &info, SF_TRUE);
    if (!sf) {
        error = sf_strerror(nullptr);
        return nullptr;
    }
    std::unique_ptr<ClipReader> reader(new ClipReader());
    // Stored before the remaining checks, so each early return below closes the file through the
    // destructor.
    reader->m_file = sf;
    if (info.channels != channels || info.samplerate != sampleRate) {
        error = "the file changed since it was opened";
        return nullptr;
    }
    // The length the clip was opened with may come from the Ogg pages' headers alone: a stream
    // whose decoder makes it longer (a damaged one) is not read on, or the decoder may spin. A file
    // cut since it was opened is shorter, and reads as far as it goes.
    if (info.frames < 0 || info.frames > sourceFrames) {
        error = "its decoder reads " + std::to_string(info.frames) + " frames where its header said " +
                std::to_string(sourceFrames);
        return nullptr;
    }
    reader->m_channels = channels;
    reader->m_sourceFrames = sourceFrames;
    reader->m_speed = speed;
    reader->m_chunk.resize(static_cast<std::size_t>(kChunk * channels));

    std::int64_t source =
        speed == 1.0 ? firstFrame
                     : static_cast<std::int64_t>(std::llround(static_cast<double>(firstFrame) * speed));
    // A start past the end becomes the end itself: a plain read then gives 0 frames, a looping one
    // wraps to frame 0. At speed 1.5, output frame 1000 starts at source frame 1500.
    source = std::clamp<std::int64_t>(source, 0, sourceFrames);
    if (source > 0 && sf_seek(sf, source, SEEK_SET) < 0) {
        error = "it cannot seek to frame " + std::to_string(source);
        return nullptr;
    }
    reader->m_sourcePosition = source;

    if (speed != 1.0) {
        using RB = RubberBand::RubberBandStretcher;
        // Real-time mode, so the stretch can start anywhere and runs chunk by chunk; the finer
        // engine keeps a song's transients and its stereo image.
        reader->m_stretcher = std::make_unique<RB>(
            static_cast<std::size_t>(sampleRate), static_cast<std::size_t>(channels),
            RB::OptionProcessRealTime | RB::OptionEngineFaster | RB::OptionChannelsTogether, 1.0 / speed,
            1.0);
        reader->m_stretcher->setMaxProcessSize(static_cast<std::size_t>(kChunk));
        reader->m_planes.assign(static_cast<std::size_t>(channels), std::vector<float>(kChunk, 0.0f));
        // These pointers stay valid because the planes are never resized afterwards.
        for (auto& plane : reader->m_planes)
            reader->m_planePointers.push_back(plane.data());
        // The stretcher's own delay: silence in first, and as much out dropped, so output frame 0
        // is the source's first frame.
        std::size_t pad = reader->m_stretcher->getPreferredStartPad();
        // The planes are still all zero here, which makes them the silence to feed. A pad of 5000
        // goes in as 2048, 2048 and 904.
        while (pad > 0) {
            std::size_t n = std::min<std::size_t>(pad, kChunk);
            reader->m_stretcher->process(reader->m_planePointers.data(), n, false);
            pad -= n;
        }
        reader->m_skip = static_cast<std::int64_t>(reader->m_stretcher->getStartDelay());
    }
    return reader;
}

ClipReader::~ClipReader() {
    if (m_file)
        sf_close(m_file);
}

std::int64_t ClipReader::readSource(std::int64_t frames) {
    // m_chunk holds no more than this, so callers must be ready to get less than they asked for
    // and call again.
    frames = std::min(frames, kChunk);
    std::int64_t done = 0;
    while (done < frames) {
        if (m_sourcePosition >= m_sourceFrames) {
            // Without the zero test, a looping empty source would seek back forever.
            if (!m_loop || m_sourceFrames == 0)
                break;
            if (sf_seek(m_file, 0, SEEK_SET) < 0) {
                m_failed = true;
                m_error = "it cannot seek back to its start";
                break;
            }
            m_sourcePosition = 0;
        }
        // Stops at the source's end so the wrap above can happen. With 1000 frames, position 900
        // and 300 wanted while looping, this reads 100, seeks back, then reads 200 and leaves the
        // position at 200.
        std::int64_t want = std::min(frames - done, m_sourceFrames - m_sourcePosition);
        sf_count_t got = sf_readf_float(m_file, m_chunk.data() + done * m_channels, want);
        if (got <= 0) {
            // The file ends before its header says (or cannot be read): the caller fills silence.
            if (sf_error(m_file) != SF_ERR_NO_ERROR) {
                m_failed = true;
                m_error = sf_strerror(m_file);
            }
            // Counts the source as used up, so a looping reader wraps on the next pass and a plain
            // one ends. Frames gathered before this point are still returned.
            m_sourcePosition = m_sourceFrames;
            if (!m_loop || m_failed)
                break;
            continue;
        }
        done += got;
        m_sourcePosition += got;
    }
    return done;
}

std::int64_t ClipReader::read(std::int16_t* out, std::int64_t frames) {
    // A failure is final: the read that meets it returns what it had, and later ones give nothing.
    if (m_failed || frames <= 0)
        return 0;
    return m_stretcher ? readStretched(out, frames) : readPlain(out, frames);
}

std::int64_t ClipReader::readPlain(std::int16_t* out, std::int64_t frames) {
    std::int64_t done = 0;
    while (done < frames) {
        std::int64_t got = readSource(frames - done);
        // Only zero means the end here, since a long request takes several chunks.
        if (got <= 0)
            break;
        std::int16_t* dst = out + done * m_channels;
        const std::size_t n = static_cast<std::size_t>(got * m_channels);
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = toPcm16(m_chunk[i]);
        done += got;
    }
    return done;
}

std::int64_t ClipReader::readStretched(std::int16_t* out, std::int64_t frames) {
    RubberBand::RubberBandStretcher& rb = *m_stretcher;
    std::int64_t done = 0;
    while (done < frames) {
        int available = rb.available();
        if (available < 0)
            break; // everything given out
        if (available > 0) {
            // While the delay is being dropped, the bound is m_skip and not the caller's request.
            // With 3000 to skip and 2500 available, 2048 go, then 452, and the last 500 wait for
            // more output; done stays put throughout.
            std::int64_t n = std::min<std::int64_t>({available, kChunk, m_skip > 0 ? m_skip : frames - done});
            rb.retrieve(m_planePointers.data(), static_cast<std::size_t>(n));
            if (m_skip > 0) {
                m_skip -= n;
                continue;
            }
            std::int16_t* dst = out + done * m_channels;
            for (std::int64_t f = 0; f < n; ++f)
                for (int c = 0; c < m_channels; ++c)
                    dst[f * m_channels + c] =
                        toPcm16(m_planes[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)]);
            done += n;
            continue;
        }
        // Also keeps process from being called again after its final block, which the stretcher
        // does not allow.
        if (m_inputDone)
            break; // the last input is in and nothing more comes out
        // At least 1, because a request for 0 could never come back short, and the end of the
        // source would go unnoticed.
        std::int64_t want =
            std::clamp<std::int64_t>(static_cast<std::int64_t>(rb.getSamplesRequired()), 1, kChunk);
        std::int64_t got = readSource(want);
        for (std::int64_t f = 0; f < got; ++f)
            for (int c = 0; c < m_channels; ++c)
                m_planes[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)] =
                    m_chunk[static_cast<std::size_t>(f * m_channels + c)];
        // A short read marks the end. If the source ends exactly on a full block, the next pass
        // gets 0 frames and sends an empty final block, which flushes the stretcher's tail.
        m_inputDone = got < want;
        rb.process(m_planePointers.data(), static_cast<std::size_t>(got), m_inputDone);
    }
    return done;
}

} // namespace Corvane::Velomir::Platform
