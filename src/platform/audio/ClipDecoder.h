#pragma once
// Where clips opened from files get their samples: one background thread decodes them in the order
// asked, so loading a level never waits for a song's decode, and between those keeps the windows of
// the streamed clips being played full. Nothing is decoded while nobody can hear
// it (no sound device and no recording): a simulation runs on the clips' lengths alone.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipStream.h"

namespace Corvane::Velomir::Platform::ClipDecoder {

// Whether what is mixed is heard (a device or a recording). The audio system sets it; it is on
// until one says otherwise.
void setAudible(bool audible);
bool audible();

// Queues the clip for the decoding thread when it is still to be decoded and somebody listens.
void request(const std::shared_ptr<const AudioClip>& clip);

// Keeps the stream's window full from now on, for as long as anybody holds the stream.
void stream(const std::shared_ptr<ClipStream>& stream);

// Waits until everything queued so far is decoded (tests, benchmarks); streams do not count.
void waitIdle();

} // namespace Corvane::Velomir::Platform::ClipDecoder
