#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"

namespace Corvane::Velomir::Testing {
using namespace Platform;

using FramesInFlightTest = RenderFixture;

// Headless nothing waits for a screen: without a bound the CPU would queue frames (and their
// buffers) as fast as it can submit them. The renderer keeps at most two unfinished.
TEST_F(FramesInFlightTest, NoMoreThanTwoFramesAreEverUnfinished) {
    SceneObject& eye = engine.createObject("Main Camera");
    eye.addComponent<Camera>().setMain();
    SceneObject& box = engine.createObject("Box");
    box.transform().setPosition({0, 0, 5});
    box.addComponent<MeshRenderer>(Meshes::sphere(1.0f, 64, 48), Material::create("Velomir/Lit"));
    std::size_t most = 0;
    for (int i = 0; i < 30; ++i) {
        engine.frame();
        most = std::max(most, render->framesInFlight());
    }
    EXPECT_GE(most, 1u);
    EXPECT_LE(most, 2u);
    render->finish();
    EXPECT_EQ(render->framesInFlight(), 0u);
    PixelImage image;
    ASSERT_TRUE(render->readPixels(image));
    EXPECT_GT(countDiffering(image, 0, 0, kWidth, kHeight, image.at(0, 0)), 100) << "the sphere was drawn";
}

} // namespace Corvane::Velomir::Testing
