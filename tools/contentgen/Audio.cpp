/*
 * Measures, levels, limits, writes and reads audio clips. The loudness measure runs both channels
 * through K-weighting filters and gates the result, while normalizePeak and limitPeaks change
 * samples in place. The writers share one opening helper; the Ogg ones also share a chunked
 * encoder that finally rewrites the file with a fixed stream serial, so that the serial doesn't
 * differ between runs. File failures are thrown as AudioError.
 */
#include "contentgen/Audio.h"

#include <algorithm>
#include <array>
#include <deque>
#include <fstream>
#include <iterator>
#include <sndfile.h>

#include "platform/core/FileRead.h"

namespace Corvane::Velomir::Tools {

namespace {

// Second-order section with explicit coefficients (a0 = 1).
struct Section {
    double b0, b1, b2, a1, a2;
    // Filter memory carried from sample to sample. It starts silent, so a Section must serve one
    // channel from start to end; sharing it would mix the channels' histories.
    double z1 = 0, z2 = 0;
    // Transposed direct form II. The order matters: z1 needs the old z2, so z2 is updated after
    // it.
    double process(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The K-weighting curve: a high-shelf for the head's acoustic effect, then a high-pass; both derived
// from their analogue prototypes for the clip's own sample rate.
std::array<Section, 2> kWeighting(double rate) {
    double f0 = 1681.974450955533;
    const double gainDb = 3.999843853973347;
    double q = 0.7071752369554196;
    // The tangent warps the corner frequency so that it lands in the right place after the
    // bilinear transform to this sample rate.
    double k = std::tan(std::numbers::pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    // Dividing the coefficients by this brings the section to the a0 = 1 form that process
    // assumes.
    double a0 = 1.0 + k / q + k * k;
    Section shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                  2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(std::numbers::pi * f0 / rate);
    a0 = 1.0 + k / q + k * k;
    // The numerator is left unscaled by a0. Its terms sum to zero (1 - 2 + 1), so a constant
    // offset in the clip adds nothing once the filter settles.
    Section highpass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    return {shelf, highpass};
}

// The checksum Ogg pages use: highest bit first, starting at 0 and with no final inversion, so the
// common reflected CRC-32 from zlib would not match. The table is built once, on first use.
std::uint32_t oggCrc(const unsigned char* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) {
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
            }
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // The top byte of the running value, mixed with the next data byte, picks the table entry
        // that stands for eight single-bit steps.
        crc = (crc << 8) ^ table[((crc >> 24) & 0xFF) ^ data[i]];
    }
    return crc;
}

// libsndfile picks a random stream serial; pin it and re-sign every page.
void pinOggSerial(const std::filesystem::path& file, std::uint32_t serial) {
    std::string why;
    const std::optional<std::string> text = Platform::ReadFile(file, Platform::FileKind::Audio, &why);
    if (!text) {
        throw AudioError(file.string() + " " + why);
    }
    std::vector<unsigned char> bytes(text->begin(), text->end());
    std::size_t at = 0;
    // Walks page by page. A page has a 27-byte header whose last byte counts the segments, then
    // one length byte per segment, then the data. With segments of 255 and 10 bytes the page is 27
    // + 2 + 265 = 294 bytes long.
    while (at + 27 <= bytes.size()) {
        if (bytes[at] != 'O' || bytes[at + 1] != 'g' || bytes[at + 2] != 'g' || bytes[at + 3] != 'S') {
            throw AudioError("unexpected Ogg page layout in " + file.string());
        }
        const std::size_t segments = bytes[at + 26];
        std::size_t size = 27 + segments;
        // The length bytes must lie inside the buffer before the loop below adds them up.
        if (at + size > bytes.size()) {
            break;
        }
        for (std::size_t s = 0; s < segments; ++s) {
            size += bytes[at + 27 + s];
        }
        if (at + size > bytes.size()) {
            throw AudioError("truncated Ogg page in " + file.string());
        }
        // The serial sits at byte 14 and the checksum at byte 22, both low byte first. The
        // checksum is defined over the page with its own field zeroed, so it is cleared before the
        // sum is taken and filled in afterwards.
        for (int b = 0; b < 4; ++b) {
            bytes[at + 14 + b] = static_cast<unsigned char>(serial >> (8 * b));
            bytes[at + 22 + b] = 0;
        }
        const std::uint32_t crc = oggCrc(bytes.data() + at, size);
        for (int b = 0; b < 4; ++b) {
            bytes[at + 22 + b] = static_cast<unsigned char>(crc >> (8 * b));
        }
        at += size;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw AudioError("cannot rewrite " + file.string());
    }
}

// Creates missing folders first, since libsndfile won't. The caller owns the handle and must close
// it.
SNDFILE* openForWrite(const std::filesystem::path& file, int channels, int format) {
    std::filesystem::create_directories(file.parent_path());
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* handle = sf_open(file.string().c_str(), SFM_WRITE, &info);
    if (!handle) {
        // There is no handle to ask after a failed open; passing null gets the library's last open
        // error.
        throw AudioError("cannot write " + file.string() + ": " + sf_strerror(nullptr));
    }
    return handle;
}

// Encodes `frames` frames, asking `fill(at, count, out)` for them interleaved a chunk at a time.
template <typename Fill>
void writeVorbis(const std::filesystem::path& file, int channels, std::size_t frames, double quality,
                 Fill&& fill) {
    SNDFILE* handle = openForWrite(file, channels, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    // Has to precede the first write, because the encoder is set up then and its quality is fixed
    // from that point.
    sf_command(handle, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    constexpr std::size_t chunk = 8192;
    std::vector<float> interleaved(static_cast<std::size_t>(channels) * chunk);
    sf_count_t total = 0;
    // The last chunk may be short: 20000 frames go out as 8192, 8192 and 3616. One buffer is
    // reused throughout, so fill must write count frames on each call.
    for (std::size_t at = 0; at < frames; at += chunk) {
        const std::size_t count = std::min(chunk, frames - at);
        fill(at, count, interleaved.data());
        total += sf_writef_float(handle, interleaved.data(), static_cast<sf_count_t>(count));
    }
    // Closing flushes the final pages, which pinOggSerial needs on disk, and releases the handle
    // before the check below can throw.
    sf_close(handle);
    if (total != static_cast<sf_count_t>(frames)) {
        throw AudioError("short write to " + file.string());
    }
    pinOggSerial(file, 0x56454C4Fu);
}

} // namespace

// The second value is the mean square in dB, the same as the RMS level: a constant 0.5 has a mean
// square of 0.25, or about -6 dB. The 1e-30 floor keeps the logarithm finite, so silence reads
// -300, as does an empty clip.
Level measure(const Mono& clip) {
    double peak = 0;
    double sum = 0;
    for (float s : clip) {
        peak = std::max(peak, static_cast<double>(std::abs(s)));
        sum += static_cast<double>(s) * s;
    }
    return {gainToDb(peak), clip.empty() ? -300.0 : 10.0 * std::log10(std::max(sum / clip.size(), 1e-30))};
}

// The peak is the larger of the two channels, and the level averages over both, so a sound in one
// channel only reads about 3 dB below the same sound in both. Counting at least one frame avoids
// dividing by zero on empty audio.
Level measure(const Stereo& audio) {
    double peak = 0;
    double sum = 0;
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        peak = std::max({peak, static_cast<double>(std::abs(audio.left[i])),
                         static_cast<double>(std::abs(audio.right[i]))});
        sum += static_cast<double>(audio.left[i]) * audio.left[i] +
               static_cast<double>(audio.right[i]) * audio.right[i];
    }
    const double frames = static_cast<double>(std::max<std::size_t>(1, audio.frames()));
    return {gainToDb(peak), 10.0 * std::log10(std::max(sum / (2.0 * frames), 1e-30))};
}

// Gated loudness over 0.4 s blocks that start 0.1 s apart. Energy is summed per hop first, so
// overlapping blocks reuse the sums instead of filtering again. Audio shorter than one block has
// no measurement and returns -300.
double integratedLoudness(const Stereo& audio) {
    const std::size_t block = secondsToFrames(0.4);
    const std::size_t hop = secondsToFrames(0.1);
    if (audio.frames() < block) {
        return -300;
    }
    // Per-hop sums of squared K-weighted samples, summed over both channels.
    std::vector<double> hopEnergy(audio.frames() / hop, 0.0);
    for (const auto* channel : {&audio.left, &audio.right}) {
        // Fresh filters for each channel, so the right one doesn't start with the left one's
        // memory.
        auto filters = kWeighting(kSampleRate);
        // Stops at the last whole hop; a remainder under 0.1 s is not counted.
        for (std::size_t i = 0; i < hopEnergy.size() * hop; ++i) {
            const double y = filters[1].process(filters[0].process((*channel)[i]));
            hopEnergy[i / hop] += y * y;
        }
    }
    const std::size_t hopsPerBlock = block / hop;
    std::vector<double> blocks;
    // Slides one hop at a time: one second gives 10 hops and, at 4 hops a block, 7 blocks.
    for (std::size_t h = 0; h + hopsPerBlock <= hopEnergy.size(); ++h) {
        double energy = 0;
        for (std::size_t j = 0; j < hopsPerBlock; ++j) {
            energy += hopEnergy[h + j];
        }
        blocks.push_back(energy / static_cast<double>(block));
    }
    const auto loudness = [](double meanSquare) {
        return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-30));
    };
    // Blocks are compared with the gate in decibels but averaged as energy, as averaging decibels
    // would understate loud passages. With no block above the gate the mean is 0, which the floor
    // in loudness turns into about -300.7.
    const auto gatedMean = [&](double gate) {
        double sum = 0;
        std::size_t count = 0;
        for (double z : blocks) {
            if (loudness(z) > gate) {
                sum += z;
                ++count;
            }
        }
        return count ? sum / static_cast<double>(count) : 0.0;
    };
    // Two passes: the first drops blocks at or below -70, the second those at or below 10 under
    // the first result. A first result of -20 sets the gate at -30, so quiet stretches don't pull
    // the figure down. The maximum keeps the -70 gate for very quiet audio.
    const double relativeGate = loudness(gatedMean(-70.0)) - 10.0;
    return loudness(gatedMean(std::max(-70.0, relativeGate)));
}

// Scales up as well as down: a clip peaking at 0.25 with a target gain of 0.5 is doubled. The
// guard leaves the clip alone when there is no peak to divide by.
void normalizePeak(Mono& clip, double peakDb) {
    const double peak = dbToGain(measure(clip).peakDb);
    if (peak <= 0) {
        return;
    }
    const auto gain = static_cast<float>(dbToGain(peakDb) / peak);
    for (auto& s : clip) {
        s *= gain;
    }
}

// Lowers the gain ahead of a peak and lets it recover slowly after it. Both channels share one
// gain, so the stereo balance holds.
void limitPeaks(Stereo& audio, double ceilingDb) {
    const double ceiling = dbToGain(ceilingDb);
    const std::size_t n = audio.frames();
    const std::size_t look = secondsToFrames(0.004);
    std::vector<float> wanted(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double peak = std::max(std::abs(audio.left[i]), std::abs(audio.right[i]));
        // The gain this frame needs by itself: a peak of 1.2 under a ceiling of 0.9 needs 0.75,
        // and quieter frames need 1.
        wanted[i] = static_cast<float>(peak > ceiling ? ceiling / peak : 1.0);
    }
    // Smallest wanted gain within +-look frames (monotonic queue), then a moving average over `look`
    // frames: every frame near a peak averages values no larger than the peak's own gain.
    std::vector<float> minimum(n);
    // Holds frame indices whose wanted gains rise from front to back, so the front is the window's
    // minimum. An entry at least as large as a newer one can be dropped, since the newer one
    // outlasts it.
    std::deque<std::size_t> queue;
    // The window's centre trails the newest frame by look, so the loop runs look steps past the
    // end to finish the last centres.
    for (std::size_t i = 0; i < n + look; ++i) {
        if (i < n) {
            while (!queue.empty() && wanted[queue.back()] >= wanted[i]) {
                queue.pop_back();
            }
            queue.push_back(i);
        }
        if (i >= look) {
            const std::size_t centre = i - look;
            // Drops indices older than centre - look.
            while (queue.front() + 2 * look < i) {
                queue.pop_front();
            }
            minimum[centre] = wanted[queue.front()];
        }
    }
    // The average reaches half of look to each side, well inside the minimum's reach, so the
    // values averaged at a peak already include that peak's gain. Prefix sums give any window's
    // total by one subtraction.
    const std::size_t half = look / 2;
    double running = 0;
    std::vector<double> prefix(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        running += minimum[i];
        prefix[i + 1] = running;
    }
    const double release = 1.0 / static_cast<double>(secondsToFrames(0.08));
    double gain = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = i >= half ? i - half : 0;
        const std::size_t to = std::min(n, i + half + 1);
        // Near the ends the window is cut short and divided by its real size: with half = 88,
        // frame 10 averages frames 0 to 98, which is 99 values.
        const double smoothed = (prefix[to] - prefix[from]) / static_cast<double>(to - from);
        // Falls at once to the smoothed gain but climbs by only a fraction of the distance to 1:
        // from 0.5 with a release of 0.01 it can reach about 0.505. The tiny constant lets it
        // actually arrive at 1 rather than only approach it.
        gain = std::min(smoothed, gain + release * (1.0 - gain) + 1e-7);
        // A last cap at the frame's own need, so rounding in the prefix sums can't let a peak
        // through.
        gain = std::min(gain, static_cast<double>(wanted[i]));
        audio.left[i] = static_cast<float>(audio.left[i] * gain);
        audio.right[i] = static_cast<float>(audio.right[i] * gain);
    }
}

void writeWav(const std::filesystem::path& file, const Mono& clip) {
    SNDFILE* handle = openForWrite(file, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::vector<short> pcm(clip.size());
    for (std::size_t i = 0; i < clip.size(); ++i) {
        // Clamping comes first because a sample beyond full scale would not fit a short. The scale
        // is symmetric: 1 becomes 32767 and -1 becomes -32767.
        pcm[i] = static_cast<short>(std::lround(std::clamp(clip[i], -1.0f, 1.0f) * 32767.0f));
    }
    const auto written = sf_write_short(handle, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    // Closed before the count is checked, so the handle is released even when the write came up
    // short.
    sf_close(handle);
    if (written != static_cast<sf_count_t>(pcm.size())) {
        throw AudioError("short write to " + file.string());
    }
}

void writeOgg(const std::filesystem::path& file, const Mono& clip, double quality) {
    writeVorbis(file, 1, clip.size(), quality, [&](std::size_t at, std::size_t count, float* out) {
        std::copy_n(clip.begin() + static_cast<std::ptrdiff_t>(at), count, out);
    });
}

// Interleaves left and right, frame k going to slots 2k and 2k + 1. Both channels are read by the
// same index, so they must have equal length.
void writeOgg(const std::filesystem::path& file, const Stereo& audio, double quality) {
    writeVorbis(file, 2, audio.frames(), quality, [&](std::size_t at, std::size_t count, float* out) {
        for (std::size_t i = 0; i < count; ++i) {
            out[2 * i] = audio.left[at + i];
            out[2 * i + 1] = audio.right[at + i];
        }
    });
}

DecodedAudio readAudio(const std::filesystem::path& file) {
    std::string why;
    std::optional<Platform::InputFile> input =
        Platform::InputFile::open(file, Platform::FileKind::Audio, &why);
    if (!input) {
        throw AudioError(file.string() + " " + why);
    }
    SF_INFO info{};
    // release gives up the descriptor, and SF_TRUE makes libsndfile its owner, so sf_close closes
    // it too.
    SNDFILE* handle = sf_open_fd(input->release(), SFM_READ, &info, SF_TRUE);
    if (!handle) {
        throw AudioError("cannot read " + file.string());
    }
    DecodedAudio audio;
    audio.sampleRate = info.samplerate;
    audio.channels = info.channels;
    audio.format = info.format;
    audio.samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
    const auto read = sf_readf_float(handle, audio.samples.data(), info.frames);
    sf_close(handle);
    // The header's frame count sized the buffer; trimming to what was really decoded keeps stray
    // zeros off the end when the file holds less. Samples stay interleaved at the file's own rate
    // and channel count.
    audio.samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(0, read)) * info.channels);
    return audio;
}

} // namespace Corvane::Velomir::Tools
