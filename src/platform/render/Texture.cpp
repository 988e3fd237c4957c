/*
 * Keeps images in CPU memory and notes which rectangle has changed, so that a renderer can upload
 * just that part. The factories start from the zero-filled buffer made by the constructor and fill
 * it from pixels, an image file or a formula, or leave a paint function to fill it later. Reads
 * and writes through the accessors run that pending paint first, so callers never see the blank
 * buffer. Edits through setPixel grow one shared dirty rectangle; code that writes through
 * pixels() has to call markChanged itself.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/GpuResource.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Corvane::Velomir::Platform {

namespace {
// Rounds to the nearest step instead of truncating: 0.5 becomes 127.5 and is stored as 128, so it
// reads back as about 0.502. Values outside 0 to 1 are clamped first, because they would not fit a
// byte.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
} // namespace

// Sizes below 1 are raised to 1, so there is at least one pixel and the clamping in pixel() has a
// valid range. The buffer size is computed from the clamped members, which must therefore be
// initialised before m_pixels.
Texture::Texture(int width, int height, TextureFormat format)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_format(format),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) *
                   (format == TextureFormat::Rgba8 ? 4u : 1u),
               0) {
    // The whole image starts as changed, so the first upload covers all of it.
    m_dirty = {0, 0, m_width, m_height};
}

Texture::~Texture() {
    // The context goes along with the handle because a GL texture name has meaning only for the
    // context that made it.
    Gpu::release(Gpu::Kind::Texture, m_gpu.texture, m_gpu.context);
}

// The source must hold width * height * 4 bytes, which are copied, so the caller keeps ownership.
// A null pointer leaves the image zero-filled, which is transparent black.
std::shared_ptr<Texture> Texture::fromPixels(int width, int height, const std::uint8_t* rgba) {
    auto t = std::make_shared<Texture>(width, height);
    if (rgba)
        std::copy(rgba, rgba + t->m_pixels.size(), t->m_pixels.begin());
    return t;
}

std::shared_ptr<Texture> Texture::painted(int width, int height, std::function<void(Texture&)> paint) {
    auto t = std::make_shared<Texture>(width, height);
    t->m_paint = std::move(paint);
    return t;
}

// Expects a pending painter, which paintNow checks. It is const because even a read can trigger
// it, which is why the pixels, painter and dirty region are mutable.
void Texture::runPaint() const {
    // Taken first: the painter writes through the same accessors that brought us here.
    auto paint = std::move(m_paint);
    // A moved-from std::function is not guaranteed to be empty. Without this reset, paintNow could
    // find a painter again inside paint() and recurse.
    m_paint = nullptr;
    paint(const_cast<Texture&>(*this));
    // Set after painting, since the painter may write through pixels() without marking anything.
    m_dirty = {0, 0, m_width, m_height};
}

std::shared_ptr<Texture> Texture::solid(const glm::vec4& color, int size) {
    auto t = std::make_shared<Texture>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t->setPixel(x, y, color);
    t->filter = TextureFilter::Nearest;
    t->name = "Solid";
    return t;
}

std::shared_ptr<Texture> Texture::loadFile(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    // Image files store the top row first; textures keep the bottom row first.
    stbi_set_flip_vertically_on_load(1);
    // The final 4 makes stb_image expand every file to RGBA, the layout fromPixels copies; n
    // receives the file's own channel count and is not used.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        Log::error("Cannot read image '" + file.string() + "': " + std::string(stbi_failure_reason()));
        return nullptr;
    }
    // fromPixels copies the data, so the stb_image buffer can be freed right after it.
    auto t = fromPixels(w, h, data);
    stbi_image_free(data);
    t->name = file.stem().string();
    return t;
}

// Tries the listed extensions through the resource lookup. A missing asset is logged here and an
// unreadable one in loadFile; both return null.
std::shared_ptr<Texture> Texture::load(std::string_view resourcePath) {
    auto file = Resources::resolve(resourcePath, {".png", ".jpg", ".jpeg", ".tga", ".bmp"});
    if (!file) {
        Log::error("No image asset '" + std::string(resourcePath) + "'");
        return nullptr;
    }
    return loadFile(*file);
}

std::shared_ptr<Texture> Texture::verticalGradient(const glm::vec4& bottom, const glm::vec4& top,
                                                   int height) {
    auto t = std::make_shared<Texture>(1, height);
    // With height 64, row 0 gets 0/63 = 0, the exact bottom colour, and row 63 gets 63/63 = 1, the
    // exact top colour. A height of 1 divides by 1 rather than 0 and yields the bottom colour.
    for (int y = 0; y < height; ++y)
        t->setPixel(
            0, y, glm::mix(bottom, top, static_cast<float>(y) / static_cast<float>(std::max(height - 1, 1))));
    // Repeating would let linear filtering blend the top row with the bottom row at the edges.
    t->wrap = TextureWrap::Clamp;
    t->filter = TextureFilter::Linear;
    t->name = "Gradient";
    return t;
}

std::shared_ptr<Texture> Texture::softCircle(int size, float hardness) {
    auto t = std::make_shared<Texture>(size, size);
    float r = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance of the pixel's centre from the image centre, in radii: 0 in the middle, 1
            // on the circle, and about 1.39 for the corner pixel of a 64-pixel image.
            float d =
                glm::length(glm::vec2(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r)) /
                r;
            // Hardness is the fraction of the radius that stays opaque. With 0.5, a distance of
            // 0.75 gives 0.25 / 0.5 = 0.5, and anything up to 0.5 gives 1. The lower bound on the
            // divisor avoids dividing by zero at hardness 1.
            float edge = std::clamp((1.0f - d) / std::max(1.0f - hardness, 1e-3f), 0.0f, 1.0f);
            // Smoothstep flattens the fade at both ends, so no ring shows where it starts or
            // stops; 0.5 stays 0.5.
            float a = edge * edge * (3.0f - 2.0f * edge);
            t->setPixel(x, y, {1, 1, 1, a});
        }
    t->wrap = TextureWrap::Clamp;
    t->filter = TextureFilter::Linear;
    t->name = "SoftCircle";
    return t;
}

// Built on the first call and shared by all callers afterwards, so editing it changes every user
// of it.
const std::shared_ptr<Texture>& Texture::white() {
    static const std::shared_ptr<Texture> tex = [] {
        auto t = solid(glm::vec4(1.0f), 2);
        t->name = "White";
        return t;
    }();
    return tex;
}

// Coordinates outside the image read the nearest edge pixel, whereas setPixel ignores them.
glm::vec4 Texture::pixel(int x, int y) const {
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    paintNow();
    std::size_t i = (static_cast<std::size_t>(y) * m_width + x) * bytesPerPixel();
    if (m_format == TextureFormat::Alpha8)
        return {1, 1, 1, m_pixels[i] / 255.0f};
    return {m_pixels[i] / 255.0f, m_pixels[i + 1] / 255.0f, m_pixels[i + 2] / 255.0f,
            m_pixels[i + 3] / 255.0f};
}

void Texture::setPixel(int x, int y, const glm::vec4& color) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    // A pending painter must run before the write, or it would later paint over this pixel.
    paintNow();
    std::size_t i = (static_cast<std::size_t>(y) * m_width + x) * bytesPerPixel();
    if (m_format == TextureFormat::Alpha8) {
        m_pixels[i] = toByte(color.a);
    } else {
        m_pixels[i] = toByte(color.r);
        m_pixels[i + 1] = toByte(color.g);
        m_pixels[i + 2] = toByte(color.b);
        m_pixels[i + 3] = toByte(color.a);
    }
    markChanged(x, y, 1, 1);
}

// Keeps one bounding rectangle, not a list: {2, 2, 1, 1} joined with {5, 3, 1, 1} becomes {2, 2,
// 4, 2}, including pixels that did not change. The rectangle is not clipped, so callers must keep
// it inside the image.
void Texture::markChanged(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0)
        return;
    if (m_dirty.w <= 0 || m_dirty.h <= 0) {
        m_dirty = {x, y, w, h};
        return;
    }
    int x0 = std::min(m_dirty.x, x), y0 = std::min(m_dirty.y, y);
    int x1 = std::max(m_dirty.x + m_dirty.w, x + w), y1 = std::max(m_dirty.y + m_dirty.h, y + h);
    m_dirty = {x0, y0, x1 - x0, y1 - y0};
}

} // namespace Corvane::Velomir::Platform
