/*
 * Takes one reward video from loading to closing in a headless engine, checking the drawn pixels
 * as well as the service's state. Each step of the test runs an engine frame and then dispatches
 * the loader's reports, and the listener turns those reports into flags the test can read.
 * Touches, keys and mouse clicks are injected between frames, so their effect is checked only
 * after more frames have run.
 */
#include <gtest/gtest.h>

#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/RewardVideoService.h"
#include "platform/services/VideoOverlay.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

// The flags only go from false to true, so they tell that a report came, not how often.
struct Listener final : RewardVideoLoadListener, RewardAdInteractionListener {
    std::shared_ptr<RewardVideoAd> ad;
    bool cached = false, closed = false, rewarded = false;
    void OnError(int, const std::string&) override {}
    void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> loaded) override { ad = std::move(loaded); }
    void OnRewardVideoCached() override { cached = true; }
    void OnAdShow() override {}
    void OnAdVideoBarClick() override {}
    void OnAdClose() override { closed = true; }
    void OnVideoComplete() override {}
    void OnVideoError() override {}
    void OnRewardVerify(bool, int, const std::string&) override { rewarded = true; }
};

// The cover a window shows, drawn offscreen: it fills the frame, the card and the countdown show,
// above any fade, the close button appears when the countdown ends, and only a tap on it closes the video.
TEST(VideoOverlayTest, TheCoverFillsTheFrameAndClosesOnlyFromItsButton) {
    Engine engine;
    RenderOptions render;
    render.headless = true;
    render.window.width = 960;
    render.window.height = 540;
    RewardVideoOptions options;
    options.overlay = true;
    auto subsystems = addStandardSubsystems(
        engine, {.render = render, .rewardVideo = options, .videoOverlay = true, .input = true});
    auto& renderSystem = *subsystems.render;
    if (!renderSystem.hasGpu())
        GTEST_SKIP() << "no GL context";
    auto& service = *subsystems.rewardVideo;
    auto& input = *subsystems.input;
    input.setScreenSize(renderSystem.targetSize());
    // A camera faded to black: the cover still shows above it.
    auto& camera = engine.createObject("Camera").addComponent<Camera>();
    camera.setMain();
    camera.overlayColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    auto loader = service.createAdNative();
    auto listener = std::make_shared<Listener>();
    AdSlot slot;
    slot.rewardName = "水晶";
    slot.rewardAmount = 1;
    loader->LoadRewardVideoAd(slot, listener);
    auto frame = [&] {
        engine.frame();
        loader->dispatchReports();
    };
    // Stops as soon as the video is cached; the limit of 120 frames makes a load that never ends
    // fail instead of hang.
    for (int i = 0; i < 120 && !listener->cached; ++i)
        frame();
    ASSERT_TRUE(listener->cached);
    listener->ad->SetRewardAdInteractionListener(listener);
    listener->ad->ShowRewardVideoAd();
    for (int i = 0; i < 60; ++i)
        frame();

    glm::ivec2 size = renderSystem.targetSize();
    PixelImage image;
    ASSERT_TRUE(renderSystem.readPixels(image));
    renderSystem.saveScreenshot(std::filesystem::temp_directory_path() / "velomir-video-countdown.png");
    OverlayRect card = VideoOverlay::Card(size);
    glm::u8vec4 cardPixel =
        image.at(static_cast<int>(card.max.x) - 6, static_cast<int>(card.center().y) - 20);
    EXPECT_GT(cardPixel.r, 200) << "the card is light";
    glm::u8vec4 corner = image.at(8, size.y / 2);
    // The u8 channels are promoted to int before they are added, so the sum cannot wrap; below 450
    // means an average under 150.
    EXPECT_LT(corner.r + corner.g + corner.b, 3 * 150) << "the backdrop covers the frame";

    OverlayRect button = VideoOverlay::CloseButton(size);
    for (int i = 0; i < 60; ++i)
        frame();
    // 120 frames after the show the countdown must still be running, or the back key check below
    // would prove nothing.
    ASSERT_FALSE(service.currentVideo()->closeable);
    input.injectKey(Key::Escape, true);
    frame();
    input.injectKey(Key::Escape, false);
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_TRUE(service.showing()) << "the back key does not cut the countdown short";
    // When this loop ends, 305 frames have passed since the show: 60 + 60 + 1 + 3 + 180.
    for (int i = 0; i < 60 * 3; ++i)
        frame();
    ASSERT_TRUE(service.currentVideo() && service.currentVideo()->closeable);
    EXPECT_TRUE(listener->rewarded);
    renderSystem.saveScreenshot(std::filesystem::temp_directory_path() / "velomir-video-overlay.png");

    // A tap elsewhere is swallowed; a tap on the button closes.
    input.injectTouchDown(1, card.center());
    input.injectTouchUp(1, card.center());
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_TRUE(service.showing());
    // The swallowed tap must not leave a finger counted as down.
    EXPECT_EQ(input.touchCount(), 0);
    // The closing press comes from the mouse, where the tap before it was a touch, and is held for
    // one frame before its release.
    input.injectMouseMove(button.center());
    input.injectMouseButton(MouseButton::Left, true);
    frame();
    input.injectMouseButton(MouseButton::Left, false);
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_FALSE(service.showing());
    EXPECT_TRUE(listener->closed);
}

} // namespace
} // namespace Corvane::Velomir::Platform
