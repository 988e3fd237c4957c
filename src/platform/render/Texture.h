#pragma once
// Textures: RGBA8 colour images (from pixels, procedural, or PNG/JPEG files through stb_image) and
// single-channel coverage images (glyph atlases) that sample as white with the coverage in alpha.
// The pixels stay on the CPU side, so a texture can be edited and re-uploads what changed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Velomir::Platform {

enum class TextureFormat { Rgba8, Alpha8 };
enum class TextureFilter { Nearest, Linear, Trilinear };
enum class TextureWrap { Repeat, Clamp };

class Texture {
public:
    Texture(int width, int height, TextureFormat format = TextureFormat::Rgba8);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    // Rows bottom first (row 0 is v = 0), 4 bytes per pixel.
    static std::shared_ptr<Texture> fromPixels(int width, int height, const std::uint8_t* rgba);
    static std::shared_ptr<Texture> solid(const glm::vec4& color, int size = 4);
    // An image file; nothing (and an error in the log) when it cannot be read.
    static std::shared_ptr<Texture> loadFile(const std::filesystem::path& file);
    // An image asset by resource path without extension ("textures/note_light").
    static std::shared_ptr<Texture> load(std::string_view resourcePath);
    // A vertical gradient, bottom colour to top colour.
    static std::shared_ptr<Texture> verticalGradient(const glm::vec4& bottom, const glm::vec4& top,
                                                     int height = 64);
    // A round spot fading from opaque centre to transparent edge (particles, glows).
    static std::shared_ptr<Texture> softCircle(int size = 64, float hardness = 0.0f);

    // An RGBA8 image that `paint` fills the first time its pixels are read (drawn, sampled or
    // edited): pictures drawn by code cost nothing in a run that never shows them.
    static std::shared_ptr<Texture> painted(int width, int height, std::function<void(Texture&)> paint);

    // Shared 1x1-ish textures used when a material has none.
    static const std::shared_ptr<Texture>& white();

    std::string name;
    int width() const { return m_width; }
    int height() const { return m_height; }
    TextureFormat format() const { return m_format; }
    int bytesPerPixel() const { return m_format == TextureFormat::Rgba8 ? 4 : 1; }

    TextureFilter filter = TextureFilter::Trilinear;
    TextureWrap wrap = TextureWrap::Repeat;

    std::vector<std::uint8_t>& pixels() {
        paintNow();
        return m_pixels;
    }
    const std::vector<std::uint8_t>& pixels() const {
        paintNow();
        return m_pixels;
    }
    glm::vec4 pixel(int x, int y) const;
    void setPixel(int x, int y, const glm::vec4& color);
    // Marks a rectangle (pixels) as changed; only it is uploaded again.
    void markChanged(int x, int y, int w, int h);
    void markChanged() { markChanged(0, 0, m_width, m_height); }

    struct GpuState {
        std::uint32_t texture = 0;
        std::uint64_t context = 0;
        bool uploaded = false;
    };
    GpuState& gpu() const { return m_gpu; }
    // The changed region since the last upload (empty when w or h is 0).
    struct Region {
        int x = 0, y = 0, w = 0, h = 0;
    };
    const Region& dirty() const { return m_dirty; }
    void clearDirty() const { m_dirty = {}; }

private:
    void paintNow() const {
        if (m_paint)
            runPaint();
    }
    void runPaint() const;

    int m_width, m_height;
    TextureFormat m_format;
    mutable std::vector<std::uint8_t> m_pixels;
    mutable std::function<void(Texture&)> m_paint;
    mutable Region m_dirty;
    mutable GpuState m_gpu;
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace Corvane::Velomir::Platform
