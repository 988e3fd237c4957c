/*
 * Runs the shop's reward video from the tap on its control to the paid balance, over a local video
 * service that fills, fails or stays empty as each test asks. bootWithVideos has to come first,
 * since it makes the sound and counter objects that addVideoControl hands to the control. A test
 * then runs a frame before it reads whether the control shows, and acceptOffer taps it and
 * confirms the prompt. The outcome is read from the balance, the watched count and whether the
 * control and the sound object are active.
 */
#include <gtest/gtest.h>

#include "flow/GameManager.h"
#include "flow/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/services/Localization.h"
#include "platform/services/RewardVideoService.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"
#include "shop/H_Coins.h"
#include "shop/PromptWindow.h"
#include "shop/ShopFixture.h"
#include "shop/ShopMusicSwitch.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;

class CrystalVideo : public Testing::ShopTest {
protected:
    // The local video service behaving as asked, then the game booted over it.
    GameManager& bootWithVideos(AdFill fill) {
        RewardVideoOptions options;
        options.fill = fill;
        // The service is added before boot(), so it is already in the engine when the game starts.
        engine.addSubsystem<RewardVideoService>(engine, options);
        GameManager& gm = boot();
        runSeconds(2.0); // both videos load and cache
        buildRoom();
        sound = &engine.createObject("ShopSound");
        sound->addComponent<ShopMusicSwitch>();
        counter = &engine.createObject("CrystalCounter").addComponent<H_Coins>();
        return gm;
    }

    H_UIClick& addVideoControl() {
        // addControl runs this lambda before the room wakes the control, so both pointers are in
        // place by then.
        return addControl(ButtonType::PlayAd, 0.0f, [this](H_UIClick& c) {
            c.m_audio = sound;
            c.coins = counter;
        });
    }

    PromptWindow& prompt(GameManager& gm) { return dynamic_cast<PromptWindow&>(*gm.m_promptWindow); }

    // Taps the control, waits for the offer to open, and accepts it.
    void acceptOffer(GameManager& gm, H_UIClick& control) {
        tap(control);
        ASSERT_TRUE(gm.mPromptWindowShow);
        EXPECT_EQ(prompt(gm).prompt(), Localization::translate("coinAdPrompt"));
        EXPECT_TRUE(prompt(gm).showsCancel());
        // The window must finish opening first: a Confirm during the opening acts but does not
        // close it.
        runSeconds(0.5);
        prompt(gm).Confirm();
    }

    // Both pointers are null until bootWithVideos has run.
    SceneObject* sound = nullptr;
    H_Coins* counter = nullptr;
};

TEST_F(CrystalVideo, ThreeVideosPayFiftyEachAndTheControlThenHides) {
    GameManager& gm = bootWithVideos(AdFill::Fill);
    gm.totalScore = 100;
    H_UIClick& control = addVideoControl();
    // A long, quiet shop track of its own, whatever the generated music holds.
    SoundManager::soundMan->music.push_back(
        AudioClip::fromSamples("kashmir", 1, 8000, std::vector<float>(8000 * 120, 0.01f)));
    // The clip holds 8000 * 120 mono samples at 8000 a second, so 120 seconds: when isPlaying()
    // turns false below, the track has not simply run out.
    SoundManager::PlayMusic2("kashmir");
    AudioSource& music = *SoundManager::soundMan->musicAudio2;
    engine.frame();
    ASSERT_TRUE(control.object().activeSelf()) << "a video is ready and none was watched today";
    for (int video = 1; video <= 3; ++video) {
        acceptOffer(gm, control);
        // The sound object marks the video's span: inactive while it shows, active again once it
        // has closed.
        ASSERT_TRUE(runUntil([&] { return !sound->activeSelf(); }, 2.0)) << "the shop holds its sound";
        EXPECT_FALSE(music.isPlaying());
        const std::optional<VideoView> shown = RewardVideoService::of(engine).currentVideo();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->paidCrystals, 50) << "the video's card shows what the game pays";
        ASSERT_TRUE(runUntil([&] { return sound->activeSelf(); }, 10.0)) << "video " << video;
        EXPECT_TRUE(music.isPlaying()) << "the music goes on after the video";
        // The balance goes 150, 200, 250 over the three rounds.
        EXPECT_EQ(gm.totalScore, 100 + 50 * video);
        EXPECT_EQ(engine.preferences().getInt("coins", 0), gm.totalScore) << "a reward is saved at once";
        EXPECT_EQ(gm.GetCoinRewardTimes(), video);
        // back() is the newest record, so this holds only while nothing else is recorded after the
        // reward.
        const auto& paid = AnalyticsManager::Instance().resourceEvents().back();
        EXPECT_EQ(paid.sourceOrUse, "CoinAdReward");
        EXPECT_EQ(paid.desc, "Coin");
        EXPECT_EQ(paid.amount, 50);
        EXPECT_EQ(paid.balance, gm.totalScore);
        // The reward message follows a second after the video closed.
        runSeconds(0.5);
        EXPECT_FALSE(gm.mPromptWindowShow);
        // The two waits bracket the one-second delay: no message at 0.5 s, an open one at 1.2 s.
        runSeconds(0.7);
        ASSERT_TRUE(gm.mPromptWindowShow);
        EXPECT_EQ(prompt(gm).prompt(), Localization::format("getRewardPrompt", {"50"}));
        runSeconds(0.5);
        // The message must be closed before the next round, because controls behind an open prompt
        // ignore taps.
        prompt(gm).Confirm();
        runSeconds(0.5);
        EXPECT_EQ(control.object().activeSelf(), video < 3) << "after video " << video;
    }
    runSeconds(0.7);
    EXPECT_EQ(counter->m_currentCount, 250) << "the counter shows the new balance";

    // Tomorrow's count starts again; today, a new visit does not offer the control.
    buildRoom();
    H_UIClick& again = addVideoControl();
    engine.frame();
    EXPECT_FALSE(again.object().activeSelf());
}

// With AdFill::Error the control still appears; the failure comes only after the offer is
// accepted.
TEST_F(CrystalVideo, AFailedShowHidesTheControlAndGivesTheSoundBack) {
    GameManager& gm = bootWithVideos(AdFill::Error);
    gm.totalScore = 10;
    H_UIClick& control = addVideoControl();
    engine.frame();
    ASSERT_TRUE(control.object().activeSelf());
    acceptOffer(gm, control);
    ASSERT_TRUE(runUntil([&] { return !control.object().activeSelf(); }, 10.0));
    EXPECT_TRUE(sound->activeSelf());
    EXPECT_EQ(gm.totalScore, 10);
    // A failed show does not use up one of the day's three videos.
    EXPECT_EQ(gm.GetCoinRewardTimes(), 0);
}

TEST_F(CrystalVideo, NoVideoLoadedOffersNothing) {
    bootWithVideos(AdFill::None);
    H_UIClick& control = addVideoControl();
    engine.frame();
    EXPECT_FALSE(control.object().activeSelf());
}

TEST_F(CrystalVideo, AnAdFreeRunOffersNothing) {
    bootWithVideos(AdFill::Fill);
    AdManager::Instance().noAdMode = true;
    H_UIClick& hidden = addVideoControl();
    engine.frame();
    EXPECT_FALSE(hidden.object().activeSelf());
    AdManager::Instance().noAdMode = false;
    // The same videos are ready for both controls, so the flag alone makes the difference.
    H_UIClick& shown = addVideoControl();
    engine.frame();
    EXPECT_TRUE(shown.object().activeSelf());
}

TEST_F(CrystalVideo, ARewardNeverLiftsTheBalancePast9999) {
    GameManager& gm = bootWithVideos(AdFill::Fill);
    gm.totalScore = 9990;
    H_UIClick& control = addVideoControl();
    engine.frame();
    acceptOffer(gm, control);
    // 9990 + 50 would be 10040, so only 9 crystals are added, yet the video still counts as
    // watched.
    ASSERT_TRUE(runUntil([&] { return gm.GetCoinRewardTimes() == 1; }, 10.0));
    EXPECT_EQ(gm.totalScore, 9999);
}

} // namespace
} // namespace Corvane::Velomir
