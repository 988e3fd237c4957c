#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sndfile.h>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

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
    const unsigned char* data;
    sf_count_t size;
    sf_count_t position;
};

sf_count_t memoryLength(void* user) {
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->position : f->size;
    sf_count_t target = base + offset;
    if (target < 0 || target > f->size)
        return -1;
    f->position = target;
    return f->position;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t n = std::clamp<sf_count_t>(count, 0, f->size - f->position);
    if (n > 0)
        std::memcpy(out, f->data + f->position, static_cast<std::size_t>(n));
    f->position += n;
    return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

void reject(std::string_view origin, std::string_view why) {
    Log::warning("Could not decode audio clip " + std::string(origin) + ": " + std::string(why));
}

} // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> interleaved)
    : m_name(std::move(name)), m_channels(channels), m_sampleRate(sampleRate),
      m_frames(static_cast<std::int64_t>(interleaved.size()) / std::max(1, channels)),
      m_samples(std::move(interleaved)) {}

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::string name, int channels, int sampleRate,
                                                        std::vector<float> interleaved) {
    if (!plausibleLayout(channels, sampleRate) || interleaved.empty() ||
        interleaved.size() % static_cast<std::size_t>(channels) != 0 ||
        static_cast<std::int64_t>(interleaved.size()) > kMaxSamples)
        return nullptr;
    for (float& s : interleaved)
        s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    return std::make_shared<const AudioClip>(std::move(name), channels, sampleRate, std::move(interleaved));
}

std::shared_ptr<const AudioClip> AudioClip::decode(std::span<const std::byte> bytes, std::string name,
                                                   std::string_view origin) {
    MemoryFile file{reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<sf_count_t>(bytes.size()), 0};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sf) {
        reject(origin, sf_strerror(nullptr));
        return nullptr;
    }
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(sf, sf_close);
    if (!plausibleLayout(info.channels, info.samplerate)) {
        reject(origin, "unsupported layout (" + std::to_string(info.channels) + " channels at " +
                           std::to_string(info.samplerate) + " Hz)");
        return nullptr;
    }

    // Read in chunks rather than trusting the header's frame count: a damaged file may claim far
    // more (or fewer) frames than it holds.
    const sf_count_t channels = info.channels;
    const sf_count_t chunkFrames = 4096;
    std::vector<float> samples;
    if (info.frames > 0) // a hint only, bounded before it is multiplied
        samples.reserve(
            static_cast<std::size_t>(std::min<sf_count_t>(info.frames, (1 << 22) / channels) * channels));
    for (;;) {
        std::size_t used = samples.size();
        if (static_cast<std::int64_t>(used) > kMaxSamples) {
            reject(origin, "longer than the longest clip we play");
            return nullptr;
        }
        samples.resize(used + static_cast<std::size_t>(chunkFrames * channels));
        sf_count_t got = sf_readf_float(sf, samples.data() + used, chunkFrames);
        samples.resize(used + static_cast<std::size_t>(std::max<sf_count_t>(got, 0) * channels));
        if (got < chunkFrames)
            break;
    }
    if (sf_error(sf) != SF_ERR_NO_ERROR && samples.empty()) {
        reject(origin, sf_strerror(sf));
        return nullptr;
    }
    if (samples.empty()) {
        reject(origin, "it holds no audio");
        return nullptr;
    }
    if (static_cast<std::int64_t>(samples.size()) > kMaxSamples) {
        reject(origin, "longer than the longest clip we play");
        return nullptr;
    }
    return fromSamples(std::move(name), info.channels, info.samplerate, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::decodeFile(const std::filesystem::path& file) {
    std::optional<std::string> bytes = Resources::readFile(file);
    if (!bytes) {
        reject(file.string(), "the file cannot be read");
        return nullptr;
    }
    return decode(std::as_bytes(std::span<const char>(bytes->data(), bytes->size())), file.stem().string(),
                  file.string());
}

} // namespace Corvane::Velomir::Platform
