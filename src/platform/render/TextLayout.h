#pragma once
// Lays text out in a rectangle: lines broken at '\n' and, when wrapping, at spaces and between CJK
// characters; aligned horizontally and vertically inside the rectangle. Positions are in the
// rectangle's units with the origin at its bottom-left corner and y up.
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "platform/render/Font.h"

namespace Corvane::Velomir::Platform {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextSettings {
    int pixelSize = 24;         // raster size of the glyphs
    float unitsPerPixel = 1.0f; // rectangle units per raster pixel
    glm::vec2 rectSize{100.0f, 30.0f};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.0f;
};

struct TextQuad {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
    int page = 0;
};

struct TextLayout {
    std::vector<TextQuad> quads;
    glm::vec2 size{0.0f}; // the laid-out text's width and height
    int lineCount = 0;
    int missingGlyphs = 0;
};

void layoutText(Font& font, std::u32string_view text, const TextSettings& settings, TextLayout& out);

} // namespace Corvane::Velomir::Platform
