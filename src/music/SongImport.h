#pragma once
// One file made into an imported song: an audio file (whatever libsndfile reads: Ogg Vorbis, FLAC,
// WAV, MP3) analysed whole, or a StepMania simfile whose #MUSIC names its audio beside it, whose
// own notes are kept and given the pitches heard at them. Runs on any thread; touches nothing but
// the file and the data folder's songs/.
#include <filesystem>
#include <optional>
#include <string>

#include "music/SongAnalysis.h"
#include "music/SongChart.h"
#include "music/SongLibrary.h"

namespace Corvane::Velomir::Music {

struct ImportResult {
    std::optional<SongInfo> song; // the song as stored
    std::string refusal;          // why not, when not
};

// Imports `file` into `dataDir`'s songs/. Nothing is written for a refused file.
ImportResult ImportSong(const std::filesystem::path& file, Difficulty difficulty,
                        const std::filesystem::path& dataDir, const AnalysisControl& control = {});

// The audio file as one channel (the mean of its channels); nothing, with `why`, when it cannot be
// read or lasts longer than `maxSeconds` (checked from its header, before anything is decoded).
std::optional<MonoSignal> ReadMono(const std::filesystem::path& file, double maxSeconds, std::string& why);

// The notes of a simfile's own chart, with the pitch heard at each and spaced for the difficulty.
SongChart ChartFromSimfile(const SongAnalysis& song, const std::vector<ChartNote>& notes, float tempo,
                           Difficulty difficulty);

} // namespace Corvane::Velomir::Music
