// What the canvases put on screen (320x240 frames, black behind).
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/RenderFixture.h"
#include "platform/subsystems/StandardSubsystems.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"

namespace Corvane::Velomir::Testing {
using namespace Platform;

// Draws small UI scenes with the real renderer and judges them by the pixels that come back. The
// set-up lays an opaque black camera and one canvas into the engine, so whatever is not black was
// put there by the UI. The tests then build elements, call frame() for an image, and often change
// one property and call it again to see that property's effect alone. Pixels count from the bottom
// left with y going up, so an element anchored at {.5, .5} with no offset is centred on (160,
// 120).
class UiDrawingTest : public RenderFixture {
protected:
    Canvas* canvas = nullptr;
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip in the base set-up only returns from that function, so this one has to stop by
        // itself before it uses the engine.
        if (IsSkipped())
            return;
        addStandardSubsystems(engine, {.ui = true});
        engine.createObject("Camera").addComponent<Camera>().backgroundColor = {0, 0, 0, 1};
        canvas = &makeCanvas(engine, "Canvas");
    }
    static constexpr glm::u8vec4 kBlack{0, 0, 0, 255};
};

TEST_F(UiDrawingTest, CanvasGroupAlphaMultipliesDownTheTree) {
    SceneObject& outer = makeElement(engine, "Outer", canvas->object(), {.5f, .5f}, {0, 0}, {200, 200});
    outer.addComponent<CanvasGroup>().alpha = 0.5f;
    SceneObject& inner = makeElement(engine, "Inner", outer, {.5f, .5f}, {0, 0}, {200, 200});
    auto& innerGroup = inner.addComponent<CanvasGroup>();
    innerGroup.alpha = 0.5f;
    makeImage(engine, "Image", inner, {.5f, .5f}, {0, 0}, {100, 100}, {1, 1, 1, 0.8f});
    // The three alphas multiply: 255 * 0.5 * 0.5 * 0.8 is 51 over black.
    EXPECT_NEAR(frame().at(160, 120).r, int(255 * 0.5f * 0.5f * 0.8f), 2);
    // This drops the outer group's factor only. The group's own 0.5 and the image's 0.8 still
    // count, which gives 102.
    innerGroup.ignoreParentGroups = true;
    EXPECT_NEAR(frame().at(160, 120).r, int(255 * 0.5f * 0.8f), 2);
}

TEST_F(UiDrawingTest, LaterSiblingsAndHigherCanvasesDrawOnTop) {
    makeImage(engine, "Red", canvas->object(), {.5f, .5f}, {0, 0}, {100, 100}, {1, 0, 0, 1});
    makeImage(engine, "Green", canvas->object(), {.5f, .5f}, {20, 0}, {100, 100}, {0, 1, 0, 1});
    // Top is made before Bottom, so the order of creation alone would put the white plate over the
    // blue square.
    Canvas& top = makeCanvas(engine, "Top", 1);
    Canvas& bottom = makeCanvas(engine, "Bottom", -1);
    makeImage(engine, "Blue", top.object(), {.5f, .5f}, {60, 0}, {40, 40}, {0, 0, 1, 1});
    makeImage(engine, "White", bottom.object(), {.5f, .5f}, {0, 0}, {300, 200}, {1, 1, 1, 1});
    PixelImage img = frame();
    // Along y 120 white spans x 10..310, red 110..210, green 130..230 and blue 200..240. So 125
    // has red over white, 160 has green over red, 220 has blue over green, and 20 has white alone.
    EXPECT_EQ(img.at(125, 120), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(img.at(160, 120), glm::u8vec4(0, 255, 0, 255));
    EXPECT_EQ(img.at(220, 120), glm::u8vec4(0, 0, 255, 255));
    EXPECT_EQ(img.at(20, 120), glm::u8vec4(255, 255, 255, 255)) << "a lower sorting order draws first";
}

TEST_F(UiDrawingTest, TextsInBothScriptsLightTheirRectangles) {
    struct Case {
        const char* text;
        int minimumPixels;
    };
    for (const Case& c : {Case{"Velomir", 150}, Case{"飞行", 150}}) {
        SceneObject& o = makeElement(engine, "Label", canvas->object(), {.5f, .5f}, {0, 0}, {240, 60});
        Text& text = o.addComponent<Text>(c.text);
        text.setFontSize(40);
        text.alignment = TextAnchor::MiddleCenter;
        PixelImage img = frame();
        // This window is the label's own rectangle, 240x60 around the centre. Taking it from the
        // whole frame's count leaves the pixels that spilled out of it.
        int inside = countDiffering(img, 40, 90, 280, 150, kBlack);
        int outside = countDiffering(img, 0, 0, 320, 240, kBlack) - inside;
        EXPECT_GT(inside, c.minimumPixels) << c.text;
        EXPECT_EQ(outside, 0) << c.text;
        EXPECT_EQ(text.missingGlyphs(), 0) << c.text;
        // Glyphs go by code point, not by byte: the Chinese text is six bytes long but two glyphs.
        EXPECT_EQ(text.glyphCount(), decodeUtf8(c.text).size()) << c.text;
        engine.destroy(o);
        // Destroys wait for the end of a frame, so one more runs to take this label away before
        // the next case counts its pixels.
        engine.frame();
    }
}

TEST_F(UiDrawingTest, TextColourAlphaAndChangesShow) {
    SceneObject& o = makeElement(engine, "Combo", canvas->object(), {.5f, .5f}, {0, 0}, {240, 60});
    Text& text = o.addComponent<Text>("x12");
    text.setFontSize(48);
    text.setColor({1, 0, 0, 1});
    PixelImage img = frame();
    int brightest = 0;
    for (int y = 90; y < 150; ++y)
        for (int x = 40; x < 280; ++x)
            brightest = std::max(brightest, int(img.at(x, y).r));
    // Glyph edges blend with the black, so the test asks only that the strongest pixel comes close
    // to full red.
    EXPECT_GT(brightest, 240);
    text.setAlpha(0.0f);
    EXPECT_EQ(countDiffering(frame(), 0, 0, 320, 240, kBlack, 5), 0) << "fully transparent";
    // The text must be visible again before it is counted, or the longer one would be compared
    // with an empty frame.
    text.setAlpha(1.0f);
    int before = countDiffering(frame(), 0, 0, 320, 240, kBlack);
    text.setText("x1234567");
    EXPECT_GT(countDiffering(frame(), 0, 0, 320, 240, kBlack), before);
}

// A white text on a white plate: only its outline can show it. Pixels that are neither the
// plate's white are the ring; it follows the text's alpha and goes with a zero width.
TEST_F(UiDrawingTest, AnOutlineRingsTheGlyphsAndFadesWithTheText) {
    // The plate fills the whole frame, so a pixel that is not white can only come from the
    // outline.
    makeImage(engine, "Snow", canvas->object(), {.5f, .5f}, {0, 0}, {320, 240}, {1, 1, 1, 1});
    SceneObject& o = makeElement(engine, "Combo", canvas->object(), {.5f, .5f}, {0, 0}, {240, 60});
    Text& text = o.addComponent<Text>("x12");
    text.setFontSize(48);
    text.alignment = TextAnchor::MiddleCenter;
    const glm::u8vec4 kWhite{255, 255, 255, 255};
    EXPECT_EQ(countDiffering(frame(), 0, 0, 320, 240, kWhite), 0) << "white on white without an outline";
    text.outlineWidth = 3.0f;
    PixelImage img = frame();
    int dark = 0;
    for (int y = 90; y < 150; ++y)
        for (int x = 40; x < 280; ++x)
            dark += img.at(x, y).r < 40;
    // No outline colour is set here, so this count also holds the default colour to a dark one.
    EXPECT_GT(dark, 150) << "a dark ring around the glyphs";
    EXPECT_EQ(countDiffering(img, 0, 0, 320, 240, kWhite) - countDiffering(img, 40, 90, 280, 150, kWhite), 0)
        << "the ring stays close to the text";
    text.setAlpha(0.0f);
    EXPECT_EQ(countDiffering(frame(), 0, 0, 320, 240, kWhite, 5), 0) << "faded with the text";
    // Back to full alpha first, so that the ring's absence below is due to its width and not to
    // the fade.
    text.setAlpha(1.0f);
    text.outlineWidth = 0.0f;
    EXPECT_EQ(countDiffering(frame(), 0, 0, 320, 240, kWhite), 0) << "no width, no ring";
}

TEST_F(UiDrawingTest, MissingGlyphsDrawNothing) {
    SceneObject& o = makeElement(engine, "Label", canvas->object(), {.5f, .5f}, {0, 0}, {300, 60});
    Text& text = o.addComponent<Text>("ab");
    text.setFontSize(40);
    int plain = countDiffering(frame(), 0, 0, 320, 240, kBlack);
    // The four bytes are U+10FFFD in UTF-8. The literal is split because b is a hex digit and
    // would otherwise be read as part of the last escape.
    text.setText("a\xF4\x8F\xBF\xBD"
                 "b");
    int withMissing = countDiffering(frame(), 0, 0, 320, 240, kBlack);
    EXPECT_EQ(withMissing, plain) << "no box where the glyph is missing";
    EXPECT_EQ(text.missingGlyphs(), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "U+10FFFD"), 1);
}

TEST_F(UiDrawingTest, FilledImagesShowTheirShare) {
    Image& image = makeImage(engine, "Bar", canvas->object(), {.5f, .5f}, {0, 0}, {200, 100});
    image.type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        int expectedPixels;
        // One pixel inside the filled share and one outside it, which tell the right side from the
        // wrong one where the count alone could not.
        glm::ivec2 lit, dark;
    };
    // The rectangle spans x 60..260, y 70..170.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.5f, 100 * 100, {100, 120}, {220, 120}},
        {FillMethod::Horizontal, 1, 0.25f, 50 * 100, {240, 120}, {150, 120}},
        {FillMethod::Vertical, 0, 0.3f, 200 * 30, {160, 80}, {160, 140}},
        // From the bottom, clockwise: half is the left half.
        {FillMethod::Radial360, 0, 0.5f, 100 * 100, {100, 120}, {220, 120}},
        {FillMethod::Radial360, 0, 0.25f, 100 * 50, {100, 90}, {100, 150}},
        {FillMethod::Radial360, 0, 0.0f, 0, {160, 120}, {160, 120}},
    };
    // Horizontal from origin 1 at 0.25 fills 50 of 200 columns from the right, x 210..260, so 240
    // is lit and 150 is dark. Vertical at 0.3 fills the lowest 30 rows, y 70..100. A quarter of
    // the radial fill is the lower left quadrant, 100x50.
    for (const Case& c : cases) {
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.setFillAmount(c.amount);
        PixelImage img = frame();
        int lit = countDiffering(img, 0, 0, 320, 240, kBlack);
        // The tolerance is a little more than one row of 200 pixels, for edges that round the
        // other way.
        EXPECT_NEAR(lit, c.expectedPixels, 220) << int(c.method) << " " << c.amount;
        // An empty fill has no lit pixel to look at, so its count says it all.
        if (c.expectedPixels > 0) {
            EXPECT_EQ(img.at(c.lit.x, c.lit.y).r, 255) << int(c.method) << " " << c.amount;
            EXPECT_EQ(img.at(c.dark.x, c.dark.y).r, 0) << int(c.method) << " " << c.amount;
        }
    }
}

TEST_F(UiDrawingTest, SlicedImagesKeepTheirBorders) {
    // A 4x4 texture: a white one-pixel frame around a black middle.
    auto tex = std::make_shared<Texture>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            tex->setPixel(x, y,
                          (x == 0 || y == 0 || x == 3 || y == 3) ? glm::vec4(1) : glm::vec4(0, 0, 0, 1));
    // Blending between texels would smear the frame into the middle, and the exact 255 and 0 below
    // would not hold.
    tex->filter = TextureFilter::Nearest;
    Image& panel = makeImage(engine, "Panel", canvas->object(), {.5f, .5f}, {0, 0}, {200, 100});
    panel.sprite = tex;
    panel.type = ImageType::Sliced;
    panel.border = {1, 1, 1, 1};
    PixelImage img = frame();
    // The panel spans x 60..260 and y 70..170. Stretched whole, each of the four texels would be
    // 50 pixels wide and x 62 would still be white; sliced, the border keeps its one unit.
    EXPECT_EQ(img.at(60, 120).r, 255) << "left border, one unit wide";
    EXPECT_EQ(img.at(62, 120).r, 0);
    EXPECT_EQ(img.at(160, 120).r, 0) << "the middle stretches";
    EXPECT_EQ(img.at(160, 169).r, 255) << "top border";
}

TEST_F(UiDrawingTest, CameraCanvasDrawsInItsCameraView) {
    Camera& right = engine.createObject("Right").addComponent<Camera>();
    // The right half of the frame, x 160..320, so the canvas's bottom left corner lands at (160,
    // 0).
    right.viewport = {0.5f, 0.0f, 0.5f, 1.0f};
    right.depth = 1.0f;
    right.backgroundColor = {0, 0, 1, 1};
    Canvas& hud = makeCanvas(engine, "Hud");
    hud.renderMode = CanvasMode::ScreenSpaceCamera;
    hud.setCamera(&right);
    // With anchor and pivot both in the corner, the 20x20 square lies wholly in view, at x
    // 160..180 and y 0..20.
    makeImage(engine, "Corner", hud.object(), {0, 0}, {0, 0}, {20, 20}, {1, 1, 0, 1})
        .object()
        .getComponent<RectTransform>()
        ->pivot = {0, 0};
    PixelImage img = frame();
    EXPECT_EQ(img.at(165, 5), glm::u8vec4(255, 255, 0, 255)) << "bottom left of the right half";
    EXPECT_EQ(img.at(5, 5), glm::u8vec4(0, 0, 0, 255));
    // The canvas keeps its reference to the disabled camera, yet now spans the whole frame, and
    // its corner moves from (160, 0) to (0, 0).
    right.setEnabled(false);
    EXPECT_EQ(frame().at(5, 5), glm::u8vec4(255, 255, 0, 255)) << "without its camera it draws as an overlay";
}

} // namespace Corvane::Velomir::Testing
