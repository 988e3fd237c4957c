/*
 * Paints the result screen's pictures pixel by pixel on the CPU: shapes are blended onto a square
 * Canvas by coverage, and the finished pixels are copied into a Texture. A stamp is built in
 * layers, ring, face, thin line and then lettering read from the font's glyph pages, so a later
 * layer covers an earlier one. The stamps give their painting to Texture::painted as a callback,
 * while the crystal is painted on the spot. Both public functions keep their result in a
 * function-local static, so the set is put together on the first call only.
 */
#include "content/ResultPictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Texture.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {

// A square of float pixels, stored row by row from y = 0, which is the picture's bottom row.
// Colours are kept straight, not multiplied by their alpha, and start fully transparent.
struct Canvas {
    int size;
    std::vector<glm::vec4> px;
    explicit Canvas(int s) : size(s), px(static_cast<std::size_t>(s * s), glm::vec4(0.0f)) {}
    // Paints `color` over the pixel with coverage `a`.
    void blend(int x, int y, const glm::vec4& color, float a) {
        // Pixels off the canvas are dropped here, so callers may paint across the edge without
        // clipping first.
        if (x < 0 || y < 0 || x >= size || y >= size || a <= 0.0f)
            return;
        glm::vec4& d = px[static_cast<std::size_t>(y * size + x)];
        float alpha = std::clamp(a * color.a, 0.0f, 1.0f);
        // Source-over blending: coverage 0.5 of an opaque colour on an empty pixel gives alpha
        // 0.5, and a second coat gives 0.5 + 0.5 * 0.5 = 0.75.
        float outA = alpha + d.a * (1.0f - alpha);
        if (outA <= 0.0f)
            return;
        // Dividing by the new alpha brings the sum back to a straight colour; the return above
        // keeps that divisor from being zero.
        glm::vec3 rgb = (glm::vec3(color) * alpha + glm::vec3(d) * d.a * (1.0f - alpha)) / outA;
        d = glm::vec4(rgb, outA);
    }
    // The texture must already have this canvas's size with four bytes a pixel, because nothing is
    // resized or checked here.
    void writeTo(Texture& texture) const {
        std::vector<std::uint8_t>& rgba = texture.pixels();
        for (std::size_t i = 0; i < px.size(); ++i)
            for (int c = 0; c < 4; ++c)
                rgba[i * 4 + static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(px[i][c], 0.0f, 1.0f) * 255.0f));
    }
    TexturePtr texture() const {
        auto texture = Texture::fromPixels(size, size, nullptr);
        writeTo(*texture);
        texture->filter = TextureFilter::Linear;
        texture->wrap = TextureWrap::Clamp;
        return texture;
    }
};

// Eases from 0 at edge0 to 1 at edge1, with 0.5 halfway. The edges must differ, or the division is
// by zero. Callers use 1 - smooth(...) to turn a distance into coverage with a soft edge.
float smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Writes `text` centred on (cx, cy) at the largest pixel size that fits `maxWidth`, with a dark rim.
void letters(Canvas& canvas, const std::string& text, float cx, float cy, float maxWidth, int maxSize,
             const glm::vec4& color, const glm::vec4& rim) {
    FontPtr font = Font::defaultFont();
    if (!font)
        return;
    std::u32string codes = decodeUtf8(text);
    int size = maxSize;
    auto widthAt = [&](int px) {
        float w = 0.0f;
        for (char32_t c : codes)
            w += font->glyph(c, px).advance;
        return w;
    };
    // Shrinks in steps of 4 until the line fits. A start of 150 can go down to 10 (14 is still
    // above 12 and takes one more step), and text that is too wide even there is drawn anyway.
    while (size > 12 && widthAt(size) > maxWidth)
        size -= 4;
    FontMetrics m = font->metrics(size);
    float pen = cx - widthAt(size) * 0.5f;
    // Baseline so that the capitals sit in the middle.
    float baseline = cy - m.ascender * 0.36f;
    // The rim of the whole word goes down before any letter face; in a single pass the rim of one
    // letter would darken the face of the letter before it.
    for (int pass = 0; pass < 2; ++pass) {
        float x0 = pen;
        for (char32_t c : codes) {
            const Glyph& g = font->glyph(c, size);
            // A glyph without a page has nothing to draw but still moves the pen on below.
            if (g.page >= 0) {
                const Texture& page = *font->pages()[static_cast<std::size_t>(g.page)];
                // The glyph's corner in its page, turned from 0..1 coordinates back into texels.
                // The page is read as one byte of coverage per texel.
                int ax = static_cast<int>(std::lround(g.uvMin.x * Font::kPageSize));
                int ay = static_cast<int>(std::lround(g.uvMin.y * Font::kPageSize));
                int left = static_cast<int>(std::lround(x0)) + g.bearing.x;
                // The bearing leads from the baseline to the glyph's top, so taking off the height
                // gives its bottom row; rows then run upward, as on the canvas.
                int bottom = static_cast<int>(std::lround(baseline)) + g.bearing.y - g.size.y;
                for (int row = 0; row < g.size.y; ++row)
                    for (int col = 0; col < g.size.x; ++col) {
                        float a =
                            page.pixels()[static_cast<std::size_t>((ay + row) * Font::kPageSize + ax + col)] /
                            255.0f;
                        // Each dab is weak at 0.35, but neighbouring dabs add up: two reach about
                        // 0.58 and three about 0.73, so the rim is dense near the letter and thins
                        // outward.
                        if (pass == 0) {
                            // The rim: the glyph smeared a few pixels around.
                            for (int oy = -3; oy <= 3; ++oy)
                                for (int ox = -3; ox <= 3; ++ox)
                                    if (ox * ox + oy * oy <= 9)
                                        canvas.blend(left + col + ox, bottom + row + oy, rim, a * 0.35f);
                        } else {
                            canvas.blend(left + col, bottom + row, color, a);
                        }
                    }
            }
            x0 += g.advance;
        }
    }
}

struct GradeLook {
    const char* letters;
    glm::vec4 ring;
    glm::vec4 face;
    int points; // star points around the rim; 0 for a plain ring
};

// GradePictures keeps this order, so moving an entry changes which index gets which stamp.
const std::array<GradeLook, 6> kGrades = {{
    {"SSS", {1.00f, 0.80f, 0.22f, 1.0f}, {0.78f, 0.20f, 0.12f, 1.0f}, 12},
    {"SS", {1.00f, 0.84f, 0.40f, 1.0f}, {0.62f, 0.18f, 0.40f, 1.0f}, 10},
    {"S", {0.92f, 0.86f, 0.60f, 1.0f}, {0.36f, 0.22f, 0.62f, 1.0f}, 8},
    {"A", {0.80f, 0.88f, 0.95f, 1.0f}, {0.16f, 0.38f, 0.70f, 1.0f}, 0},
    {"B", {0.72f, 0.86f, 0.72f, 1.0f}, {0.18f, 0.50f, 0.32f, 1.0f}, 0},
    {"C", {0.74f, 0.74f, 0.76f, 1.0f}, {0.36f, 0.38f, 0.42f, 1.0f}, 0},
}};

// At 256 pixels the centre is 128, the outer radius about 117.8 and the face radius about 92.2.
// The soft edges, the line's offset and the letter size are fixed pixel counts, so they don't
// scale with kSize.
void PaintGradeStamp(const GradeLook& look, int kSize, Texture& texture) {
    Canvas canvas(kSize);
    const float c = kSize * 0.5f;
    const float outer = kSize * 0.46f, inner = kSize * 0.36f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
            float r = std::sqrt(dx * dx + dy * dy);
            float rim = outer;
            if (look.points > 0) {
                // A sunburst edge for the top grades.
                float angle = std::atan2(dy, dx);
                // The edge swings between about 108.8 and 117.8, with a notch where the cosine is
                // 1. A whole number of points makes the wave meet itself where atan2 jumps from pi
                // to -pi.
                rim = outer -
                      kSize * 0.035f * (0.5f + 0.5f * std::cos(angle * static_cast<float>(look.points)));
            }
            float disc = 1.0f - smooth(rim - 1.5f, rim + 0.5f, r);
            canvas.blend(x, y, look.ring, disc);
            float face = 1.0f - smooth(inner - 1.5f, inner + 0.5f, r);
            // The face darkens toward its edge like a pressed stamp.
            glm::vec4 shade = look.face * glm::vec4(glm::vec3(1.0f - 0.25f * (r / inner)), 1.0f);
            canvas.blend(x, y, shade, face);
            // A thin light line inside the ring.
            float line = 1.0f - smooth(1.0f, 2.5f, std::abs(r - (inner + 6.0f)));
            canvas.blend(x, y, glm::vec4(1.0f, 1.0f, 1.0f, 0.55f), line);
        }
    letters(canvas, look.letters, c, c, inner * 1.7f, 150, glm::vec4(1.0f),
            glm::vec4(0.1f, 0.05f, 0.0f, 1.0f));
    canvas.writeTo(texture);
}

// Painted the first time the result screen shows it: a run that never draws pays nothing.
TexturePtr GradeStamp(const GradeLook& look) {
    constexpr int kSize = 256;
    // The look is captured by copy, so the callback doesn't depend on the reference passed in
    // here.
    TexturePtr texture =
        Texture::painted(kSize, kSize, [look](Texture& t) { PaintGradeStamp(look, kSize, t); });
    texture->filter = TextureFilter::Linear;
    texture->wrap = TextureWrap::Clamp;
    texture->name = std::string("grade ") + look.letters;
    return texture;
}

} // namespace

std::vector<TexturePtr> GradePictures() {
    static std::vector<TexturePtr> pictures = [] {
        std::vector<TexturePtr> made;
        for (const GradeLook& look : kGrades)
            made.push_back(GradeStamp(look));
        return made;
    }();
    // Returns a copy of the vector, so a caller may alter its own list without changing the kept
    // one.
    return pictures;
}

TexturePtr CrystalIcon() {
    static TexturePtr icon = [] {
        constexpr int kSize = 64;
        Canvas canvas(kSize);
        // A cut gem: a wide crown over a pointed pavilion, two tones for the facets.
        const glm::vec4 light{0.70f, 0.95f, 1.0f, 1.0f}, dark{0.25f, 0.62f, 0.95f, 1.0f};
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                float u = (static_cast<float>(x) + 0.5f) / kSize - 0.5f;
                float v = (static_cast<float>(y) + 0.5f) / kSize;
                // The crown widens downward from a half-width of 0.30 to 0.396 at v = 0.58, where
                // the pavilion starts at 0.397 and narrows to 0.02 at the tip. The two outlines
                // therefore meet without a visible step.
                bool crown = v > 0.58f && v < 0.82f && std::abs(u) < 0.30f + (0.82f - v) * 0.4f;
                bool pavilion = v >= 0.12f && v <= 0.58f && std::abs(u) < (v - 0.12f) * 0.82f + 0.02f;
                // The comparison swaps the tones between the parts: the crown is light on the left
                // and dark on the right, the pavilion the other way round.
                if (crown || pavilion)
                    canvas.blend(x, y, (u < 0.0f) == crown ? light : dark, 1.0f);
            }
        TexturePtr texture = canvas.texture();
        texture->name = "crystal icon";
        return texture;
    }();
    return icon;
}

} // namespace Corvane::Velomir::Content
