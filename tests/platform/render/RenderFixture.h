#pragma once
// A headless engine with the real renderer on SDL's offscreen driver. Tests skip only when no GL
// context can be made at all.
#include <gtest/gtest.h>

#include "platform/render/RenderSystem.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Testing {

class RenderFixture : public EngineTest {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    Platform::RenderSystem* render = nullptr;

    void SetUp() override {
        Platform::RenderOptions options;
        options.headless = true;
        options.window.width = kWidth;
        options.window.height = kHeight;
        render = addSubsystems({.render = options}).render;
        if (!render->hasGpu())
            GTEST_SKIP() << "no OpenGL ES 3.0 context on this machine";
    }

    // Runs one frame of the engine and reads it back.
    Platform::PixelImage frame() {
        engine.frame();
        Platform::PixelImage image;
        EXPECT_TRUE(render->readPixels(image));
        return image;
    }
};

// Pixels in a rectangle (bottom-left origin) that differ from `background` by more than `tolerance`
// in some channel.
inline int countDiffering(const Platform::PixelImage& image, int x0, int y0, int x1, int y1,
                          glm::u8vec4 background, int tolerance = 40) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
            glm::u8vec4 p = image.at(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - int(background[c])) > tolerance) {
                    ++n;
                    break;
                }
        }
    return n;
}

} // namespace Corvane::Velomir::Testing
