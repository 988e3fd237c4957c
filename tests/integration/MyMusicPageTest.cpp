// The shop's "My music" page: the music in the player's folder is imported behind it as the shop
// opens, shows up as a row, and a tap on the row flies the song through the game to its result.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "flow/LoadingController.h"
#include "music/SongAnalysis.h"
#include "platform/core/SceneObject.h"
#include "platform/core/WallClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "scoring/ScoreSystem.h"
#include "shop/H_Book.h"
#include "shop/H_MyMusic.h"
#include "support/EngineTest.h"
#include "support/Taps.h"
#include "support/WaitFor.h"

namespace Corvane::Velomir {
namespace {

namespace fs = std::filesystem;
using Testing::TempDir;

const fs::path kMusic = (fs::path(VELOMIR_TEST_DATA) / ".." / ".." / "music" / "data").lexically_normal();

void TapUi(App::GameSession& game, const Platform::Component& control) {
    game.engine().subsystem<Platform::UiSystem>()->layout();
    auto corners = control.object().getComponent<Platform::RectTransform>()->worldCorners();
    Testing::TapAt(game.engine(), glm::vec2((corners[0] + corners[2]) * 0.5f));
}

TEST(MyMusicPageTest, TheFoldersMusicIsImportedAndFlownFromThePage) {
    if (!Music::AnalysisAvailable())
        GTEST_SKIP() << "built without the analysis library";
    TempDir data, music;
    fs::copy_file(kMusic / "machine_wars.ogg", music / "machine wars.ogg");
    App::SessionOptions options;
    options.presentation = App::Presentation::None;
    options.dataDir = data.path().string();
    options.musicDir = music.path();
    options.autoplay = true;
    App::GameSession game(options);
    game.Boot();
    GameManager& gm = *GameManager::instance;
    gm.loadingController->LoadShopScene([] {});
    H_MyMusic* page = nullptr;
    // The import runs on its own thread: frames go on while it does, each timed.
    double longestFrame = 0.0;
    ASSERT_TRUE(Testing::waitFor([&] {
        const double start = Platform::WallClock::current().seconds();
        game.Frame();
        longestFrame = std::max(longestFrame, Platform::WallClock::current().seconds() - start);
        auto pages = game.engine().findObjectsOfType<H_MyMusic>(true);
        page = pages.empty() ? nullptr : pages.front();
        return page && !page->Songs().empty() && !page->Importing();
    }));
    std::printf("longest frame while importing: %.1f ms\n", longestFrame * 1000.0);
    ASSERT_EQ(page->Songs().size(), 1u);
    EXPECT_EQ(page->Songs()[0].title, "machine wars");

    Platform::SceneObject* opener = game.engine().find("MyMusicCanvas/MyMusicButton");
    ASSERT_TRUE(opener);
    TapUi(game, *opener->getComponent<Platform::Button>());
    game.Frame();
    ASSERT_TRUE(page->panel->activeSelf());
    Platform::SceneObject* row = page->panel->find("MainPanel/Song0");
    ASSERT_TRUE(row && row->activeInHierarchy());
    TapUi(game, *row->getComponent<Platform::Button>());
    ASSERT_TRUE(Testing::waitFor([&] {
        game.Frame();
        return gm.state == GameManager::GameState::Playing;
    }));
    App::LevelOutcome outcome = game.RunLevel(120.0);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.grade, "SSS");
    EXPECT_EQ(outcome.crystals, 0);
    EXPECT_EQ(gm.m_currentLevel.sceneIndex, GameManager::kCustomLevel);

    // Back in the shop the level book opens on the level last chosen in it, not past its last page.
    gm.BackToShop();
    ASSERT_TRUE(Testing::waitFor([&] {
        game.Frame();
        return gm.state == GameManager::GameState::InShop &&
               !game.engine().findObjectsOfType<H_Book>().empty();
    }));
    game.Frame();
    EXPECT_EQ(game.engine().findObjectsOfType<H_Book>().front()->choosenPage, 0);
}

} // namespace
} // namespace Corvane::Velomir
