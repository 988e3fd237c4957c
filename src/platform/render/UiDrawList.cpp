/*
 * Appends quads and triangles to shared vertex and index lists and groups neighbouring ones with
 * equal texture and material into a batch.
 */
#include "platform/render/UiDrawList.h"

namespace Corvane::Velomir::Platform {

// Must run after the indices are appended, since it counts back from the end: with 9 indices and a
// count of 3, a new batch starts at 6. Just the last batch can grow, because joining an earlier
// one would change the drawing order.
void UiDrawList::extend(const Texture* texture, const Material* material, std::uint32_t count) {
    if (batches.empty() || batches.back().texture != texture || batches.back().material != material)
        batches.push_back({texture, material, static_cast<std::uint32_t>(indices.size()) - count, 0});
    batches.back().indexCount += count;
}

void UiDrawList::addQuad(const UiVertex& a, const UiVertex& b, const UiVertex& c, const UiVertex& d,
                         const Texture* texture, const Material* material) {
    auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    // Two triangles share the diagonal a-c; with base 4 the indices are 4, 5, 6 and 4, 6, 7.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    extend(texture, material, 6);
}

void UiDrawList::addTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, const Texture* texture,
                             const Material* material) {
    auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
    extend(texture, material, 3);
}

} // namespace Corvane::Velomir::Platform
