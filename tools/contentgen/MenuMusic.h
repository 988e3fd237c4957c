#pragma once
// The menu music: two original loops written here note by note and played on the generator's own
// instruments. "adventures_in_magical" (the home screen: bright and hopeful) and "kashmir" (the
// shop: calm, a little exotic), written as music/<name>.
#include "contentgen/Dsp.h"

#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Velomir::Tools {

inline constexpr double kMenuLoudness = -18.0; // LUFS: under the interface's own sounds

const std::vector<std::string>& menuTracks();
// The mastered track, a whole number of bars long; its end runs seamlessly into its start. Empty for
// an unknown name.
Stereo renderMenuTrack(std::string_view name);

} // namespace Corvane::Velomir::Tools
