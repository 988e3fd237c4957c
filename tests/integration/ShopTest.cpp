// The shop as a player meets it: the level book, the aeroplane shelf and the crystal display, in
// the real shop scene, tapped through the camera like a player taps.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "flow/LoadingController.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/PreferenceStore.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/Localization.h"
#include "platform/services/RewardVideoService.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "services/AdManager.h"
#include "shop/H_Book.h"
#include "shop/H_ChangeFlight.h"
#include "shop/H_Coins.h"
#include "shop/H_FlightButton.h"
#include "shop/H_MusicChoice.h"
#include "shop/H_ShopGameSetting.h"
#include "shop/PromptWindow.h"
#include "support/EngineTest.h"
#include "support/Taps.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;

// Writes a screenshot when VELOMIR_TEST_PICTURES names a folder and does nothing otherwise, so the
// tests can call it at will and no check depends on it. The name becomes the file name:
// "shop-book-locked" is written as shop-book-locked.png, and tests that share a name would share a
// file.
void keepPicture(App::GameSession& game, const std::string& name) {
    if (const char* folder = std::getenv("VELOMIR_TEST_PICTURES"))
        game.SaveScreenshot(std::string(folder) + "/" + name + ".png");
}

// Boots a whole offscreen game for each test but stays outside the shop, so a test can first set
// balance, purchases and current level through gm. enterShop then loads the scene, and what the
// shop restores or opens on comes from that prepared state.
class Shop : public ::testing::Test {
protected:
    void SetUp() override {
        App::SessionOptions options;
        options.presentation = App::Presentation::Offscreen;
        // A directory per fixture object keeps the preferences saved in one test away from the
        // next.
        options.dataDir = data.path().string();
        // Read once here, so a derived fixture has to set ads in its constructor, which runs
        // before SetUp.
        options.ads = ads;
        game = std::make_unique<App::GameSession>(options);
        game->Boot();
        // The video service caches its first videos.
        game->engine().runFor(2.0);
        gm = GameManager::instance;
    }

    // Runs frames until the shop state is reached, at most 120 of them, then looks up the parts
    // the tests use. Anything that touches book, coins or setting must come after this call.
    void enterShop() {
        gm->loadingController->LoadShopScene([] {});
        for (int i = 0; i < 120 && gm->state != GameManager::GameState::InShop; ++i)
            game->Frame();
        ASSERT_EQ(gm->state, GameManager::GameState::InShop);
        // This half second counts towards the timings in the tests. It has to stay below the 1 s
        // after which the unlock effect opens a lock, since two tests expect the lock still shown
        // on return.
        game->engine().runFor(0.5);
        book = game->engine().find("ShopRoom/Desk/LevelBookPlace/Book")->getComponent<H_Book>();
        coins = game->engine().find("ShopRoom/CrystalCounter")->getComponent<H_Coins>();
        setting = game->engine().find("ShopRoom")->getComponent<H_ShopGameSetting>();
    }

    // For objects that must be there: a missing path is reported by name. Where absence is the
    // expected result, a test asks the engine directly and compares with null.
    SceneObject& find(const std::string& path) {
        SceneObject* o = game->engine().find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // The index appears twice in the path: plane(2) is ShopRoom/PlaneShelf/PlaneStand2/Flight2.
    H_FlightButton& plane(int i) {
        return *find("ShopRoom/PlaneShelf/PlaneStand" + std::to_string(i) + "/Flight" + std::to_string(i))
                    .getComponent<H_FlightButton>();
    }
    // Reads the fill of a price tag as a share from 0 to 1. It serves both the lock in the book
    // and the marks of the aeroplanes.
    float slider(SceneObject& tag) { return tag.getComponentInChildren<Slider>(true)->value(); }
    void tap(SceneObject& o) { Testing::Tap(game->engine(), o); }
    // Needs enterShop first, because the control belongs to the shop scene. The 1.2 s let the
    // camera finish turning before a plane is tapped.
    void toShelf() {
        tap(find("ShopRoom/WorldButtons/ToShelf"));
        game->engine().runFor(1.2);
        ASSERT_TRUE(gm->cameraTowardShelf);
    }
    // The resource events of the run with this usage, e.g. "LevelUnlock".
    int events(const std::string& itemType) {
        // An event without an itemType falls back to the empty string and so is not counted. The
        // total covers the run since boot, purchases made directly through gm included if they
        // post events.
        int n = 0;
        for (const auto& e : game->engine().subsystem<AnalyticsClient>()->acceptedEvents())
            n += e.value("itemType", "") == itemType;
        return n;
    }
    bool lockShown() { return book->pageLock->activeSelf(); }

    // How the run's video service behaves (--ads).
    std::string ads = "fill";
    // Declared before game on purpose: members are destroyed in reverse order, so the session ends
    // while its data directory still exists.
    Testing::TempDir data;
    std::unique_ptr<App::GameSession> game;
    // These pointers own nothing. gm is set in SetUp, while the three below stay null until
    // enterShop has found their objects.
    GameManager* gm = nullptr;
    H_Book* book = nullptr;
    H_Coins* coins = nullptr;
    H_ShopGameSetting* setting = nullptr;
};

TEST_F(Shop, AfterAResultUnlockedALevelTheBookOpensOnItAndTheLockGoesASecondLater) {
    // As the result of level 2 leaves it: level 3 bought with the delayed effect.
    gm->BuyLevel(1, false);
    gm->BuyLevel(2, false);
    // The second argument asks for the delayed effect. It leaves level 3 owned in the save but
    // marked so that the book first shows it locked.
    gm->BuyLevel(3, true);
    ASSERT_EQ(H_LevelManager::currentLevelIndex, 3);
    enterShop();
    EXPECT_EQ(book->choosenPage, 3);
    EXPECT_TRUE(lockShown()) << "the unlock shows first";
    // With the half second from enterShop this makes about 1.2 s, just past the 1 s mark, so the
    // lock has gone while its effect is still visible.
    game->engine().runFor(0.7);
    EXPECT_FALSE(lockShown()) << "and opens 1 s after the book started";
    EXPECT_TRUE(book->LockEffect->object().activeSelf());
    EXPECT_EQ(H_LevelManager::needShowUnlockIndex, -1) << "the marker is used once";
    keepPicture(*game, "shop-book-unlocked");
    // About 3.4 s after entering, long enough for the effect object to have switched itself off
    // again.
    game->engine().runFor(2.2);
    EXPECT_FALSE(book->LockEffect->object().activeSelf());
}

// In the second before the unlock effect, the lock still shows on a level the save already owns.
TEST_F(Shop, InTheUnlockEffectsSecondATapBuysNothingAndAPageTurnedToKeepsItsLock) {
    gm->BuyLevel(1, false);
    gm->BuyLevel(2, false);
    gm->BuyLevel(3, true);
    // Set after the purchases, so their prices do not matter, and saved, so that the live balance
    // and the stored one both start at 2000.
    gm->totalScore = 2000;
    gm->SaveGame();
    enterShop();
    ASSERT_EQ(book->choosenPage, 3);
    ASSERT_TRUE(lockShown()) << "the effect has not played yet";
    // Tapped about 0.5 s in, while the lock is still drawn over an owned level. Running longer
    // before this tap would miss the case under test.
    tap(*book->pageLock->find("suo"));
    game->Frame();
    EXPECT_EQ(gm->totalScore, 2000) << "an owned level is not paid for again";
    EXPECT_EQ(events("LevelUnlock"), 0);
    gm->SaveGame(); // whatever saves next keeps the balance
    EXPECT_EQ(game->engine().preferences().getInt("coins"), 2000);

    // Level 4 is neither owned nor paid for: turned to before the effect, it stays locked.
    tap(find("ShopRoom/WorldButtons/NextPage"));
    EXPECT_EQ(book->choosenPage, 4);
    // Covers the page turn and also the moment the effect falls due, so the checks below would
    // catch an effect that opened the lock of whichever page is showing.
    game->engine().runFor(1.5);
    ASSERT_FALSE(book->IsChangingPage());
    EXPECT_TRUE(lockShown());
    EXPECT_FALSE(H_LevelManager::instance->IsUnlocked(4));
    tap(find("ShopRoom/WorldButtons/Confirm"));
    EXPECT_FALSE(book->isChangingScene) << "Fly! does not start a locked level";
    EXPECT_EQ(gm->state, GameManager::GameState::InShop);
    EXPECT_EQ(gm->totalScore, 2000);

    // Back on level 3 the effect has opened its lock.
    tap(find("ShopRoom/WorldButtons/LastPage"));
    game->engine().runFor(1.5);
    EXPECT_EQ(book->choosenPage, 3);
    EXPECT_FALSE(lockShown());
    EXPECT_TRUE(H_LevelManager::instance->IsUnlocked(3));
}

TEST_F(Shop, TheLockShowsTheShareOfThePriceAndAShortBalanceShakesTheCamera) {
    gm->totalScore = 300;
    // Has to be set before enterShop, because the book opens on the current level.
    H_LevelManager::currentLevelIndex = 1; // level 1 costs 400 and is not owned
    enterShop();
    ASSERT_TRUE(lockShown());
    SceneObject& lock = *book->pageLock;
    // 300 crystals of a price of 400 fill the slider to 0.75.
    EXPECT_FLOAT_EQ(slider(lock), 0.75f);
    EXPECT_EQ(book->moneyNeed->text(), "/400");
    // The display, the tags and the lock agree after any refresh (no whole-number division).
    coins->Refresh(true);
    EXPECT_FLOAT_EQ(slider(lock), 0.75f);
    EXPECT_EQ(lock.findDeep("money")->getComponent<Text>()->text(), "300");
    keepPicture(*game, "shop-book-locked");

    Camera& camera = *Camera::main(game->engine());
    // A copy taken before the tap. The later check compares for exact equality, so the shake must
    // put the stored position back and not merely settle near it.
    glm::vec3 before = camera.transform().position();
    tap(*lock.find("suo"));
    game->Frame();
    EXPECT_NE(camera.transform().position(), before) << "the camera shakes";
    game->engine().runFor(0.2);
    EXPECT_EQ(camera.transform().position(), before) << "and comes back where it was";
    EXPECT_EQ(gm->totalScore, 300) << "nothing is spent";
    EXPECT_EQ(events("LevelUnlock"), 0);
}

TEST_F(Shop, BuyingALevelCountsTheDisplayDownSavesOnceAndPostsOneEvent) {
    gm->totalScore = 1000;
    H_LevelManager::currentLevelIndex = 1;
    enterShop();
    tap(*book->pageLock->find("suo"));
    // 1000 less the price of 400. The balance changes at once, while the display follows over
    // time, which is why the two are checked separately.
    EXPECT_EQ(gm->totalScore, 600);
    EXPECT_FALSE(lockShown());
    EXPECT_TRUE(H_LevelManager::instance->levels[1].isUnlocked);
    // Half of the 0.6 s count, so the number shown must lie strictly between 1000 and 600. The
    // next 0.5 s bring the total to 0.8 s, past its end.
    game->engine().runFor(0.3);
    int shown = coins->m_currentCount;
    EXPECT_LT(shown, 1000);
    EXPECT_GT(shown, 600) << "the display counts down over 0.6 s";
    game->engine().runFor(0.5);
    EXPECT_EQ(coins->coins->text(), "600");
    EXPECT_EQ(events("LevelUnlock"), 1);
    // The purchase is in the store, balance and level together.
    PreferenceStore& prefs = game->engine().preferences();
    EXPECT_EQ(prefs.getInt("coins"), 600);
    EXPECT_EQ(prefs.getInt("scene1"), 1);
}

TEST_F(Shop, PageTurnsStopAtTheEndsAndATurnDuringATurnIsIgnored) {
    // Page 8 leaves exactly one turn before the last page, 9.
    H_LevelManager::currentLevelIndex = 8;
    enterShop();
    EXPECT_EQ(book->choosenPage, 8);
    tap(find("ShopRoom/WorldButtons/NextPage"));
    EXPECT_EQ(book->choosenPage, 9);
    // Straight after the tap the animator may still be in Idle, so either state is accepted. One
    // frame later the turn must have begun.
    EXPECT_TRUE(book->IsChangingPage() || book->m_animator->currentStateIs(0, "Idle"));
    game->Frame();
    EXPECT_TRUE(book->IsChangingPage());
    // LastPage means the previous page, not the final one. Called in mid-turn, it would give 8 if
    // it were not ignored.
    book->LastPage();
    EXPECT_EQ(book->choosenPage, 9) << "a turn request during a turn is ignored";
    game->engine().runFor(1.0);
    EXPECT_FALSE(book->IsChangingPage());
    // The last page: no requirement text and no next control.
    EXPECT_EQ(book->m_ratingText->text(), "");
    EXPECT_EQ(game->engine().find("ShopRoom/WorldButtons/NextPage"), nullptr);
    // Called once the turn is over, so it is the end of the book that stops it. The LastPage that
    // follows works at once, which shows that the refused call started no turn.
    book->NextPage();
    EXPECT_EQ(book->choosenPage, 9);
    book->LastPage();
    game->engine().runFor(1.0);
    EXPECT_EQ(book->choosenPage, 8);
    EXPECT_NE(book->m_ratingText->text(), "") << "the requirement is back on page 8";
}

TEST_F(Shop, AnOwnedAeroplaneTappedOnTheShelfIsChosenSavedAndTheCameraTurnsBack) {
    // Bought before the shop loads, so the unlocked state seen below comes from the restore at
    // shop start and not from a tap.
    gm->BuyFlight(2);
    enterShop();
    toShelf();
    H_FlightButton& seaplane = plane(2);
    EXPECT_TRUE(seaplane.isUnlocked) << "owned aeroplanes are restored at shop start";
    tap(seaplane.object());
    EXPECT_TRUE(seaplane.isChoosen);
    EXPECT_FALSE(plane(0).isChoosen);
    EXPECT_EQ(setting->choosenFlight, 2);
    EXPECT_EQ(game->engine().preferences().getInt("flightSelect"), 2);
    // 0.9 s falls just inside the one-second wait. The further 1.3 s make 2.2 s in all, leaving
    // about 1.2 s for the turn back.
    game->engine().runFor(0.9);
    EXPECT_TRUE(gm->cameraTowardShelf) << "the camera waits a second";
    game->engine().runFor(1.3);
    EXPECT_FALSE(gm->cameraTowardShelf);
}

TEST_F(Shop, ThePlaneVideoFillsTheTagOnceADayAndThenThePlaneCanBeBought) {
    // Exactly 100 short of the price of 1000, the amount one video pays, so the tag goes from 0.9
    // to 1.0 and the purchase ends at zero.
    gm->totalScore = 900;
    enterShop();
    toShelf();
    H_FlightButton& biplane = plane(1);
    ASSERT_EQ(biplane.price, 1000);
    EXPECT_FLOAT_EQ(slider(*biplane.mark), 0.9f);
    // The offer depends on a loaded video, which the 2 s run in SetUp allows for.
    ASSERT_TRUE(AdManager::Instance().RewardedLoaded());
    tap(biplane.object());
    PromptWindow& prompt = *dynamic_cast<PromptWindow*>(gm->promptWindow());
    game->engine().runFor(0.5);
    ASSERT_TRUE(prompt.isOpen());
    // The text has two parts, the price explanation and the video offer. The second is left out
    // when no plane video remains for the day.
    EXPECT_EQ(prompt.prompt(),
              Localization::translate("MountAdPrompt") + Localization::translate("NormalAdPrompt"));
    prompt.Confirm();
    // The video plays, pays 100 and the reward message follows its close.
    for (int i = 0; i < 60 * 20 && gm->totalScore < 1000; ++i)
        game->Frame();
    EXPECT_EQ(gm->totalScore, 1000);
    EXPECT_EQ(events("MountAdReward"), 1);
    game->engine().runFor(1.0);
    EXPECT_FLOAT_EQ(slider(*biplane.mark), 1.0f);
    EXPECT_FALSE(gm->HasMountAdTimes()) << "one plane video a day";
    game->engine().runFor(0.5);
    ASSERT_TRUE(prompt.isOpen()) << "the reward message";
    EXPECT_EQ(prompt.prompt(), Localization::format("getRewardPrompt", {"100"}));
    // Closes the reward message, so that the next tap is meant for the plane and not for an open
    // window.
    prompt.Confirm();
    game->engine().runFor(0.5);

    // A balance equal to the price is enough: 1000 less 1000 leaves 0.
    tap(biplane.object());
    EXPECT_TRUE(biplane.isUnlocked);
    EXPECT_TRUE(biplane.isChoosen);
    EXPECT_EQ(gm->totalScore, 0);
    EXPECT_EQ(events("MountUnlock"), 1);
    EXPECT_EQ(game->engine().preferences().getInt("flight1"), 1);
    EXPECT_TRUE(biplane.m_unlockEffect->activeSelf());
    keepPicture(*game, "shop-shelf-bought");
}

class ShopWithEarlyClosingVideos : public Shop {
protected:
    // Set in the constructor because SetUp copies ads into the session options; a later change
    // would not reach the service.
    ShopWithEarlyClosingVideos() { ads = "close-early"; }
};

TEST_F(ShopWithEarlyClosingVideos, APlaneVideoClosedBeforeItsRewardPaysAndSaysNothing) {
    gm->totalScore = 900;
    enterShop();
    toShelf();
    ASSERT_TRUE(AdManager::Instance().RewardedLoaded());
    tap(plane(1).object());
    PromptWindow& prompt = *dynamic_cast<PromptWindow*>(gm->promptWindow());
    game->engine().runFor(0.5);
    ASSERT_TRUE(prompt.isOpen());
    prompt.Confirm();
    auto* service = game->engine().subsystem<RewardVideoService>();
    // Waits up to 300 frames for the video to start, then up to 1800 for it to end. The assertion
    // between the loops keeps a video that never started from passing as one that closed.
    for (int i = 0; i < 60 * 5 && !service->showing(); ++i)
        game->Frame();
    ASSERT_TRUE(service->showing());
    for (int i = 0; i < 60 * 30 && service->showing(); ++i)
        game->Frame();
    ASSERT_FALSE(service->showing());
    // Gives a late reward or message time to arrive before the checks that nothing came.
    game->engine().runFor(2.0);
    EXPECT_EQ(gm->totalScore, 900);
    EXPECT_EQ(events("MountAdReward"), 0);
    EXPECT_FALSE(prompt.isOpen()) << "no reward message";
    EXPECT_TRUE(gm->HasMountAdTimes()) << "a video that paid nothing uses up nothing";
    EXPECT_FALSE(plane(1).isUnlocked);
}

TEST_F(Shop, TooFewCrystalsWithNoVideoLeftOnlyExplainsThePrice) {
    gm->UpdateMountAdTimes(false); // today's plane video is used up
    enterShop();
    toShelf();
    tap(plane(3).object());
    game->engine().runFor(0.5);
    PromptWindow& prompt = *dynamic_cast<PromptWindow*>(gm->promptWindow());
    ASSERT_TRUE(prompt.isOpen());
    EXPECT_EQ(prompt.prompt(), Localization::translate("MountAdPrompt")) << "no offer in the text";
    prompt.Confirm();
    game->engine().runFor(1.0);
    EXPECT_FALSE(game->engine().subsystem<RewardVideoService>()->currentVideo())
        << "confirming only closes the window";
}

class ChosenPlane : public Shop, public ::testing::WithParamInterface<int> {};

TEST_P(ChosenPlane, IsTheOneFlown) {
    const int chosen = GetParam();
    gm->BuyFlight(chosen);
    // Ownership and choice are both stored before the shop opens, so the test follows the saved
    // choice through the shop and into the flight without touching the shelf.
    gm->SaveSelectFlight(chosen);
    enterShop();
    tap(find("ShopRoom/WorldButtons/Confirm"));
    for (int i = 0; i < 300 && gm->state != GameManager::GameState::Playing; ++i)
        game->Frame();
    ASSERT_EQ(gm->state, GameManager::GameState::Playing);
    game->engine().runFor(20.0);
    const auto& models = find("Flight").getComponent<H_ChangeFlight>()->flights;
    // Guards the indexing below and ties the four parameter values to the four models.
    ASSERT_EQ(models.size(), 4u);
    // Checks the hidden models as well: with plane 2 chosen, model 2 must be active and 0, 1 and 3
    // inactive.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(models[i]->activeSelf(), i == chosen) << "model " << i;
    keepPicture(*game, "flight-plane" + std::to_string(chosen));
}

INSTANTIATE_TEST_SUITE_P(Shop, ChosenPlane, ::testing::Values(0, 1, 2, 3));

// Uses a bare engine with hand-made objects instead of the shop scene, as the browser needs just
// its songs and a game setting.
class MusicChoice : public Testing::EngineTest {};

TEST_F(MusicChoice, StepsThroughItsSongsSilentlyPastEitherEnd) {
    auto clip = [](const char* name) {
        // Eight zero samples in one channel make a valid but silent clip.
        return AudioClip::fromSamples(name, 1, 44100, std::vector<float>(8));
    };
    auto& setting = engine.createObject("Shop").addComponent<H_ShopGameSetting>();
    auto& one = engine.createObject("One").addComponent<H_MusicChoice>();
    one.songs = {clip("only")};
    one.gameSetting = &setting;
    engine.runFrames(1);
    one.NextPage();
    one.LastPage();
    EXPECT_EQ(one.choosenSong, 0) << "a one-song browser does nothing";

    auto& many = engine.createObject("Many").addComponent<H_MusicChoice>();
    many.songs = {clip("a"), clip("b"), clip("c"), clip("d")};
    many.gameSetting = &setting;
    engine.runFrames(1);
    // From song 0, three steps forward reach 3, the last of the four, and one step back gives 2.
    // The result is read from the shared setting, so it also shows that the browser passes its
    // choice on.
    for (int i = 0; i < 3; ++i)
        many.NextPage();
    many.LastPage();
    EXPECT_EQ(setting.choosenEffect, 2);
}

} // namespace
} // namespace Corvane::Velomir
