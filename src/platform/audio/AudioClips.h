#pragma once
// Audio clips as resources: found by slash path ("piano/piano_40"), trying .wav, .flac and .ogg in
// that order through the resource roots, and cached by path until nothing but the cache holds them.
// Loading reads the file's header only; the samples are decoded on the decoding thread when
// somebody will hear them (ClipDecoder.h). Main thread.
#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace Corvane::Velomir::Platform::AudioClips {

// The clip at `path`, or nothing. A path that names no file gives nothing and writes nothing to
// the log (the caller decides whether that matters); a file that does not decode gives nothing
// and a warning.
enum class Decode {
    Now,       // queue the decode at once: the clip is about to be played (note samples, effects)
    WhenPlayed // wait until a source takes the clip (songs, of which a level plays one)
};
// At a `speed` other than 1 the clip is the file time-stretched to that pace with its pitch kept
// (0.5: half as fast, twice as long), decoded and stretched on the decoding thread; cached by path
// and speed, so every speed is its own clip. Speed 1 is the plain clip.
std::shared_ptr<const AudioClip> load(std::string_view path, Decode decode = Decode::Now, double speed = 1.0);

// Drops every cached clip that no source, voice or caller holds any more; returns how many.
std::size_t unloadUnused();

// Clips in the cache (loaded and not yet dropped).
std::size_t cachedCount();

// Forgets the whole cache (clips still held elsewhere stay alive with their holders).
void clear();

} // namespace Corvane::Velomir::Platform::AudioClips
