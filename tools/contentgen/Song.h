#pragma once
// Song accompaniments rendered from a score: everything but the melody, which the player's notes
// play. One arranger per arrangement name; the master stage is shared.
#include "charttool/Score.h"
#include "contentgen/Dsp.h"

#include <string>
#include <vector>

namespace Corvane::Velomir::Tools {

inline constexpr double kSongLoudness = -16.0; // LUFS, leaves room for the notes on top
inline constexpr double kSongCeiling = -1.5;   // dBFS before encoding; the decoder may overshoot a little

// Names accepted in a score's "arrangement".
std::vector<std::string> arrangementNames();

// The arranged, mastered accompaniment, exactly lengthSeconds long. Throws ScoreError for an unknown
// arrangement.
Stereo renderSong(const Score& score);

// A light pluck (the arpeggio voice), exposed for reuse by other arrangements.
Mono renderPluck(double hz, double seconds);

} // namespace Corvane::Velomir::Tools
