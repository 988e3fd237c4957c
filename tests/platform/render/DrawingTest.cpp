// What ends up on screen: culling, sorting, fog, the note and vignette materials, lines, the
// camera overlay, screenshots, and the fallback when there is no GL at all.
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFixture.h"
#include "platform/render/RenderScene.h"
#include "platform/subsystems/StandardSubsystems.h"

#if __has_include("platform/anim/CameraFader.h")
#include "platform/anim/CameraFader.h"
// Defined only when the fader's header exists; the fader test further down is compiled on the same
// condition.
#define HAS_CAMERA_FADER 1
#endif

namespace Corvane::Velomir::Testing {
using namespace Platform;

// Gives the drawing tests a camera at the origin looking along +z over black, plus helpers that
// build a quad, make a material and read the middle pixel.
class DrawingTest : public RenderFixture {
protected:
    // Stays null until SetUp has run, and also when the fixture skips the test.
    Camera* camera = nullptr;

    void SetUp() override {
        RenderFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before going on. The test body is not run after a skip.
        if (IsSkipped())
            return;
        camera = &engine.createObject("Camera").addComponent<Camera>();
        // Black, so any colour that is read back comes from something drawn.
        camera->backgroundColor = {0, 0, 0, 1};
    }

    // Adds a square quad whose front faces the camera at the origin. The renderer takes over the
    // material pointer, so a test that wants to change the material later keeps its own copy or
    // asks the renderer for it.
    MeshRenderer& quad(const char* name, const glm::vec3& position, float size, MaterialPtr material) {
        SceneObject& o = engine.createObject(name);
        o.transform().setPosition(position);
        return o.addComponent<MeshRenderer>(Meshes::quad(size, size), std::move(material));
    }
    // Makes a new material per call, so changing one quad's settings leaves the others alone.
    static MaterialPtr unlit(const glm::vec4& color, const char* shader = "Velomir/Unlit") {
        auto m = Material::create(shader);
        m->setColor(color);
        return m;
    }
    glm::u8vec4 centre(const PixelImage& img) const { return img.at(kWidth / 2, kHeight / 2); }
};

TEST_F(DrawingTest, BackFacesAreCulled) {
    MeshRenderer& front = quad("Front", {0, 0, 5}, 2.0f, unlit({0, 1, 0, 1}));
    EXPECT_EQ(centre(frame()).g, 255);
    // Turned round, the quad shows its back.
    front.transform().setEulerAngles({0, 180, 0});
    // Green is 0 because the culled quad leaves the black background showing.
    EXPECT_EQ(centre(frame()).g, 0);
    front.material()->cull = CullMode::Off;
    EXPECT_EQ(centre(frame()).g, 255);
}

TEST_F(DrawingTest, NearerOpaqueHidesFarther) {
    // The far one is made last, so only the depth test can put the near one in front.
    quad("Near", {0, 0, 4}, 1.0f, unlit({1, 0, 0, 1}));
    // At depth 8 it reaches 2 units to either side, so it shows around the near quad, which covers
    // only the middle.
    quad("Far", {0, 0, 8}, 4.0f, unlit({0, 0, 1, 1}));
    PixelImage img = frame();
    EXPECT_EQ(centre(img), glm::u8vec4(255, 0, 0, 255));
    // 1.5 / 8 = 0.19 lies outside the near quad's edge at 0.5 / 4 = 0.125 but inside the far
    // quad's at 0.25, so the far one must show here.
    glm::vec3 edge = camera->worldToScreenPoint({1.5f, 0, 8});
    EXPECT_EQ(img.at(int(edge.x), int(edge.y)).b, 255);
}

TEST_F(DrawingTest, TransparentObjectsBlendBackToFront) {
    // Made near first: drawing in creation order would put green over red.
    quad("Near", {0, 0, 4}, 2.0f, unlit({1, 0, 0, 0.5f}, "Velomir/Unlit/Transparent"));
    quad("Far", {0, 0, 8}, 4.0f, unlit({0, 1, 0, 0.5f}, "Velomir/Unlit/Transparent"));
    glm::u8vec4 c = centre(frame());
    // green 0.5 over black, then red 0.5 over that
    EXPECT_NEAR(c.r, 128, 3);
    // Green starts at 128 and the red layer halves it to 64, while red adds 128. The wrong order
    // would swap the two values.
    EXPECT_NEAR(c.g, 64, 3);
}

TEST_F(DrawingTest, SortingOrderOverridesDistance) {
    auto& near = quad("Near", {0, 0, 4}, 2.0f, unlit({1, 0, 0, 1}, "Velomir/Unlit/Transparent"));
    auto& far = quad("Far", {0, 0, 8}, 4.0f, unlit({0, 1, 0, 1}, "Velomir/Unlit/Transparent"));
    // Without depth tests the quad drawn last wins outright, as both have an alpha of 1, so the
    // centre pixel reveals the draw order.
    near.material()->depthTest = far.material()->depthTest = false;
    EXPECT_EQ(centre(frame()).r, 255);
    // A higher order is drawn later, which puts the farther quad on top.
    far.sortingOrder = 1;
    EXPECT_EQ(centre(frame()).g, 255);
}

TEST_F(DrawingTest, FogTurnsDistanceIntoItsColour) {
    // A reference into the scene, so the changes below apply to the frames that follow.
    Environment& env = RenderScene::of(engine).environment;
    env.fog.mode = FogMode::Linear;
    env.fog.color = {0, 0, 1, 1};
    env.fog.start = 10.0f;
    env.fog.end = 30.0f;
    MeshRenderer& q = quad("Quad", {0, 0, 5}, 2.0f, unlit({1, 0, 0, 1}));
    EXPECT_EQ(centre(frame()), glm::u8vec4(255, 0, 0, 255)) << "before the fog starts";
    q.transform().setPosition({0, 0, 20});
    glm::u8vec4 half = centre(frame());
    // At 20, halfway between 10 and 30, colour and fog mix equally.
    EXPECT_NEAR(half.r, 128, 6);
    EXPECT_NEAR(half.b, 128, 6);
    q.transform().setPosition({0, 0, 40});
    EXPECT_EQ(centre(frame()), glm::u8vec4(0, 0, 255, 255)) << "past its end";
    env.fog.mode = FogMode::Exponential;
    // Chosen so that exp(-density * 40) = 0.5: at the quad's current distance of 40, half of its
    // colour is left.
    env.fog.density = std::log(2.0f) / 40.0f;
    glm::u8vec4 e = centre(frame());
    EXPECT_NEAR(e.r, 128, 6);
}

TEST_F(DrawingTest, LightShadesByAngleOverAmbient) {
    Environment& env = RenderScene::of(engine).environment;
    env.ambientColor = {0.2f, 0.2f, 0.2f, 1};
    auto lit = unlit({1, 1, 1, 1}, "Velomir/Lit");
    quad("Quad", {0, 0, 5}, 2.0f, lit);
    // 0.2 * 255 = 51.
    EXPECT_NEAR(centre(frame()).r, 51, 2) << "ambient only without a light";
    SceneObject& sun = engine.createObject("Sun");
    sun.addComponent<Light>().intensity = 0.5f;
    // Straight into the face (which looks along -z): full diffuse.
    glm::u8vec4 c = centre(frame());
    // Ambient and diffuse add up: 0.7 * 255 is about 178. Red is compared because the default
    // light colour dims the blue channel.
    EXPECT_NEAR(c.r, int((0.2f + 0.5f * 1.0f) * 255), 3);
    EXPECT_LT(c.b, c.r) << "the sun's default colour is warm";
    sun.transform().setEulerAngles({0, 60, 0});
    // Turned by 60 degrees, the light counts by cos(60) = 0.5, giving 0.45 * 255, about 114.
    EXPECT_NEAR(centre(frame()).r, int((0.2f + 0.5f * 0.5f) * 255), 4);
}

TEST_F(DrawingTest, NoteMaterialAppliesBrightnessSaturationContrast) {
    auto note = Material::create("Velomir/Note");
    note->setMainTexture(Texture::solid({1.0f, 0.5f, 0.0f, 1.0f}));
    quad("Note", {0, 0, 5}, 2.0f, note);
    glm::u8vec4 plain = centre(frame());
    // No setting has been touched yet, so this also checks that the defaults leave the texture
    // unchanged.
    EXPECT_NEAR(plain.r, 255, 1);
    EXPECT_NEAR(plain.g, 128, 1);
    note->setFloat("_Brightness", 0.5f);
    glm::u8vec4 dim = centre(frame());
    EXPECT_NEAR(dim.r, 128, 2);
    EXPECT_NEAR(dim.g, 64, 2);
    // Put back to 1 so that the saturation check sees the full colour; saturation is restored in
    // the same way before contrast.
    note->setFloat("_Brightness", 1.0f);
    note->setFloat("_Saturation", 0.0f);
    glm::u8vec4 grey = centre(frame());
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    // Without saturation the three channels take the weighted brightness: 0.2125 for the full red
    // plus half of 0.7154 for the green is about 0.57, or 145. Blue is 0 and adds nothing.
    EXPECT_NEAR(grey.r, int((0.2125f + 0.5f * 0.7154f) * 255), 2);
    note->setFloat("_Saturation", 1.0f);
    note->setFloat("_Contrast", 0.0f);
    EXPECT_NEAR(centre(frame()).r, 128, 1) << "no contrast leaves mid grey";
}

// A picture painted by code is painted once, when it is first drawn, and shows what was painted.
TEST_F(DrawingTest, PaintedTextureIsPaintedWhenFirstDrawn) {
    // Counts how often the painter runs; it must stay at 0 until a quad uses the texture and at 1
    // from then on.
    int paints = 0;
    auto picture = Texture::painted(8, 8, [&paints](Texture& t) {
        ++paints;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
                t.setPixel(x, y, {0.0f, 1.0f, 0.0f, 1.0f});
    });
    auto note = Material::create("Velomir/Note");
    note->setMainTexture(picture);
    // The material already holds the texture, but no renderer uses it, so this frame must not run
    // the painter.
    frame();
    EXPECT_EQ(paints, 0) << "nothing draws it yet";
    quad("Painted", {0, 0, 5}, 2.0f, note);
    glm::u8vec4 c = centre(frame());
    EXPECT_EQ(paints, 1);
    EXPECT_NEAR(c.g, 255, 1);
    EXPECT_NEAR(c.r, 0, 1);
    frame();
    // The painted values can still be read back after drawing, and doing so does not paint again.
    EXPECT_EQ(picture->pixel(3, 3).g, 1.0f);
    EXPECT_EQ(paints, 1);
}

TEST_F(DrawingTest, VignetteGlowsAtTheEdgesByMaskIntensity) {
    camera->backgroundColor = {0.1f, 0.1f, 0.1f, 1};
    SceneObject& edge = engine.createObject("EdgeEffect");
    auto glow = Material::create("Velomir/Vignette");
    glow->setColor({1, 0, 0, 1});
    // Needs no position: this mesh covers the screen whatever the camera does.
    edge.addComponent<MeshRenderer>(Meshes::screenQuad(), glow);
    PixelImage off = frame();
    // 0.1 * 255 rounds to 26, the bare background.
    EXPECT_EQ(off.at(1, kHeight / 2).r, 26) << "intensity 0 shows nothing";
    glow->setFloat("_MaskIntensity", 2.0f);
    PixelImage on = frame();
    EXPECT_GT(on.at(1, kHeight / 2).r, 200) << "the left edge";
    // Rows count from the bottom, so the last one is the top edge.
    EXPECT_GT(on.at(kWidth / 2, kHeight - 1).r, 200) << "the top edge";
    EXPECT_EQ(centre(on).r, 26) << "the centre stays clear";
    // Inside the rim the glow fades, and a lower intensity fades it further.
    int strong = on.at(20, kHeight / 2).r;
    glow->setFloat("_MaskIntensity", 1.0f);
    int weaker = frame().at(20, kHeight / 2).r;
    EXPECT_LT(weaker, strong);
    // Still brighter than the background, so halving the intensity weakens the glow without
    // removing it.
    EXPECT_GT(weaker, 26);
}

TEST_F(DrawingTest, LineRibbonFacesTheCameraWithItsColours) {
    SceneObject& o = engine.createObject("Line");
    LineRenderer& line = o.addComponent<LineRenderer>();
    // Running away from the camera: only a camera-facing ribbon has any width on screen.
    line.setPositions({{-2, 0, 5}, {0, 0, 5}, {2, 0, 5}});
    line.startWidth = line.endWidth = 0.5f;
    line.setColors({1, 0, 0, 1}, {0, 0, 1, 1});
    PixelImage img = frame();
    // Just inside the end at -2. The sample is 0.1 of 4 units along, so about 2.5 percent of the
    // end colour is mixed in, which is why the limits are not exact.
    glm::vec3 start = camera->worldToScreenPoint({-1.9f, 0, 5});
    glm::vec3 end = camera->worldToScreenPoint({1.9f, 0, 5});
    glm::u8vec4 a = img.at(int(start.x), int(start.y)), b = img.at(int(end.x), int(end.y));
    EXPECT_GT(a.r, 230);
    EXPECT_LT(a.b, 25);
    EXPECT_GT(b.b, 230);
    EXPECT_LT(b.r, 25);
    // Half a unit above the line, outside the ribbon's half width of 0.25.
    glm::vec3 above = camera->worldToScreenPoint({0, 0.5f, 5});
    EXPECT_EQ(img.at(int(above.x), int(above.y)), glm::u8vec4(0, 0, 0, 255)) << "half a width is 0.25";

    // Off to one side and running into the distance, it still faces the camera.
    line.setPositions({{1, 0, 3}, {1, 0, 30}});
    // About a quarter of the way from z = 3 to z = 30, so the ribbon is still mostly red. A ribbon
    // seen edge-on would leave the pixel black.
    glm::vec3 mid = camera->worldToScreenPoint({1, 0, 10});
    EXPECT_GT(frame().at(int(mid.x), int(mid.y)).r, 100);
}

TEST_F(DrawingTest, CameraOverlayCoversTheView) {
    quad("Quad", {0, 0, 5}, 2.0f, unlit({0, 1, 0, 1}));
    camera->overlayColor = {1, 0, 0, 0.5f};
    glm::u8vec4 c = centre(frame());
    // Half of the red overlay over full green leaves both channels at 128.
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_NEAR(c.g, 128, 2);
}

#ifdef HAS_CAMERA_FADER
TEST_F(DrawingTest, CameraFaderDrawsItsOverlay) {
    quad("Quad", {0, 0, 5}, 2.0f, unlit({0, 1, 0, 1}));
    auto& fader = camera->object().addComponent<CameraFader>();
    fader.fadeColor = {0, 0, 0, 1};
    fader.fadeOut(0.5f);
    // Runs longer than the 0.5 given to fadeOut, so the frame is read once the fade is complete.
    runSeconds(1.0);
    EXPECT_EQ(centre(frame()), glm::u8vec4(0, 0, 0, 255));
}
#endif

TEST_F(DrawingTest, SkyGradientFollowsViewDirection) {
    camera->setSkyGradient({0, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}, 1.0f);
    PixelImage img = frame();
    glm::u8vec4 horizon = centre(img), top = img.at(kWidth / 2, kHeight - 1), bottom = img.at(kWidth / 2, 0);
    // The camera looks level, so the centre shows the white horizon. Blue and green hold no red,
    // so the red channel falls as the view moves away from the horizon.
    EXPECT_GT(horizon.r, 250);
    EXPECT_LT(top.r, horizon.r);
    EXPECT_GT(top.b, 250);
    EXPECT_LT(bottom.r, 200);
    EXPECT_GT(bottom.g, 250);
    camera->transform().setEulerAngles({-90, 0, 0});
    EXPECT_LT(centre(frame()).r, 5) << "looking straight up sees the top colour";
}

TEST_F(DrawingTest, ManyEqualObjectsShareOneDraw) {
    auto m = unlit({1, 1, 1, 1});
    // One mesh and one material are shared by all the boxes, which is what lets them go into a
    // single draw.
    auto mesh = Meshes::box(glm::vec3(0.2f));
    for (int i = 0; i < 50; ++i) {
        SceneObject& o = engine.createObject("Box");
        // Ten columns and five rows, 0.4 apart, spanning x from -1.8 to 1.8 and y from -0.8 to
        // 0.8. At depth 6 all of them are in view, so none is culled and the count stays at 50.
        o.transform().setPosition({(i % 10) * 0.4f - 1.8f, (i / 10) * 0.4f - 0.8f, 6.0f});
        o.addComponent<MeshRenderer>(mesh, m);
    }
    frame();
    EXPECT_EQ(render->lastFrameStats().drawCalls, 1);
    EXPECT_EQ(render->lastFrameStats().instances, 50);
}

TEST_F(DrawingTest, ScreenshotIsTheFrameAsPng) {
    camera->backgroundColor = {0, 0, 1, 1};
    SceneObject& o = engine.createObject("Top");
    o.transform().setPosition({0, 2.0f, 5});
    // A band from y = 1.5 to 2.5, off centre on purpose: with a symmetric picture an upside-down
    // file would go unnoticed.
    o.addComponent<MeshRenderer>(Meshes::quad(20.0f, 1.0f), unlit({1, 0, 0, 1}));
    // Must come before saving, since the screenshot is of the frame already drawn. The image is
    // kept for the comparison.
    PixelImage img = frame();
    TempDir dir;
    // The test does not create the shots folder, so saving has to succeed without it being
    // prepared here.
    ASSERT_TRUE(render->saveScreenshot(dir / "shots/frame.png"));
    auto loaded = Texture::loadFile(dir / "shots/frame.png");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->width(), kWidth);
    ASSERT_EQ(loaded->height(), kHeight);
    int redRows = 0;
    for (int y = 0; y < kHeight; ++y) {
        // The loaded texture gives floats from 0 to 1 and the frame gives bytes, hence the factor
        // of 255 and the half-step tolerance.
        glm::vec4 p = loaded->pixel(kWidth / 2, y);
        glm::u8vec4 q = img.at(kWidth / 2, y);
        EXPECT_NEAR(p.r * 255.0f, q.r, 0.5f) << "row " << y;
        EXPECT_NEAR(p.b * 255.0f, q.b, 0.5f) << "row " << y;
        EXPECT_FLOAT_EQ(p.a, 1.0f);
        redRows += q.r > 200 ? 1 : 0;
    }
    // Makes sure the band was really crossed; otherwise the row comparison could pass on plain
    // background.
    EXPECT_GT(redRows, 5);
    glm::vec3 band = camera->worldToScreenPoint({0, 2.0f, 5});
    EXPECT_GT(band.y, kHeight / 2);
    EXPECT_GT(img.at(kWidth / 2, int(band.y)).r, 200) << "the band is above the centre";
    EXPECT_GT(loaded->pixel(kWidth / 2, int(band.y)).r, 0.8f) << "and stays there in the file";
}

TEST(RenderFallbackTest, NoVideoDriverMeansNothingIsDrawn) {
    const char* old = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the pointer that getenv returned. From here on the old
    // pointer is used only to tell whether the variable was set.
    std::string saved = old ? old : "";
    ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    {
        // Created before the engine so that it catches the startup warning. The inner scope
        // destroys the engine while the changed variable is still in force.
        LogCapture log;
        Engine engine;
        auto& render = *addStandardSubsystems(engine, {.render = RenderOptions{}}).render;
        EXPECT_FALSE(render.hasGpu());
        EXPECT_TRUE(log.contains(LogLevel::Warning, "nothing will be drawn"));
        engine.createObject("Camera").addComponent<Camera>();
        engine.runFrames(3);
        // The default frame size stays available, so cameras can still measure against it.
        EXPECT_EQ(render.targetSize(), glm::ivec2(1280, 720));
        // Nothing was drawn, so saving reports failure and logs an error.
        EXPECT_FALSE(render.saveScreenshot("/tmp/never.png"));
        EXPECT_TRUE(log.contains(LogLevel::Error, "No frame"));
    }
    // A variable that was unset is removed again and not set to an empty string, so later tests
    // see the environment they started with.
    if (old)
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
}

TEST(RenderFallbackTest, NullBackendOpensNoWindow) {
    Engine engine;
    RenderOptions options;
    options.backend = RenderBackend::Null;
    // Different from the default 1280 x 720, so the width check below shows that the requested
    // size is used.
    options.window.width = 640;
    options.window.height = 480;
    auto& render = *addStandardSubsystems(engine, {.render = options}).render;
    EXPECT_FALSE(render.hasGpu());
    EXPECT_EQ(render.window(), nullptr);
    Camera& cam = engine.createObject("Camera").addComponent<Camera>();
    EXPECT_EQ(cam.pixelWidth(), 640) << "cameras measure the requested frame";
    // Frames must run through without a window or GPU.
    engine.runFrames(2);
}

} // namespace Corvane::Velomir::Testing
