/*
 * Loads a chain of FreeType faces and turns code points into metrics and atlas glyphs on demand. A
 * glyph request looks in a cache keyed by code point and size, then walks the faces in order,
 * renders the bitmap, reserves a rectangle through a shelf packer and copies the pixels into the
 * newest atlas page. The faces carry a mutable pixel size shared by the metrics and glyph paths,
 * so each path sets the size before reading from a face. Text reaches this code as UTF-8 and is
 * decoded to code points by the free function at the end.
 */
#include "platform/render/Font.h"

#include <algorithm>
#include <cstdlib>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Log.h"

namespace Corvane::Velomir::Platform {

namespace {

// Packs both cache inputs into one integer, with the size in the low 16 bits and the code point
// above it. U+0041 at 16 pixels gives 0x410010. Sizes must stay below 65536 to remain distinct,
// which the clamp to 512 in glyph() ensures.
std::uint64_t glyphKey(char32_t cp, int size) {
    return (static_cast<std::uint64_t>(cp) << 16) | static_cast<std::uint64_t>(size & 0xffff);
}

std::string hexCodePoint(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

} // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;
    std::vector<std::string> files;
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    std::unordered_map<int, FontMetrics> metrics;
    std::unordered_set<char32_t> reportedMissing;
    // Last size set on each of the first eight faces, 0 meaning not set yet. Faces past the eighth
    // have no slot and are resized on every request.
    int currentSize[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    // Faces belong to the library, so they are closed first; FT_Done_FreeType would otherwise
    // destroy them and leave the handles dangling.
    ~Impl() {
        for (FT_Face f : faces)
            FT_Done_Face(f);
        if (library)
            FT_Done_FreeType(library);
    }
    void setSize(std::size_t face, int size) {
        if (face < 8 && currentSize[face] == size)
            return;
        // A width of 0 tells FreeType to use the height for both directions.
        FT_Set_Pixel_Sizes(faces[face], 0, static_cast<FT_UInt>(size));
        if (face < 8)
            currentSize[face] = size;
    }
};

Font::Font() : m_impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::size_t Font::faceCount() const {
    return m_impl->faces.size();
}

std::shared_ptr<Font> Font::loadFiles(const std::vector<std::filesystem::path>& files) {
    // The constructor is private, so std::make_shared cannot reach it. From here on the shared
    // pointer owns the library and faces, and each early return releases them.
    std::shared_ptr<Font> font(new Font());
    if (FT_Init_FreeType(&font->m_impl->library) != 0) {
        Log::error("FreeType could not be initialised");
        return nullptr;
    }
    for (const auto& file : files) {
        FT_Face face = nullptr;
        // A file that does not open is skipped, so the face order follows the input list without
        // the failures. Index 0 picks the first face of a collection such as a .ttc.
        if (FT_New_Face(font->m_impl->library, file.string().c_str(), 0, &face) != 0) {
            Log::warning("Cannot open font '" + file.string() + "'");
            continue;
        }
        if (!face->charmap)
            FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        font->m_impl->faces.push_back(face);
        font->m_impl->files.push_back(file.string());
        if (font->m_name.empty())
            font->m_name = std::string(face->family_name ? face->family_name : file.stem().string().c_str());
    }
    // A returned font has at least one face, which metrics() relies on when it reads faces[0].
    if (font->m_impl->faces.empty())
        return nullptr;
    return font;
}

std::vector<std::filesystem::path> Font::findSystemFonts() {
    std::vector<std::filesystem::path> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME"); home && *home) {
        folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
        folders.emplace_back(std::filesystem::path(home) / ".fonts");
    }
    // CJK-capable faces first (each also carries Latin), then Latin-only fallbacks.
    const std::vector<std::string> preferred = {"wqy-microhei.ttc",
                                                "wqy-zenhei.ttc",
                                                "NotoSansCJK-Regular.ttc",
                                                "NotoSansCJKsc-Regular.otf",
                                                "NotoSansSC-Regular.otf",
                                                "DroidSansFallbackFull.ttf",
                                                "DroidSansFallback.ttf",
                                                "uming.ttc",
                                                "ukai.ttc",
                                                "DejaVuSans.ttf",
                                                "LiberationSans-Regular.ttf",
                                                "FreeSans.ttf"};
    // Runs parallel to the preferred list, so the result is ordered by preference and not by where
    // the directory walk met a file. The first hit for a name wins, which lets earlier folders
    // take precedence over later ones.
    std::vector<std::filesystem::path> found(preferred.size());
    std::error_code ec;
    for (const auto& folder : folders) {
        if (!std::filesystem::is_directory(folder, ec))
            continue;
        auto it = std::filesystem::recursive_directory_iterator(
            folder, std::filesystem::directory_options::skip_permission_denied, ec);
        for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec))
                continue;
            std::string file = it->path().filename().string();
            for (std::size_t i = 0; i < preferred.size(); ++i)
                if (found[i].empty() && file == preferred[i])
                    found[i] = it->path();
        }
    }
    std::vector<std::filesystem::path> out;
    for (auto& f : found)
        if (!f.empty())
            out.push_back(f);
    return out;
}

std::shared_ptr<Font> Font::defaultFont() {
    // The initialiser runs once, and concurrent first callers wait for it. A null result is kept
    // too, so fonts installed later are not noticed until the program restarts.
    static std::shared_ptr<Font> font = [] {
        auto files = findSystemFonts();
        // At most one CJK face and one Latin fallback: each face costs memory and lookups.
        if (files.size() > 2)
            files.resize(2);
        auto f = files.empty() ? nullptr : loadFiles(files);
        if (!f)
            Log::error("No usable font found in the system's font folders; texts will not be drawn");
        else
            Log::info("Font: " + f->name() + " (" + files.front().string() + ")");
        return f;
    }();
    return font;
}

FontMetrics Font::metrics(int pixelSize) {
    pixelSize = std::max(pixelSize, 1);
    auto it = m_impl->metrics.find(pixelSize);
    if (it != m_impl->metrics.end())
        return it->second;
    // glyph() may have left the primary face at another size, so the size is set again before its
    // metrics are read.
    m_impl->setSize(0, pixelSize);
    FT_Face face = m_impl->faces[0];
    FontMetrics m;
    // FreeType reports these values in 26.6 fixed point, 64 units to the pixel: 1152 becomes 18.0.
    m.ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    m.descender = static_cast<float>(face->size->metrics.descender) / 64.0f;
    m.lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    // The descender is negative, so subtracting it adds its depth: 18 - (-5) gives a line height
    // of 23.
    if (m.lineHeight <= 0.0f)
        m.lineHeight = m.ascender - m.descender;
    m_impl->metrics.emplace(pixelSize, m);
    return m;
}

bool Font::hasGlyph(char32_t codePoint) const {
    // Index 0 is FreeType's answer for a code point missing from the character map. Nothing is
    // rasterised or cached here.
    for (FT_Face face : m_impl->faces)
        if (FT_Get_Char_Index(face, codePoint) != 0)
            return true;
    return false;
}

// Shelf packer: fills a row from left to right, starts a new row above the tallest entry when the
// width runs out, and opens a new page when the height runs out. On success the rectangle lies in
// m_pages.back(), and earlier pages are not revisited.
bool Font::place(int w, int h, int& x, int& y) {
    // One empty pixel on each side keeps linear filtering from picking up a neighbour. A glyph 10
    // wide takes 12 columns, so the first starts at x = 1 and the next at x = 13.
    constexpr int pad = 1;
    if (w + 2 * pad > kPageSize || h + 2 * pad > kPageSize)
        return false;
    if (m_pages.empty() || m_shelfX + w + 2 * pad > kPageSize) {
        m_shelfX = 0;
        m_shelfY += m_shelfHeight;
        m_shelfHeight = 0;
    }
    if (m_pages.empty() || m_shelfY + h + 2 * pad > kPageSize) {
        auto page = std::make_shared<Texture>(kPageSize, kPageSize, TextureFormat::Alpha8);
        page->filter = TextureFilter::Linear;
        page->wrap = TextureWrap::Clamp;
        page->name = m_name + " atlas " + std::to_string(m_pages.size());
        page->clearDirty();
        m_pages.push_back(std::move(page));
        m_shelfX = m_shelfY = m_shelfHeight = 0;
    }
    x = m_shelfX + pad;
    y = m_shelfY + pad;
    m_shelfX += w + 2 * pad;
    m_shelfHeight = std::max(m_shelfHeight, h + 2 * pad);
    return true;
}

// The returned reference stays valid while the font lives, because unordered_map does not move its
// elements on a rehash and no entry is erased.
const Glyph& Font::glyph(char32_t codePoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    std::uint64_t key = glyphKey(codePoint, pixelSize);
    auto it = m_impl->glyphs.find(key);
    if (it != m_impl->glyphs.end())
        return it->second;

    Glyph g;
    for (std::size_t f = 0; f < m_impl->faces.size(); ++f) {
        FT_Face face = m_impl->faces[f];
        FT_UInt index = FT_Get_Char_Index(face, codePoint);
        if (index == 0)
            continue;
        m_impl->setSize(f, pixelSize);
        // A face that has the code point but fails to render it is passed over, and the next face
        // gets its turn.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
            continue;
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.present = true;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.bearing = {slot->bitmap_left, slot->bitmap_top};
        g.size = {static_cast<int>(bm.width), static_cast<int>(bm.rows)};
        int x = 0, y = 0;
        // Spaces have no bitmap and skip this block, as does a bitmap too large for a page. Both
        // keep page at -1 but still carry their advance.
        if (g.size.x > 0 && g.size.y > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY &&
            place(g.size.x, g.size.y, x, y)) {
            Texture& page = *m_pages.back();
            auto& px = page.pixels();
            // Bitmap rows come top first; atlas rows are bottom first.
            for (int row = 0; row < g.size.y; ++row) {
                const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
                // Flips the bitmap vertically. A glyph 14 rows high placed at y = 1 puts source
                // row 0 in atlas row 14 and row 13 in atlas row 1.
                int dstRow = y + (g.size.y - 1 - row);
                std::copy(src, src + g.size.x,
                          px.begin() + static_cast<std::ptrdiff_t>(dstRow) * kPageSize + x);
            }
            page.markChanged(x, y, g.size.x, g.size.y);
            g.page = static_cast<int>(m_pages.size() - 1);
            g.uvMin = {static_cast<float>(x) / kPageSize, static_cast<float>(y) / kPageSize};
            g.uvMax = {static_cast<float>(x + g.size.x) / kPageSize,
                       static_cast<float>(y + g.size.y) / kPageSize};
        }
        break;
    }
    // Control characters below U+0020 are not reported, and the set limits the warning to one per
    // code point across all sizes.
    if (!g.present && codePoint >= 0x20 && m_impl->reportedMissing.insert(codePoint).second)
        Log::warning("Font " + m_name + " has no glyph for " + hexCodePoint(codePoint) + "; it is left out");
    // Missing glyphs are cached as well, so the face chain is not searched again for them.
    return m_impl->glyphs.emplace(key, g).first->second;
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            // A sequence cut off by the end of the input becomes a single U+FFFD and ends the
            // decoding.
            if (i + len > s.size()) {
                out.push_back(0xFFFD);
                break;
            }
            // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths
            // 2, 3 and 4. E4 BD A0 starts with 4, grows to 0x13D and ends as U+4F60.
            char32_t v = c & (0x7F >> len);
            bool ok = true;
            for (std::size_t k = 1; k < len; ++k) {
                auto cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80) {
                    ok = false;
                    // Consumes just the bytes before the offending one, so that byte is decoded
                    // afresh as the start of the next character.
                    len = k;
                    break;
                }
                v = (v << 6) | (cc & 0x3F);
            }
            cp = ok ? v : 0xFFFD;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

} // namespace Corvane::Velomir::Platform
