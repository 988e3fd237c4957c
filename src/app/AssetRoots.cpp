#include "app/AssetRoots.h"

#include <system_error>

namespace Corvane::Velomir::App {

namespace {
// Every asset folder has the localisation tables: without them no screen has its texts.
bool holdsAssets(const std::filesystem::path& dir) {
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_directory(dir / "localization", ec);
}
} // namespace

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

std::optional<std::vector<std::filesystem::path>> FindAssetRoots(const std::string& assetsOption,
                                                                 const std::filesystem::path& executableDir,
                                                                 std::string& error) {
    if (!assetsOption.empty()) {
        if (holdsAssets(assetsOption))
            return std::vector<std::filesystem::path>{assetsOption};
        error = "--assets " + assetsOption + " holds no game assets (no localization folder)";
        return std::nullopt;
    }
    std::vector<std::filesystem::path> looked;
    const bool sourceTree = holdsAssets(VELOMIR_SOURCE_ASSETS);
    if (!executableDir.empty()) {
        std::filesystem::path installed = (executableDir / VELOMIR_INSTALLED_ASSETS).lexically_normal();
        if (holdsAssets(installed))
            return std::vector<std::filesystem::path>{installed};
        looked.push_back(installed);
        // A build tree: what the build generated sits beside the executable's folder, and the
        // authored assets stay in the source tree the build belongs to (edited there, seen at once).
        std::error_code ec;
        std::filesystem::path generated = (executableDir.parent_path() / "assets").lexically_normal();
        if (sourceTree && std::filesystem::is_directory(generated, ec))
            return std::vector<std::filesystem::path>{generated, VELOMIR_SOURCE_ASSETS};
    }
    // A binary copied out of its build tree alone still finds the tree it was built in.
    if (sourceTree)
        return std::vector<std::filesystem::path>{VELOMIR_GENERATED_ASSETS, VELOMIR_SOURCE_ASSETS};
    looked.emplace_back(VELOMIR_SOURCE_ASSETS);
    error = "no game assets found (looked in";
    for (std::size_t i = 0; i < looked.size(); ++i)
        error += (i ? ", " : " ") + looked[i].string();
    error += "); name their folder with --assets DIR";
    return std::nullopt;
}

} // namespace Corvane::Velomir::App
