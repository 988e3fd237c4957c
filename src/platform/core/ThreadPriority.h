#pragma once
// Work that may take its time (a folder of music analysed) runs behind the game's own threads, so
// that the frames and the sound come first.

namespace Corvane::Velomir::Platform {

// Puts the calling thread behind the others of the process (a nice of 10 on Linux); nothing
// where the system has no such thing.
void RunThisThreadInTheBackground();

} // namespace Corvane::Velomir::Platform
