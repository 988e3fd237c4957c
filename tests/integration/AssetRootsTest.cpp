// Where the executable finds its assets: an installed layout, a build tree, --assets, and a clear
// refusal when there are none.
#include <filesystem>
#include <gtest/gtest.h>

#include "app/AssetRoots.h"
#include "integration/VelomirProcess.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using Testing::TempDir;
namespace fs = std::filesystem;

// Makes the least that passes for an asset folder in these tests: a directory with an empty
// localization folder in it.
void makeAssetFolder(const fs::path& dir) {
    fs::create_directories(dir / "localization");
}

TEST(AssetRoots, AreFoundFromTheExecutablesPlaceOrNamedOutright) {
    TempDir root;
    // A path fixed when the tests are built, and the one root here that lies outside the temporary
    // folder.
    const fs::path source = VELOMIR_SOURCE_ASSETS;
    makeAssetFolder(root / "prefix/share/velomir/assets");
    fs::create_directories(root / "prefix/bin");
    fs::create_directories(root / "build/src");
    fs::create_directories(root / "build/assets");
    makeAssetFolder(root / "named");
    fs::create_directories(root / "empty");

    struct Case {
        const char* what;
        std::string option;
        fs::path executableDir;
        std::vector<fs::path> roots;
    };
    // The place of the executable decides when no option is given: prefix/bin leads to
    // ../share/velomir/assets, and build/src to ../assets with the source assets after it. A named
    // folder stands alone. The lists are compared in order, so swapped roots would fail.
    for (const Case& c : {
             Case{"installed", "", root / "prefix/bin", {root / "prefix/share/velomir/assets"}},
             Case{"build tree", "", root / "build/src", {root / "build/assets", source}},
             Case{"named", (root / "named").string(), root / "prefix/bin", {root / "named"}},
             Case{"unknown place", "", fs::path(), {VELOMIR_GENERATED_ASSETS, source}},
         }) {
        std::string error;
        auto roots = App::FindAssetRoots(c.option, c.executableDir, error);
        ASSERT_TRUE(roots) << c.what << ": " << error;
        EXPECT_EQ(*roots, c.roots) << c.what;
    }
    // The folder exists but has no localization folder, so it is refused for its content and not
    // for being absent.
    std::string error;
    EXPECT_FALSE(App::FindAssetRoots((root / "empty").string(), root / "prefix/bin", error));
    EXPECT_NE(error.find("holds no game assets"), std::string::npos) << error;
}

TEST(AssetRoots, TheGameRefusesAnAssetFolderWithoutAssets) {
    TempDir data;
    // A fresh temporary folder serves as both the assets and the data folder; the refusal must
    // come from either way of starting a level.
    for (const char* run : {"--headless --seconds 0.1 --assets ", "simulate --level 0 --assets "}) {
        auto result = Testing::runVelomir(run + data.path().string() + " --data-dir " + data.path().string());
        EXPECT_EQ(result.status, 1) << run;
        EXPECT_NE(result.output.find("holds no game assets"), std::string::npos) << result.output;
    }
}

} // namespace
} // namespace Corvane::Velomir
