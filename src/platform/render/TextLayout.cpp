/*
 * Turns a string into positioned glyph quads in two passes. The first breaks the text greedily
 * into code point ranges, measuring in raster pixels; the second stacks those ranges by the anchor
 * and scales each quad to rectangle units. Both take their widths from the same glyph advances, so
 * a change to how one counts a character must be made in the other too. The line list is shared by
 * all calls, so two layouts must not overlap in time.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace Corvane::Velomir::Platform {

namespace {

// Characters that allow a line break beside them without a space. The ranges also take in CJK and
// full-width punctuation, which canBreakBefore then holds back.
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

// Closing punctuation stays with the character before it: a line never starts with one. Opening
// brackets stay with the one after: a line never ends with one.
constexpr std::u32string_view kNoLineStart = U"，。、！？：；）」』】》〉〕｝］…,.!?:;)]}%";
constexpr std::u32string_view kNoLineEnd = U"（「『【《〈〔｛［(";

// Looks at both sides of the gap before index i; the ends of the text always pass, which also
// keeps text[i - 1] in range.
bool canBreakBefore(std::u32string_view text, std::size_t i) {
    return i == 0 || i >= text.size() ||
           (kNoLineStart.find(text[i]) == std::u32string_view::npos &&
            kNoLineEnd.find(text[i - 1]) == std::u32string_view::npos);
}

struct Line {
    std::size_t begin = 0, end = 0; // code point range, end exclusive
    float width = 0.0f;             // in raster pixels, trailing spaces excluded
};

} // namespace

void layoutText(Font& font, std::u32string_view text, const TextSettings& s, TextLayout& out) {
    out.quads.clear();
    out.size = glm::vec2(0.0f);
    out.lineCount = 0;
    out.missingGlyphs = 0;
    const float upp = s.unitsPerPixel;
    // Wrapping compares raster pixels: a rectangle 100 units wide at 0.5 units per pixel holds
    // 200.
    const float maxWidth = s.rectSize.x / std::max(upp, 1e-6f);
    FontMetrics m = font.metrics(s.pixelSize);

    // A missing glyph takes no width, matching the placement loop, which skips it without moving
    // on.
    auto advance = [&](char32_t c) -> float {
        if (c == '\t')
            return font.glyph(' ', s.pixelSize).advance * 4.0f;
        if (c < 0x20)
            return 0.0f;
        const Glyph& g = font.glyph(c, s.pixelSize);
        return g.present ? g.advance : 0.0f;
    };

    // Break into lines (the list keeps its capacity between layouts; layouts run on the main thread).
    static std::vector<Line> lines;
    lines.clear();
    Line line{0, 0, 0.0f};
    float pen = 0.0f;
    std::size_t lastBreak = std::string::npos; // the line may break before this index
    auto closeLine = [&](std::size_t end) {
        line.end = end;
        // Trailing spaces take no width.
        float w = 0.0f, p = 0.0f;
        for (std::size_t k = line.begin; k < line.end; ++k) {
            p += advance(text[k]);
            if (text[k] != ' ' && text[k] != '\t')
                w = p;
        }
        line.width = w;
        lines.push_back(line);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == '\n') {
            closeLine(i);
            line = {i + 1, i + 1, 0.0f};
            pen = 0.0f;
            lastBreak = std::string::npos;
            continue;
        }
        float a = advance(c);
        std::size_t breakAt = line.begin;
        // Spaces may hang past the edge, and a line's first character never breaks, so each line
        // keeps at least one character however narrow the rectangle.
        if (s.wrap && c != ' ' && pen + a > maxWidth && i > line.begin) {
            // With advances of 1 and a width of 7, "hello world" overflows at index 7 and breaks
            // at 6, after the space. A word with no break point is cut at i.
            breakAt = lastBreak != std::string::npos && lastBreak > line.begin ? lastBreak : i;
            // Rather than start the next line with a comma, the character before goes down with
            // it; a line of nothing but such characters runs on past the width.
            while (breakAt > line.begin && !canBreakBefore(text, breakAt))
                --breakAt;
        }
        if (breakAt > line.begin) {
            closeLine(breakAt);
            std::size_t next = breakAt;
            while (next < text.size() && text[next] == ' ')
                ++next;
            line = {next, next, 0.0f};
            pen = 0.0f;
            // Characters between the break and i already belong to the new line, so their width is
            // counted again; in "hello world" that is the "w".
            for (std::size_t k = next; k < i; ++k)
                pen += advance(text[k]);
            lastBreak = std::string::npos;
        }
        pen += a;
        if ((c == ' ' || isCjk(c) || (i + 1 < text.size() && isCjk(text[i + 1]))) &&
            canBreakBefore(text, i + 1))
            lastBreak = i + 1;
    }
    // Runs even for empty text, so there is at least one line and lines.size() - 1 cannot wrap
    // around.
    closeLine(text.size());

    const float lineHeight = m.lineHeight * s.lineSpacing;
    const float textHeight = static_cast<float>(lines.size() - 1) * lineHeight + (m.ascender - m.descender);
    float maxLine = 0.0f;
    for (const auto& l : lines)
        maxLine = std::max(maxLine, l.width);
    out.size = glm::vec2(maxLine, textHeight) * upp;
    out.lineCount = static_cast<int>(lines.size());

    const float rectW = s.rectSize.x / upp, rectH = s.rectSize.y / upp;
    // Depends on TextAnchor's order, three columns per row: MiddleRight is 5, giving column 2 and
    // row 1.
    int column = static_cast<int>(s.alignment) % 3;
    int row = static_cast<int>(s.alignment) / 3;
    // Top edge of the block with y up: a height of 20 centred in 30 starts at 25, leaving 5 above
    // and below.
    float top = row == 0 ? rectH : row == 1 ? (rectH + textHeight) * 0.5f : textHeight;

    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        // Rounded to whole raster pixels before scaling, as x is below.
        float baseline = std::round(top - m.ascender - static_cast<float>(li) * lineHeight);
        float x = column == 0 ? 0.0f : column == 1 ? (rectW - l.width) * 0.5f : rectW - l.width;
        x = std::round(x);
        for (std::size_t k = l.begin; k < l.end; ++k) {
            char32_t c = text[k];
            if (c < 0x20) {
                x += advance(c);
                continue;
            }
            const Glyph& g = font.glyph(c, s.pixelSize);
            if (!g.present) {
                ++out.missingGlyphs;
                continue;
            }
            // A glyph without a page gets no quad but still advances x.
            if (g.page >= 0) {
                TextQuad q;
                q.min = glm::vec2(x + static_cast<float>(g.bearing.x),
                                  baseline + static_cast<float>(g.bearing.y - g.size.y)) *
                        upp;
                q.max = q.min + glm::vec2(g.size) * upp;
                q.uvMin = g.uvMin;
                q.uvMax = g.uvMax;
                q.page = g.page;
                out.quads.push_back(q);
            }
            x += g.advance;
        }
    }
}

} // namespace Corvane::Velomir::Platform
