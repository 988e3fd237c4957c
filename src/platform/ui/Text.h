#pragma once
// A text in its rectangle: UTF-8 (Chinese and English alike), font size in canvas units, alignment,
// wrapping, colour with alpha. The layout is kept until the text, its size or its rectangle
// changes, so a text that stays the same costs nothing to redo each frame. Texts are not raycast
// targets unless told, so a label never swallows a tap meant for the button under it.
//
// An outline (a width in canvas units and a colour) rings every glyph, so that a text over the
// 3D scene reads on a bright sky as well as on a dark one. Its alpha follows the text's own: a
// text faded out takes its outline with it.
#include <string>

#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Graphic.h"

namespace Corvane::Velomir::Platform {

class Text : public Graphic {
public:
    Text();
    explicit Text(std::string text) : Text() { setText(std::move(text)); }

    const std::string& text() const { return m_text; }
    void setText(std::string text);

    int fontSize() const { return m_fontSize; }
    void setFontSize(int size);
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Breaks lines that do not fit the rectangle's width.
    bool wrap = true;
    float lineSpacing = 1.0f;
    // Nothing: the game's default font.
    FontPtr font;
    // No outline while the width is 0 or the colour transparent.
    float outlineWidth = 0.0f;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};

    // Of the last layout: glyphs drawn, code points no font has, and the text's size in canvas units.
    std::size_t glyphCount() const { return m_layout.quads.size(); }
    int missingGlyphs() const { return m_layout.missingGlyphs; }
    glm::vec2 textSize() const { return m_layout.size; }
    // Lays the text out for a rectangle now (the canvas does it when drawing).
    void updateLayout(const glm::vec2& rectSize, float pixelsPerUnit);

    void draw(UiDrawContext& context, const Rect& rect) override;

private:
    std::string m_text;
    std::u32string m_codePoints;
    int m_fontSize = 24;
    TextLayout m_layout;
    // What the layout was made for.
    struct Key {
        glm::vec2 rectSize{-1.0f};
        int pixelSize = -1;
        float unitsPerPixel = 0.0f;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrap = true;
        float lineSpacing = 1.0f;
        const Font* font = nullptr;
        bool operator==(const Key&) const = default;
    } m_key;
    bool m_dirty = true;
};

} // namespace Corvane::Velomir::Platform
