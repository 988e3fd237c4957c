#pragma once
// Fonts rasterised with FreeType into glyph atlases. A font is a chain of faces: a code point comes
// from the first face that has it, so one CJK-capable face (found among the system fonts at run
// time) carries Chinese and English, and later faces fill what it lacks. A code point no face has is
// drawn as nothing, never as an empty box, and logged once.
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Texture.h"

namespace Corvane::Velomir::Platform {

struct Glyph {
    bool present = false; // some face has it
    int page = -1;        // atlas page, -1 for glyphs without pixels (spaces)
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
    glm::ivec2 size{0};    // bitmap size in pixels
    glm::ivec2 bearing{0}; // left edge and top edge relative to the pen on the baseline
    float advance = 0.0f;  // pen advance in pixels
};

struct FontMetrics {
    float ascender = 0.0f;  // above the baseline, pixels
    float descender = 0.0f; // below the baseline (negative), pixels
    float lineHeight = 0.0f;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Opens the faces in order (the first is the primary); nothing when none can be opened.
    static std::shared_ptr<Font> loadFiles(const std::vector<std::filesystem::path>& files);
    // The game's font: a CJK-capable system font, then DejaVu for what it lacks. Cached; nothing
    // (and an error in the log) when the system has no usable font at all.
    static std::shared_ptr<Font> defaultFont();
    // Candidate font files found in the usual font folders, best first.
    static std::vector<std::filesystem::path> findSystemFonts();

    const std::string& name() const { return m_name; }
    FontMetrics metrics(int pixelSize);
    // The glyph at a pixel size, rasterised on first use. Missing code points give a glyph with
    // present = false (logged once per code point).
    const Glyph& glyph(char32_t codePoint, int pixelSize);
    bool hasGlyph(char32_t codePoint) const;
    const std::vector<TexturePtr>& pages() const { return m_pages; }
    std::size_t faceCount() const;

    static constexpr int kPageSize = 1024;

private:
    struct Impl;
    Font();
    bool place(int w, int h, int& x, int& y);
    std::unique_ptr<Impl> m_impl;
    std::string m_name;
    std::vector<TexturePtr> m_pages;
    int m_shelfX = 0, m_shelfY = 0, m_shelfHeight = 0;
};

using FontPtr = std::shared_ptr<Font>;

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);

} // namespace Corvane::Velomir::Platform
