#pragma once
// Where clips opened from files get their samples: one background thread decodes them in the order
// asked, so loading a level never waits for a song's decode, and between those keeps the windows of
// the streamed clips being played full. Nothing is decoded while nobody can hear
// it (no sound device and no recording): a simulation runs on the clips' lengths alone.
//
// The thread runs only while somebody owns it (an `Owner`: the audio system, for as long as it
// lives). The last owner to go stops it and joins it, so the thread never outlives what it uses
// (the clips, the files, the log); work asked for while nobody owns it waits for the next owner.
//
// A build without threads (the browser's) does the same work in the same order on the main thread:
// a few milliseconds of it each frame (`runSlice`), a new stream's first turn at once, and whatever
// is queued inside `waitIdle`. Nothing else here changes with it.
#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipStream.h"

namespace Corvane::Velomir::Platform::ClipDecoder {

// Keeps the decoding thread running while it lives. The last owner to go waits for the decode or
// the stream's turn in progress and joins the thread: once it has gone, nothing is decoded, read or
// logged from that thread until another owner comes (what is still queued waits for that one).
// Main thread.
class Owner {
public:
    Owner();
    ~Owner();
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
};

// Whether what is mixed is heard (a device or a recording). The audio system sets it; it is on
// until one says otherwise.
void setAudible(bool audible);
bool audible();

// Queues the clip for the decoding thread when it is still to be decoded and somebody listens.
void request(const std::shared_ptr<const AudioClip>& clip);

// Keeps the stream's window full from now on, until the stream is cancelled (its destructor does).
void stream(ClipStream& stream);

// Takes the stream off the decoding thread's turns and waits out a turn on it already in progress
// (one turn: a few thousand frames). Once it returns, the thread does not touch the stream again.
void cancel(ClipStream& stream);

// The decoder's share of this frame, on the main thread (the audio system calls it once a frame):
// nothing where the decoding has its thread; without one, decoding until a few milliseconds of the
// frame are spent (the piece under way, a short clip or a round of stream turns, is finished).
void runSlice();

// Waits until everything queued so far is decoded (tests, benchmarks); streams do not count. With
// no owner nothing is decoded, and it returns at once.
void waitIdle();

} // namespace Corvane::Velomir::Platform::ClipDecoder
