/*
 * Renders the demo scene and judges it mainly by its pixels. The fixture builds the scene anew for
 * each test, and frame() hands back a picture while moving the engine on, so two pictures in a row
 * can differ by themselves. The tests hold a picture against known colours, or against another one
 * taken after something was hidden or stopped.
 */
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/RenderFixture.h"
#include "platform/subsystems/StandardSubsystems.h"
#include "platform/ui/DemoScene.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace Corvane::Velomir::Testing {
using namespace Platform;

class DemoSceneTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip raised in the base SetUp ends that function alone, so this one has to return by
        // itself before it touches the engine.
        if (IsSkipped())
            return;
        addStandardSubsystems(engine, {.ui = true});
        BuildDemoScene(engine);
    }
};

TEST_F(DemoSceneTest, ShowsTheBoxUnderTheSky) {
    engine.runFrames(5);
    PixelImage img = frame();

    glm::u8vec4 centre = img.at(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 120) << "the red box fills the centre";
    EXPECT_LT(centre.g, 60);
    EXPECT_LT(centre.b, 60);

    // The top right corner looks up into the sky: between the horizon and the top colour.
    glm::u8vec4 sky = img.at(kWidth - 2, kHeight - 2);
    glm::vec3 top = glm::vec3(DemoScene::kSkyTop) * 255.0f,
              horizon = glm::vec3(DemoScene::kSkyHorizon) * 255.0f;
    for (int c = 0; c < 3; ++c) {
        // Either end of the gradient may be the brighter one in a channel, hence min and max; two
        // levels of slack absorb rounding to bytes.
        EXPECT_GE(sky[c] + 2, std::min(top[c], horizon[c])) << "channel " << c;
        EXPECT_LE(sky[c] - 2, std::max(top[c], horizon[c])) << "channel " << c;
    }
    EXPECT_GT(sky.b, sky.r + 20);

    // Not one colour: count the distinct colours of a coarse grid.
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < kHeight; y += 8)
        for (int x = 0; x < kWidth; x += 8) {
            glm::u8vec4 p = img.at(x, y);
            // Four bits a channel merge near shades: (200, 40, 40) becomes 0xC22.
            colours.push_back((p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4));
        }
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GT(colours.size(), 20u);
}

TEST_F(DemoSceneTest, TitleAndGaugeAreDrawn) {
    PixelImage with = frame();
    SceneObject* title = engine.find("DemoCanvas/Title");
    SceneObject* gauge = engine.find("DemoCanvas/Gauge");
    ASSERT_TRUE(title && gauge);
    EXPECT_EQ(title->getComponent<Text>()->text(), "Velomir 飞行");
    EXPECT_EQ(title->getComponent<Text>()->missingGlyphs(), 0);
    auto box = [](SceneObject* o) {
        auto c = o->getComponent<RectTransform>()->worldCorners();
        // The upper corner is rounded up past the edge because the loops below stop before it.
        return glm::ivec4(int(c[0].x), int(c[0].y), int(c[2].x) + 1, int(c[2].y) + 1);
    };
    glm::ivec4 t = box(title), g = box(gauge);
    title->setActive(false);
    gauge->setActive(false);
    PixelImage without = frame();
    auto changed = [&](glm::ivec4 r) {
        int n = 0;
        for (int y = r.y; y < r.w; ++y)
            for (int x = r.x; x < r.z; ++x)
                n += with.at(x, y) != without.at(x, y) ? 1 : 0;
        return n;
    };
    EXPECT_GT(changed(t), 100) << "the title's glyphs";
    // Filled from the bottom, clockwise, by half: the left half of the disc.
    int midX = (g.x + g.z) / 2;
    // Two columns at the middle are left out, as the edge may fall on them: for x 100..180 the
    // halves are 100..138 and 141..179.
    int left = changed({g.x, g.y, midX - 1, g.w}), right = changed({midX + 1, g.y, g.z, g.w});
    // Half a disc fills about 0.39 of its square, so a quarter leaves room.
    EXPECT_GT(left, (g.z - g.x) * (g.w - g.y) / 4) << "the gauge's left half";
    EXPECT_EQ(right, 0) << "and nothing of its right half";
}

TEST_F(DemoSceneTest, ParticlesAnimateOnGameTime) {
    engine.runFrames(30);
    PixelImage a = frame();
    PixelImage b = frame();
    EXPECT_NE(a.rgba, b.rgba) << "the sparks move from frame to frame";
    engine.time().timeScale = 0.0f;
    engine.frame();
    PixelImage c = frame();
    PixelImage d = frame();
    EXPECT_EQ(c.rgba, d.rgba) << "and stand still while the game is paused";
}

} // namespace Corvane::Velomir::Testing
