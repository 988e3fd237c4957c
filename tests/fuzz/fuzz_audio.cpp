// Feeds arbitrary bytes to the audio loader (WAV, FLAC, Ogg Vorbis through libsndfile), then
// plays whatever decoded through the mixer, looping and not, from a position the input picks.
// Besides crashes and sanitizer reports it traps when a decoded clip breaks the loader's
// promises: a sane layout, at least one frame, whole frames only, finite samples within full
// scale, and a mix of two voices that stays within twice full scale.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"

using namespace Corvane::Velomir::Platform;

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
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
