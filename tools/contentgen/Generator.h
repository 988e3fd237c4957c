#pragma once
// The content generator: renders every synthesised clip of the game into an output folder, laid out
// by resource path (piano/piano_40.ogg, knock_light_fast/knock.ogg, sfx/miss.wav, songs/song0.ogg).
#include "contentgen/Dsp.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Velomir::Tools {

struct GeneratorOptions {
    std::filesystem::path outDir;
    std::filesystem::path scoresDir; // every *.json in it is a song
    std::vector<std::string> only;   // set names to generate; empty: all of them
    unsigned threads = 0;            // 0: one per hardware thread
};

struct GeneratorReport {
    std::vector<std::string> files; // written, relative to outDir, sorted
    double seconds = 0;             // wall time
};

// Set names in generation order: the pitched families ("piano"), "knocks", "sfx", "songs", "music"
// (the menu loops).
std::vector<std::string> generatorSets();

// The samples of a clip rendered whole (a key of a pitched family, a knock, a sound effect) by its
// resource path ("piano/piano_40", "knock_light_fast/knock", "sfx/miss"), normalised to its peak:
// what a 16-bit file of it holds, and what a compressed one is encoded from (the rare clip whose
// decoded peak comes near full scale is trimmed by a decibel or so first). Empty for a path no such
// clip has.
Mono renderClip(std::string_view resourcePath);

// Writes the clips and one summary line per set to `log`. Throws std::runtime_error on the first
// failure (a bad score, an unwritable folder, an unknown set name).
GeneratorReport generate(const GeneratorOptions& options, std::ostream& log);

} // namespace Corvane::Velomir::Tools
