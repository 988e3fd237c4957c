#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <sndfile.h>
#include <unistd.h>

#include "platform/audio/ClipReader.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"

namespace Corvane::Velomir::Platform {

namespace {

constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

bool plausibleLayout(int channels, int sampleRate) {
    return channels >= 1 && channels <= AudioClip::kMaxChannels && sampleRate >= kMinRate &&
           sampleRate <= kMaxRate;
}

// libsndfile reads through these callbacks, so every format decodes from one memory buffer.
struct MemoryFile {
    // Borrowed, not owned: the bytes must outlive the libsndfile handle that reads them.
    const unsigned char* data;
    sf_count_t size;
    // Stays within 0..size; memoryRead relies on this for a valid clamp range.
    sf_count_t position;
};

sf_count_t memoryLength(void* user) {
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // Any whence other than SEEK_SET and SEEK_CUR counts from the end.
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->position : f->size;
    sf_count_t target = base + offset;
    // Seeking exactly to size is allowed and makes the next read return 0. A refused seek leaves
    // the position as it was.
    if (target < 0 || target > f->size)
        return -1;
    f->position = target;
    return f->position;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // Near the end the count is cut to what is left: with size 100, position 90 and a request for
    // 16, it copies 10 bytes.
    sf_count_t n = std::clamp<sf_count_t>(count, 0, f->size - f->position);
    if (n > 0)
        std::memcpy(out, f->data + f->position, static_cast<std::size_t>(n));
    f->position += n;
    return n;
}

// Fills the write slot of the callback table; decode opens for reading only, so it accepts no
// bytes.
sf_count_t memoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

void reject(std::string_view origin, std::string_view why) {
    Log::warning("Could not decode audio clip " + std::string(origin) + ": " + std::string(why));
}

using SndFile = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

// A sample in -1..1 (non-finite as silence) to 16 bits, in the same pass as the read.
inline std::int16_t quantise(float x) {
    return toPcm16(x);
}

// A header length we can size the buffer from once: known, and within what we play.
bool usableLength(sf_count_t frames, int channels) {
    // Dividing the limit, rather than multiplying the frames, keeps a huge header value from
    // overflowing. It also guarantees that frames * channels, the size later given to the buffer,
    // stays within kMaxSamples.
    return frames > 0 && frames <= AudioClip::kMaxSamples / channels;
}

// Reads up to `frames` frames into `out` (already sized for them) through a small float buffer;
// returns the frames read.
sf_count_t readInto(SNDFILE* sf, int channels, sf_count_t frames, std::int16_t* out) {
    constexpr sf_count_t kChunk = 4096;
    std::vector<float> chunk(static_cast<std::size_t>(kChunk * channels));
    sf_count_t done = 0;
    while (done < frames) {
        // The last request shrinks so that `out` is never overrun: 10000 frames are read as 4096,
        // 4096 and 1808.
        sf_count_t want = std::min(kChunk, frames - done);
        sf_count_t got = sf_readf_float(sf, chunk.data(), want);
        if (got <= 0)
            break;
        // libsndfile counts in frames here, while the buffers count single samples, hence the
        // factor of channels in both the length and the offset. In stereo, the second chunk starts
        // at sample 8192.
        std::size_t n = static_cast<std::size_t>(got * channels);
        std::int16_t* dst = out + static_cast<std::size_t>(done * channels);
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = quantise(chunk[i]);
        done += got;
        // A short read means the stream has ended or failed, so asking again is pointless.
        if (got < want)
            break;
    }
    return done;
}

// The whole stream when its header cannot be trusted for a length: grown as it is read, bounded.
bool readGrowing(SNDFILE* sf, int channels, std::vector<std::int16_t>& out, std::string_view origin) {
    constexpr sf_count_t kChunk = 4096;
    for (;;) {
        std::size_t used = out.size();
        // Checked before each growth, so a stream without a length can pass the limit by at most
        // one chunk before it is refused.
        if (static_cast<std::int64_t>(used) > AudioClip::kMaxSamples) {
            reject(origin, "longer than the longest clip we play");
            return false;
        }
        out.resize(used + static_cast<std::size_t>(kChunk * channels));
        sf_count_t got = readInto(sf, channels, kChunk, out.data() + used);
        // Drops the unread tail of the chunk, so that `used` on the next round is exactly the
        // number of samples held.
        out.resize(used + static_cast<std::size_t>(got * channels));
        if (got < kChunk)
            break;
    }
    // The loop leaves on a short chunk without going back to its own check, so the last chunk is
    // measured here.
    if (static_cast<std::int64_t>(out.size()) > AudioClip::kMaxSamples) {
        reject(origin, "longer than the longest clip we play");
        return false;
    }
    return true;
}

// The stream's samples, sized from the header once when it gives a usable length (a damaged file
// that holds fewer frames keeps what it has); nothing when it holds no audio.
std::optional<std::vector<std::int16_t>> readAll(SNDFILE* sf, const SF_INFO& info, std::string_view origin) {
    std::vector<std::int16_t> pcm;
    if (usableLength(info.frames, info.channels)) {
        pcm.resize(static_cast<std::size_t>(info.frames * info.channels));
        sf_count_t got = readInto(sf, info.channels, info.frames, pcm.data());
        pcm.resize(static_cast<std::size_t>(got * info.channels));
    } else if (!readGrowing(sf, info.channels, pcm, origin)) {
        // No message here, because readGrowing has already logged the reason.
        return std::nullopt;
    }
    if (pcm.empty()) {
        reject(origin, sf_error(sf) != SF_ERR_NO_ERROR ? sf_strerror(sf) : "it holds no audio");
        return std::nullopt;
    }
    return pcm;
}

bool plausibleOrReject(const SF_INFO& info, std::string_view origin) {
    if (plausibleLayout(info.channels, info.samplerate))
        return true;
    reject(origin, "unsupported layout (" + std::to_string(info.channels) + " channels at " +
                       std::to_string(info.samplerate) + " Hz)");
    return false;
}

// An Ogg Vorbis stream's layout and length, read from its pages' headers alone. libsndfile sets up
// the whole decoder (its codebooks' tables) to open one, about half a millisecond a clip, which a
// level's few dozen note samples would all spend in the one frame that loads them; the decoding
// thread does that instead when it decodes. The length is the last page's granule position, which
// is libsndfile's too for a stream that starts at sample 0. Anything else (another codec, chained
// or multiplexed streams, a first audio page too far along for a stream from 0, a damaged or cut
// file, bytes after the last page) gives nothing, and libsndfile reads the header as before.
struct OggVorbisLayout {
    int channels = 0;
    int sampleRate = 0;
    sf_count_t frames = 0;
};

std::uint32_t littleEndian32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int64_t littleEndian64(const unsigned char* p) {
    return static_cast<std::int64_t>(littleEndian32(p) |
                                     (static_cast<std::uint64_t>(littleEndian32(p + 4)) << 32));
}

std::optional<OggVorbisLayout> peekOggVorbis(const InputFile& input) {
    constexpr std::size_t kHead = 65536; // the three headers of any ordinary stream, and its first audio
    constexpr std::size_t kTail = 65536; // more than the largest page
    const auto size = static_cast<std::size_t>(input.size());
    std::vector<unsigned char> head(std::min(size, kHead));
    if (head.size() < 58 ||
        pread(input.descriptor(), head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()))
        return std::nullopt;
    // One page at `at` of `bytes`: its size when whole and of our stream, else 0.
    const auto pageSize = [](const std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t serial) {
        if (at + 27 > bytes.size() || std::memcmp(&bytes[at], "OggS", 4) != 0 || bytes[at + 4] != 0 ||
            littleEndian32(&bytes[at + 14]) != serial)
            return std::size_t{0};
        const std::size_t segments = bytes[at + 26];
        std::size_t page = 27 + segments;
        if (at + page > bytes.size())
            return std::size_t{0};
        for (std::size_t i = 0; i < segments; ++i)
            page += bytes[at + 27 + i];
        return at + page <= bytes.size() ? page : std::size_t{0};
    };
    // The first page: the beginning of the stream, holding only the identification header.
    const std::uint32_t serial = littleEndian32(&head[14]);
    const std::size_t first = pageSize(head, 0, serial);
    const unsigned char* id = &head[28];
    if (first != 58 || head[5] != 0x02 || head[26] != 1 || head[27] != 30 ||
        std::memcmp(id, "\x01vorbis", 7) != 0 || littleEndian32(id + 7) != 0 || (id[29] & 1) == 0)
        return std::nullopt;
    OggVorbisLayout layout;
    layout.channels = id[11];
    layout.sampleRate = static_cast<int>(littleEndian32(id + 12));
    const int longBlock = 1 << (id[28] >> 4);
    // The first page on which a packet ends with a granule position (the headers' pages have 0): for
    // a stream from sample 0 it counts that page's samples, at most half a long block per packet.
    std::size_t at = first;
    for (;;) {
        const std::size_t page = pageSize(head, at, serial);
        if (page == 0)
            return std::nullopt;
        const std::int64_t granule = littleEndian64(&head[at + 6]);
        if (granule != 0 && granule != -1) {
            std::int64_t packets = 0;
            for (std::size_t i = 0; i < head[at + 26]; ++i)
                packets += head[at + 27 + i] < 255;
            if (granule > packets * longBlock / 2)
                return std::nullopt;
            break;
        }
        // The stream ends before any audio (a short clip's one audio page ends it, and is the last).
        if (head[at + 5] & 0x04)
            return std::nullopt;
        at += page;
    }
    // The last page: found from the end, whole, of our stream, ending the file.
    std::vector<unsigned char> tail(std::min(size, kTail));
    const std::size_t tailFrom = size - tail.size();
    if (pread(input.descriptor(), tail.data(), tail.size(), static_cast<off_t>(tailFrom)) !=
        static_cast<ssize_t>(tail.size()))
        return std::nullopt;
    for (std::size_t back = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; back-- > 0;) {
        if (tail[back] != 'O' || pageSize(tail, back, serial) != tail.size() - back)
            continue;
        layout.frames = littleEndian64(&tail[back + 6]);
        if (layout.frames <= 0)
            return std::nullopt;
        return layout;
    }
    return std::nullopt;
}

} // namespace

// Sets the description only. The factory functions below add either the samples and the decoded
// state, or the file and speed to decode from later.
AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::int64_t frames)
    : m_name(std::move(name)), m_channels(channels), m_sampleRate(sampleRate), m_frames(frames) {}

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::string name, int channels, int sampleRate,
                                                        std::vector<float> interleaved) {
    // The layout test has to come first: it rules out zero channels before the modulo divides by
    // them. The modulo then refuses partial frames: 7 samples in stereo fail, while 8 make 4
    // frames.
    if (!plausibleLayout(channels, sampleRate) || interleaved.empty() ||
        interleaved.size() % static_cast<std::size_t>(channels) != 0 ||
        static_cast<std::int64_t>(interleaved.size()) > kMaxSamples)
        return nullptr;
    auto clip = std::make_shared<AudioClip>(std::move(name), channels, sampleRate,
                                            static_cast<std::int64_t>(interleaved.size()) / channels);
    clip->m_pcm.resize(interleaved.size());
    std::transform(interleaved.begin(), interleaved.end(), clip->m_pcm.begin(), quantise);
    clip->m_state.store(State::Decoded, std::memory_order_release);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::decode(std::span<const std::byte> bytes, std::string name,
                                                   std::string_view origin) {
    // Declared before the handle so that it is destroyed after it; sf_close may still use the
    // callbacks and this state.
    MemoryFile file{reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<sf_count_t>(bytes.size()), 0};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    SndFile sf(sf_open_virtual(&io, SFM_READ, &info, &file), sf_close);
    if (!sf) {
        // With no handle to ask, a null argument makes libsndfile describe the failed open.
        reject(origin, sf_strerror(nullptr));
        return nullptr;
    }
    if (!plausibleOrReject(info, origin))
        return nullptr;
    std::optional<std::vector<std::int16_t>> pcm = readAll(sf.get(), info, origin);
    if (!pcm)
        return nullptr;
    // The frame count comes from the samples actually read, not from the header, so a truncated
    // file gives a shorter clip here. decodeFromFile instead keeps the header's length and pads.
    auto clip = std::make_shared<AudioClip>(std::move(name), info.channels, info.samplerate,
                                            static_cast<std::int64_t>(pcm->size()) / info.channels);
    clip->m_pcm = std::move(*pcm);
    clip->m_state.store(State::Decoded, std::memory_order_release);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::decodeFile(const std::filesystem::path& file) {
    std::string why;
    std::optional<std::string> bytes = ReadFile(file, FileKind::Audio, &why);
    if (!bytes) {
        reject(file.string(), "the file " + why);
        return nullptr;
    }
    return decode(std::as_bytes(std::span<const char>(bytes->data(), bytes->size())), file.stem().string(),
                  file.string());
}

std::shared_ptr<const AudioClip> AudioClip::openFile(const std::filesystem::path& file, double speed,
                                                     Storage storage) {
    if (!(speed >= ClipReader::kMinSpeed && speed <= ClipReader::kMaxSpeed)) {
        reject(file.string(), "a speed of " + std::to_string(speed) + " is out of range");
        return nullptr;
    }
    std::string why;
    std::optional<InputFile> input = InputFile::open(file, FileKind::Audio, &why);
    if (!input) {
        reject(file.string(), "the file " + why);
        return nullptr;
    }
    SF_INFO info{};
    if (std::optional<OggVorbisLayout> ogg = peekOggVorbis(*input)) {
        info.channels = ogg->channels;
        info.samplerate = ogg->sampleRate;
        info.frames = ogg->frames;
    } else {
        SndFile sf(sf_open_fd(input->release(), SFM_READ, &info, SF_TRUE), sf_close);
        if (!sf) {
            reject(file.string(), sf_strerror(nullptr));
            return nullptr;
        }
    }
    if (!plausibleOrReject(info, file.string()))
        return nullptr;
    // A stream that does not say how long it is cannot be decoded later: decode it now.
    if (!usableLength(info.frames, info.channels)) {
        if (speed == 1.0)
            return decodeFile(file);
        reject(file.string(), "a stretched clip needs the length in its header");
        return nullptr;
    }
    const std::int64_t frames = ClipReader::stretchedLength(info.frames, speed);
    if (!usableLength(frames, info.channels)) {
        reject(file.string(), "stretched, longer than the longest clip we play");
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(file.stem().string(), info.channels, info.samplerate, frames);
    clip->m_file = file;
    clip->m_sourceFrames = info.frames;
    clip->m_speed = speed;
    clip->m_streamed = storage == Storage::Streamed ||
                       (storage == Storage::Automatic && clip->length() > kStreamAboveSeconds);
    return clip;
}

// Decodes a pending clip once, whichever thread asks first; later callers get the stored outcome,
// and a failure is not retried. False for a streamed clip means that there is nothing to decode,
// not that something went wrong.
bool AudioClip::decodeNow() const {
    if (m_streamed)
        return false;
    if (m_state.load(std::memory_order_acquire) != State::Pending)
        return decoded();
    std::lock_guard lock(m_decodeMutex);
    // Another thread may have finished while this one waited for the lock; without this second
    // look the samples would be rewritten while others read them.
    if (m_state.load(std::memory_order_acquire) != State::Pending)
        return decoded();
    bool ok = decodeFromFile();
    m_state.store(ok ? State::Decoded : State::Failed, std::memory_order_release);
    return ok;
}

// Runs under the lock held by decodeNow, which publishes the result, so it must not touch the
// state itself.
bool AudioClip::decodeFromFile() const {
    const std::string origin = m_file.string();
    std::string error;
    std::unique_ptr<ClipReader> reader =
        ClipReader::open(m_file, m_channels, m_sampleRate, m_sourceFrames, m_speed, 0, error);
    if (!reader) {
        reject(origin, error);
        return false;
    }
    // Sized from the header once; the length stays what the header said, so a file that ends early
    // is silent to the end rather than shorter than every clock expects.
    m_pcm.assign(static_cast<std::size_t>(m_frames * m_channels), 0);
    std::int64_t got = reader->read(m_pcm.data(), m_frames);
    // Gives the memory back, since a failed clip would otherwise keep a full-length buffer of
    // silence.
    if (got == 0) {
        m_pcm.clear();
        m_pcm.shrink_to_fit();
        reject(origin, reader->failed() ? reader->error() : "it holds no audio");
        return false;
    }
    // A stretch comes out a few frames either side of length / speed; only a plain file that ends
    // early is worth a word.
    if (got < m_frames && m_speed == 1.0)
        Log::warning("Audio clip " + origin + " ends " + std::to_string(m_frames - got) +
                     " frames before its header says; the rest is silent");
    return true;
}

} // namespace Corvane::Velomir::Platform
