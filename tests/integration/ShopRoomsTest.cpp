/*
 * Boots a whole game session drawn offscreen, enters the shop through the loading controller, and
 * projects objects to screen points to check which controls the player can see. One test makes
 * three shop visits in a row, leaving the camera turned to the shelf on the first two, so each
 * later visit starts from the state the one before left behind. The other taps Confirm and follows
 * the game manager's state until a level is being played. Both need the fixture's boot, then a
 * shop visit, before a control is looked up.
 */
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "flow/LoadingController.h"
#include "platform/render/Camera.h"
#include "services/AnalyticsManager.h"
#include "shop/H_UIClick.h"
#include "support/EngineTest.h"
#include "support/Taps.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;

void keepPicture(App::GameSession& game, const std::string& name) {
    if (const char* folder = std::getenv("VELOMIR_TEST_PICTURES"))
        game.SaveScreenshot(std::string(folder) + "/" + name + ".png");
}

class ShopRooms : public ::testing::Test {
protected:
    void SetUp() override {
        App::SessionOptions options;
        options.presentation = App::Presentation::Offscreen;
        options.dataDir = data.path().string();
        game = std::make_unique<App::GameSession>(options);
        game->Boot();
        // The video service caches its first videos, so the crystal video is on offer.
        game->engine().runFor(2.0);
    }

    // Goes to the shop as the game does after a level and waits until it is there.
    void enterShop() {
        GameManager& gm = *GameManager::instance;
        gm.loadingController->LoadShopScene([] {});
        // Loading takes several frames, so the state is polled for at most 120 of them. A failed
        // ASSERT below leaves this helper only; the calling test carries on.
        for (int i = 0; i < 120 && gm.state != GameManager::GameState::InShop; ++i)
            game->Frame();
        ASSERT_EQ(gm.state, GameManager::GameState::InShop);
        game->engine().runFor(1.0);
    }

    // Only for controls that are present: EXPECT_NE records a failure but does not return.
    SceneObject& control(const char* name) {
        SceneObject* object = game->engine().find(std::string("ShopRoom/WorldButtons/") + name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }

    // The object shows inside the frame of the main camera.
    bool inView(const SceneObject& object) {
        Camera& camera = *Camera::main(game->engine());
        glm::vec2 p = Testing::ScreenPointOf(game->engine(), object);
        return p.x > 0.0f && p.y > 0.0f && p.x < static_cast<float>(camera.pixelWidth()) &&
               p.y < static_cast<float>(camera.pixelHeight());
    }

    // Declared before the session, so it is destroyed after it and the data folder outlives the
    // game that uses it.
    Testing::TempDir data;
    std::unique_ptr<App::GameSession> game;
};

TEST_F(ShopRooms, DayAndNightRoomsShowTheirControlsAndTheShelfTurn) {
    // The book opens on level 0, so its previous-page control is away.
    const char* roomControls[] = {"NextPage", "Confirm", "ToShelf", "Settings", "Tutorial", "Home"};
    // The order matters: successive visits alternate the two scenes, which is why the third visit
    // after the loop expects "Shop" again.
    for (const char* scene : {"Shop", "Shop_rian"}) {
        enterShop();
        EXPECT_EQ(game->engine().activeSceneName(), scene);
        for (const char* name : roomControls)
            EXPECT_TRUE(inView(control(name))) << scene << " " << name;
        // BackToRoom can be found but lies outside the frame, while LastPage cannot be found at
        // all, hence the two kinds of check.
        EXPECT_FALSE(inView(control("BackToRoom"))) << scene;
        EXPECT_EQ(game->engine().find("ShopRoom/WorldButtons/LastPage"), nullptr) << scene;
        keepPicture(*game, std::string(scene) + "-room");

        Testing::Tap(game->engine(), control("ToShelf"));
        game->engine().runFor(1.2);
        EXPECT_TRUE(GameManager::instance->cameraTowardShelf);
        EXPECT_TRUE(inView(control("BackToRoom"))) << scene;
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(inView(*game->engine().find("ShopRoom/PlaneShelf/PlaneStand" + std::to_string(i))))
                << scene << " stand " << i;
        keepPicture(*game, std::string(scene) + "-shelf");
        // Left facing the shelf, the next visit still opens on the room.
    }
    enterShop();
    EXPECT_EQ(game->engine().activeSceneName(), "Shop");
    EXPECT_FALSE(GameManager::instance->cameraTowardShelf);
    EXPECT_TRUE(inView(control("Confirm")));
}

TEST_F(ShopRooms, TheConfirmControlStartsTheCurrentLevelThroughARealTap) {
    enterShop();
    GameManager& gm = *GameManager::instance;
    SceneObject& confirm = control("Confirm");
    Testing::Tap(game->engine(), confirm);
    EXPECT_EQ(gm.state, GameManager::GameState::InTransition);
    EXPECT_FALSE(confirm.getComponent<H_UIClick>()->canChoose) << "a second tap must not start it again";
    for (int i = 0; i < 300 && gm.state != GameManager::GameState::Playing; ++i)
        game->Frame();
    EXPECT_EQ(gm.state, GameManager::GameState::Playing);
    EXPECT_EQ(game->engine().activeSceneName(), "H_Test4");
}

} // namespace
} // namespace Corvane::Velomir
