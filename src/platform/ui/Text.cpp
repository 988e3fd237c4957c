/*
 * Turns a UTF-8 string into positioned glyph quads and emits them into the UI draw context. The
 * setters only mark the layout stale; updateLayout rebuilds it when that mark is set or when its
 * inputs differ from the stored key. Since draw calls updateLayout first, public fields such as
 * alignment or wrap can be written directly and still take effect.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace Corvane::Velomir::Platform {

Text::Text() {
    raycastTarget = false;
}

void Text::setText(std::string text) {
    if (text == m_text)
        return;
    m_text = std::move(text);
    // Decoded once per text, so a new rectangle or scale lays out the same code points again.
    m_codePoints = decodeUtf8(m_text);
    m_dirty = true;
}

void Text::setFontSize(int size) {
    size = std::max(size, 1);
    if (size != m_fontSize) {
        m_fontSize = size;
        m_dirty = true;
    }
}

void Text::updateLayout(const glm::vec2& rectSize, float pixelsPerUnit) {
    Font* f = font ? font.get() : Font::defaultFont().get();
    if (!f) {
        m_layout = {};
        return;
    }
    // Keeps the division below away from zero.
    pixelsPerUnit = std::max(pixelsPerUnit, 1e-3f);
    // Glyphs rasterise at the size they cover on screen, so they stay crisp at any canvas scale.
    int pixelSize =
        std::clamp(static_cast<int>(std::lround(static_cast<float>(m_fontSize) * pixelsPerUnit)), 1, 512);
    // Size 24 at 1.5 pixels per unit gives pixelSize 36 and about 0.667 units per pixel.
    Key key{rectSize, pixelSize, 1.0f / pixelsPerUnit, alignment, wrap, lineSpacing, f};
    if (!m_dirty && key == m_key)
        return;
    m_key = key;
    m_dirty = false;
    TextSettings s;
    s.pixelSize = pixelSize;
    s.unitsPerPixel = key.unitsPerPixel;
    s.rectSize = rectSize;
    s.alignment = alignment;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    layoutText(*f, m_codePoints, s, m_layout);
}

void Text::draw(UiDrawContext& ctx, const Rect& rect) {
    updateLayout(rect.size, ctx.pixelsPerUnit);
    glm::vec4 color = drawColor();
    if (color.a <= 0.0f || m_layout.quads.empty())
        return;
    Font* f = font ? font.get() : Font::defaultFont().get();
    if (!f)
        return;
    const auto& pages = f->pages();
    auto glyphs = [&](glm::vec2 offset, const glm::vec4& tint) {
        for (const TextQuad& q : m_layout.quads) {
            // A quad without a valid page is skipped instead of indexing outside the list.
            if (q.page < 0 || static_cast<std::size_t>(q.page) >= pages.size())
                continue;
            glm::vec2 a = rect.min + q.min + offset, b = rect.min + q.max + offset;
            // Corners and uv must run in the same order, or the glyph is drawn twisted.
            const glm::vec2 p[4] = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
            const glm::vec2 uv[4] = {{q.uvMin.x, q.uvMin.y},
                                     {q.uvMin.x, q.uvMax.y},
                                     {q.uvMax.x, q.uvMax.y},
                                     {q.uvMax.x, q.uvMin.y}};
            ctx.quad(p, uv, tint, pages[static_cast<std::size_t>(q.page)].get(), material.get());
        }
    };
    const glm::vec4 ring{glm::vec3(outlineColor), outlineColor.a * color.a};
    if (outlineWidth > 0.0f && ring.a > 0.0f) {
        // Copies of the glyphs around the text, eight directions per pixel of width: the rounded
        // ring of a stroke, without a second atlas of distance fields.
        const float unitsPerPixel = 1.0f / std::max(ctx.pixelsPerUnit, 1e-3f);
        // Width 1.5 at 2 pixels per unit covers 3 pixels: rings at 0.5, 1.0 and 1.5 units. The cap
        // of 4 bounds the cost at 32 copies.
        const int rings = std::clamp(static_cast<int>(std::ceil(outlineWidth / unitsPerPixel)), 1, 4);
        for (int r = 1; r <= rings; ++r) {
            const float d = outlineWidth * static_cast<float>(r) / static_cast<float>(rings);
            // About 1/√2, so diagonal copies lie as far out as straight ones.
            const float e = d * 0.7071f;
            for (glm::vec2 offset :
                 {glm::vec2{d, 0.0f}, glm::vec2{-d, 0.0f}, glm::vec2{0.0f, d}, glm::vec2{0.0f, -d},
                  glm::vec2{e, e}, glm::vec2{-e, e}, glm::vec2{e, -e}, glm::vec2{-e, -e}})
                glyphs(offset, ring);
        }
    }
    glyphs({0.0f, 0.0f}, color);
}

} // namespace Corvane::Velomir::Platform
