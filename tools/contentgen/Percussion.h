#pragma once
// Unpitched hits: the six knock families and the drum kit the song arrangements play.
#include "contentgen/Dsp.h"

#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Velomir::Tools {

// One resonance of a struck body.
struct Mode {
    double hz;
    double gain;
    double tau; // seconds to fall by 1/e
};

// Sum of damped sines with a linear attack.
Mono renderModes(const std::vector<Mode>& modes, double seconds, double attack);

struct KickShape {
    double startHz = 140;
    double endHz = 50;
    double sweepTau = 0.04;
    double ampTau = 0.22;
    double click = 0.3;
    double seconds = 0.5;
};
Mono renderKick(const KickShape& shape, std::uint64_t seed);

// The knock folders, in note-family order: knock_average_fast ... knock_heavy_slow.
const std::vector<std::string>& knockFamilies();
// The clip of one knock family; empty for an unknown name.
Mono renderKnock(std::string_view family);

enum class Drum { Kick, Snare, ClosedHat, OpenHat, Crash, SideStick };
Mono renderDrum(Drum drum);

} // namespace Corvane::Velomir::Tools
