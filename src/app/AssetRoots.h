#pragma once
// Where the game's assets are. The executable looks from its own place, so an installed copy can be
// moved as a whole and a build tree anywhere; `--assets DIR` names the folder outright.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::Velomir::App {

// The folder holding the running executable; empty when the system does not say.
std::filesystem::path ExecutableDir();

// The asset roots, searched in order:
// - `assetsOption` when given: one folder holding the authored and the generated assets, as an
//   install lays them out;
// - `<bin>/../share/velomir/assets` beside the executable (installed);
// - a build tree's: `<build>/assets` (generated) for `<build>/src/velomir`, then the source tree's
//   authored assets;
// - the folders the build was made with, while they still exist.
// Nothing, with `error` saying where it looked, when none holds the game's assets.
std::optional<std::vector<std::filesystem::path>> FindAssetRoots(const std::string& assetsOption,
                                                                 const std::filesystem::path& executableDir,
                                                                 std::string& error);

} // namespace Corvane::Velomir::App
