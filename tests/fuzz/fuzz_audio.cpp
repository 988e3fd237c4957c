// Feeds arbitrary bytes to the audio loader (WAV, FLAC, Ogg Vorbis through libsndfile), then
// plays whatever decoded through the mixer, looping and not, from a position the input picks; and
// streams the same bytes from a file, plain or time-stretched, the way a song is played.
// Besides crashes and sanitizer reports it traps when a decoded clip breaks the loader's
// promises: a sane layout, at least one frame, whole frames only, finite samples within full
// scale, and a mix of two voices that stays within twice full scale.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/ClipStream.h"
#include "platform/core/Log.h"

using namespace Corvane::Velomir::Platform;

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// The bytes as a file, opened as a streamed clip at a speed the input picks, and a stretch of it
// pulled through a stream from a frame the input picks: every frame it gives is in its window.
void streamFromFile(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("fuzz_audio_" + std::to_string(getpid()) + ".bin");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    constexpr double kSpeeds[] = {1.0, 0.75, 0.5};
    const double speed = kSpeeds[size > 1 ? data[1] % 3 : 0];
    auto clip = AudioClip::openFile(file, speed, AudioClip::Storage::Streamed);
    if (!clip || !clip->streamed())
        return;
    Check(clip->frames() >= 1);
    const std::int64_t first = size > 0 ? clip->frames() * data[0] / 256 : 0;
    ClipStream stream(clip, first, size > 2 && (data[2] & 1));
    const std::int64_t last = first + std::min<std::int64_t>(8192, stream.capacity() - 1);
    stream.produceThrough(last);
    std::int64_t begin = 0, end = 0;
    stream.window(begin, end);
    Check(begin == first && end - begin <= stream.capacity());
    if (!stream.failed())
        Check(end > std::min(last, stream.endOfStream() - 1));
    std::int64_t sum = 0;
    for (std::int64_t f = begin; f < end; ++f)
        for (int c = 0; c < clip->channels(); ++c)
            sum += stream.frame(f)[c];
    (void)sum;
}

} // namespace

// libvorbis leaks its codec set-up (about 6 KB) when an Ogg file's Vorbis headers do not parse,
// and hands us nothing to free it with; leaks of our own are still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbis.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Log::setMinimumLevel(LogLevel::Error); // every rejected input writes a warning
        return true;
    }();
    (void)quiet;

    streamFromFile(data, size);

    auto clip = AudioClip::decode(std::as_bytes(std::span(data, size)), "fuzz", "fuzz input");
    if (!clip)
        return 0;
    Check(clip->channels() >= 1 && clip->channels() <= AudioClip::kMaxChannels);
    Check(clip->sampleRate() >= 1000 && clip->sampleRate() <= 384000);
    Check(clip->frames() >= 1);
    Check(clip->decoded());
    Check(clip->pcm().size() == static_cast<std::size_t>(clip->frames() * clip->channels()));

    // Mix it at a rate that resamples, from a start the input's first byte picks.
    const double start = size > 0 ? clip->length() * data[0] / 255.0 : 0.0;
    AudioMixer mixer(48000, 4);
    VoiceStart once;
    once.startSeconds = start;
    mixer.start(clip, once);
    VoiceStart looping = once;
    looping.loop = true;
    mixer.start(clip, looping);
    std::vector<float> out(2 * 1024);
    for (int block = 0; block < 4; ++block) {
        mixer.mix(out.data(), 1024);
        for (float s : out)
            Check(std::isfinite(s) && std::abs(s) <= 2.0f);
    }
    return 0;
}
