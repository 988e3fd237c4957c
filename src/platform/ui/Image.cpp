/*
 * Draws an image as one quad, a partial bar or pie, or a grid of up to nine patches. draw() works
 * out the final colour, rejects invisible or empty images and picks the path; the helpers rely on
 * those checks. Each path works in fractions or edges of the rectangle and derives texture
 * coordinates from the same places, so picture and shape stay aligned. The triangles reach the
 * draw list through the context, which applies the matrix and group alpha.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace Corvane::Velomir::Platform {

void Image::setFillAmount(float amount) {
    // Drawing relies on this range: a larger value would sweep a pie past a full turn or push a
    // bar outside its rectangle.
    m_fill = std::clamp(amount, 0.0f, 1.0f);
}

namespace {

// Shrinks one side and centres the result, using the shown region's size rather than the whole
// texture's. A square region in a 200x100 rectangle gives 100x100, with 50 units free at each
// side. Without a texture or with an empty size the rectangle is returned unchanged.
Rect fitAspect(const Rect& r, const Texture* t, const glm::vec4& uvRect) {
    if (!t)
        return r;
    float w = static_cast<float>(t->width()) * uvRect.z, h = static_cast<float>(t->height()) * uvRect.w;
    if (w <= 0.0f || h <= 0.0f || r.size.x <= 0.0f || r.size.y <= 0.0f)
        return r;
    float aspect = w / h;
    glm::vec2 size = r.size;
    if (size.x / size.y > aspect)
        size.x = size.y * aspect;
    else
        size.y = size.x / aspect;
    return {r.center() - size * 0.5f, size};
}

// Point on the border of the square [-1,1]^2 in the direction of `angle`.
glm::vec2 squarePoint(float angle) {
    glm::vec2 d{std::cos(angle), std::sin(angle)};
    // The larger component of a unit vector is at least about 0.707, so the division cannot hit
    // zero. At 30 degrees, (0.866, 0.5) becomes (1, 0.577), on the right edge.
    float m = std::max(std::abs(d.x), std::abs(d.y));
    return d / m;
}

} // namespace

void Image::draw(UiDrawContext& ctx, const Rect& rect) {
    glm::vec4 color = drawColor();
    if (color.a <= 0.0f || rect.size.x <= 0.0f || rect.size.y <= 0.0f)
        return;
    // Without a sprite there is no texture size to measure borders against, so a sliced image
    // falls through to the plain quad. Sliced images also skip the aspect fit.
    if (type == ImageType::Sliced && sprite) {
        drawSliced(ctx, rect, color);
        return;
    }
    Rect r = preserveAspect ? fitAspect(rect, sprite.get(), uvRect) : rect;
    if (type == ImageType::Filled) {
        drawFilled(ctx, r, color);
        return;
    }
    glm::vec2 a = r.min, b = r.max();
    glm::vec2 u0{uvRect.x, uvRect.y}, u1{uvRect.x + uvRect.z, uvRect.y + uvRect.w};
    const glm::vec2 p[4] = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
    const glm::vec2 uv[4] = {{u0.x, u0.y}, {u0.x, u1.y}, {u1.x, u1.y}, {u1.x, u0.y}};
    ctx.quad(p, uv, color, sprite.get(), material.get());
}

void Image::drawFilled(UiDrawContext& ctx, const Rect& r, const glm::vec4& color) {
    // Leaving here also keeps the radial sweep, a divisor below, from being zero.
    if (m_fill <= 0.0f)
        return;
    glm::vec2 u0{uvRect.x, uvRect.y}, us{uvRect.z, uvRect.w};
    // Own-space point and texture coordinate of a fraction (fx, fy) of the rectangle.
    auto at = [&](glm::vec2 f) { return r.min + f * r.size; };
    auto uvAt = [&](glm::vec2 f) { return u0 + f * us; };
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        glm::vec2 lo{0.0f}, hi{1.0f};
        int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        // Points and texture coordinates are cut by the same fractions, so the picture is
        // uncovered, not squeezed. A fill of 0.25 from the far side covers 0.75 to 1.
        if (fillOrigin == 0)
            hi[axis] = m_fill;
        else
            lo[axis] = 1.0f - m_fill;
        const glm::vec2 f[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
        const glm::vec2 p[4] = {at(f[0]), at(f[1]), at(f[2]), at(f[3])};
        const glm::vec2 uv[4] = {uvAt(f[0]), uvAt(f[1]), uvAt(f[2]), uvAt(f[3])};
        ctx.quad(p, uv, color, sprite.get(), material.get());
        return;
    }
    // Radial: a fan from the centre, through every corner the sweep passes.
    const float pi = glm::pi<float>();
    // The order matches the radial FillOrigin values. Angles grow anticlockwise from the right,
    // which is why a clockwise sweep is negative.
    const float starts[4] = {-pi / 2, 0.0f, pi / 2, pi};
    float start = starts[std::clamp(fillOrigin, 0, 3)];
    float sweep = m_fill * 2.0f * pi * (fillClockwise ? -1.0f : 1.0f);
    std::array<float, 8> angles{};
    std::size_t count = 0;
    angles[count++] = start;
    // Corners of the square sit at odd multiples of 45 degrees; at most four lie inside the sweep.
    for (int k = -8; k <= 8 && count < angles.size() - 1; ++k) {
        float corner = pi / 4 + static_cast<float>(k) * pi / 2;
        // This is the corner's position along the sweep, from 0 to 1 in either direction. From the
        // bottom, half a turn clockwise starts at -90 degrees and sweeps -180, so the corners at
        // -135 and -225 give 0.25 and 0.75. Corners at the ends are left out, since the start and
        // end angles already stand there.
        float rel = (corner - start) / sweep;
        if (rel > 1e-5f && rel < 1.0f - 1e-5f)
            angles[count++] = corner;
    }
    // Corners in sweep order (a handful of them: insertion sort).
    for (std::size_t i = 2; i < count; ++i)
        for (std::size_t j = i; j > 1 && (angles[j] - start) / sweep < (angles[j - 1] - start) / sweep; --j)
            std::swap(angles[j], angles[j - 1]);
    angles[count++] = start + sweep;
    glm::vec2 centerF{0.5f};
    for (std::size_t i = 0; i + 1 < count; ++i) {
        // Maps the square from -1..1 to fractions 0..1. Since neighbouring angles have no corner
        // between them, each triangle's outer side lies flat on one edge of the rectangle.
        glm::vec2 fa = squarePoint(angles[i]) * 0.5f + 0.5f;
        glm::vec2 fb = squarePoint(angles[i + 1]) * 0.5f + 0.5f;
        const glm::vec2 p[3] = {at(centerF), at(fa), at(fb)};
        const glm::vec2 uv[3] = {uvAt(centerF), uvAt(fa), uvAt(fb)};
        ctx.triangle(p, uv, color, sprite.get(), material.get());
    }
}

void Image::drawSliced(UiDrawContext& ctx, const Rect& r, const glm::vec4& color) {
    const Texture& t = *sprite;
    glm::vec2 texSize{static_cast<float>(t.width()) * uvRect.z, static_cast<float>(t.height()) * uvRect.w};
    // Borders in own-space units, shrunk evenly when the rectangle is smaller than both together.
    glm::vec2 lo{border.x, border.y}, hi{border.z, border.w};
    for (int axis = 0; axis < 2; ++axis) {
        float sum = lo[axis] + hi[axis];
        if (sum > r.size[axis] && sum > 0.0f) {
            // Borders of 30 and 10 in a width of 20 are halved to 15 and 5, so they meet and the
            // middle column is left empty.
            float k = r.size[axis] / sum;
            lo[axis] *= k;
            hi[axis] *= k;
        }
    }
    float xs[4] = {r.min.x, r.min.x + lo.x, r.max().x - hi.x, r.max().x};
    float ys[4] = {r.min.y, r.min.y + lo.y, r.max().y - hi.y, r.max().y};
    glm::vec2 u0{uvRect.x, uvRect.y};
    // These use the original border widths, not the shrunk ones, so a small panel squeezes its
    // whole border picture instead of cropping it.
    float us[4] = {0.0f, border.x / texSize.x, 1.0f - border.z / texSize.x, 1.0f};
    float vs[4] = {0.0f, border.y / texSize.y, 1.0f - border.w / texSize.y, 1.0f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // A zero border or a middle squeezed to nothing gives an empty patch, which is
            // skipped.
            if (xs[i + 1] - xs[i] <= 0.0f || ys[j + 1] - ys[j] <= 0.0f)
                continue;
            const glm::vec2 p[4] = {
                {xs[i], ys[j]}, {xs[i], ys[j + 1]}, {xs[i + 1], ys[j + 1]}, {xs[i + 1], ys[j]}};
            auto uv = [&](int a, int b) { return u0 + glm::vec2(us[a] * uvRect.z, vs[b] * uvRect.w); };
            const glm::vec2 q[4] = {uv(i, j), uv(i, j + 1), uv(i + 1, j + 1), uv(i + 1, j)};
            ctx.quad(p, q, color, sprite.get(), material.get());
        }
}

} // namespace Corvane::Velomir::Platform
