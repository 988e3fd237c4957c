// A long note's trail reads over the light levels' snow, ice, cloud and sand: each level is flown
// by the pilot until a trail hangs in view, large enough to judge, and the drawn frame is measured.
//
// The trail's own pixels are found by drawing the same frame twice, with the trail and without it:
// what changes is the trail, whatever else is in view. The ring of pixels up to three beyond it,
// untouched, is what the eye reads it against. A graphic that must be seen wants a contrast of 3:1
// with what lies beside it, as the web's accessibility guidelines reckon it from relative
// luminance; a tenth of the trail at least (its core or its edges, bright or dark) must reach it.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "notes/H_LongNote.h"
#include "notes/H_NoteManager.h"
#include "notes/H_NotePool.h"
#include "platform/core/SceneObject.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderSystem.h"
#include "support/Contrast.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;

constexpr double kMinimumContrast = 3.0;
// The share of the trail's pixels that must stand out that far.
constexpr double kMinimumShare = 0.1;
// A trail smaller than this on screen is too far off to judge; the pilot flies on.
constexpr int kMinimumPixels = 1500;

double Luminance(const std::uint8_t* p) {
    return Testing::RelativeLuminance(p[0], p[1], p[2]);
}

struct Reading {
    int trailPixels = 0;
    int ringPixels = 0;
    // Of the trail's pixels, the share standing kMinimumContrast from the ring's mean.
    double share = 0.0;
};

Reading Measure(RenderSystem& render, LineRenderer& line) {
    PixelImage shown, without;
    render.renderNow();
    EXPECT_TRUE(render.readPixels(shown));
    const std::vector<MaterialPtr> materials = line.materials();
    line.setMaterials({});
    render.renderNow();
    EXPECT_TRUE(render.readPixels(without));
    line.setMaterials(materials);

    const int w = shown.width, h = shown.height;
    auto pixel = [w](const PixelImage& image, int x, int y) {
        return &image.rgba[static_cast<std::size_t>((y * w + x) * 4)];
    };
    std::vector<char> trail(static_cast<std::size_t>(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t *a = pixel(shown, x, y), *b = pixel(without, x, y);
            const int d = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
            trail[static_cast<std::size_t>(y * w + x)] = d > 12;
        }
    Reading reading;
    double ring = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (trail[static_cast<std::size_t>(y * w + x)]) {
                ++reading.trailPixels;
                continue;
            }
            bool near = false;
            for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < w && ny < h &&
                           trail[static_cast<std::size_t>(ny * w + nx)];
                }
            if (near) {
                ring += Luminance(pixel(shown, x, y));
                ++reading.ringPixels;
            }
        }
    if (reading.trailPixels == 0 || reading.ringPixels == 0)
        return reading;
    const double around = ring / reading.ringPixels;
    int standing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (trail[static_cast<std::size_t>(y * w + x)]) {
                const double l = Luminance(pixel(shown, x, y));
                standing += Testing::ContrastRatio(l, around) >= kMinimumContrast;
            }
    reading.share = static_cast<double>(standing) / reading.trailPixels;
    return reading;
}

// A trail fully in the air: built, its head not yet eaten.
LineRenderer* TrailInView(GameManager& gm) {
    SceneObject* manager = gm.noteManager.get();
    auto* scheduler = manager ? manager->getComponent<Notes::H_NoteManager>() : nullptr;
    if (!scheduler || !scheduler->notePool)
        return nullptr;
    for (const Ref<SceneObject>& slot : scheduler->notePool->longNotes) {
        SceneObject* object = slot.get();
        auto* longNote =
            object && object->activeInHierarchy() ? object->getComponent<Notes::H_LongNote>() : nullptr;
        if (longNote && longNote->positions.size() >= 4 && longNote->ball && longNote->ball->activeSelf() &&
            longNote->m_renderer)
            return longNote->m_renderer.get();
    }
    return nullptr;
}

class LongNoteTrailLegibility : public ::testing::TestWithParam<int> {};

TEST_P(LongNoteTrailLegibility, ATrailStandsOutFromTheSceneryAroundIt) {
    const int level = GetParam();
    Testing::TempDir data;
    App::SessionOptions options;
    options.presentation = App::Presentation::Offscreen;
    options.dataDir = data.path().string();
    options.autoplay = true;
    options.seed = 11;
    App::GameSession game(options);
    game.Boot();
    ASSERT_TRUE(game.StartLevel(level));
    Engine& engine = game.engine();
    auto& render = *engine.subsystem<RenderSystem>();

    // Every long note of the first minute and a half that comes near enough is judged; at least
    // two must (the deadline is generous: the first trails come within 20 s on every level).
    int judged = 0;
    Reading worst{0, 0, 1.0};
    for (int frame = 0; frame < 60 * 90 && judged < 3; ++frame) {
        game.Frame();
        if (frame % 6 != 0)
            continue;
        LineRenderer* line = TrailInView(*GameManager::instance);
        if (!line)
            continue;
        const Reading r = Measure(render, *line);
        if (r.trailPixels < kMinimumPixels)
            continue;
        ++judged;
        if (r.share < worst.share)
            worst = r;
        // The next trail, not this one again.
        while (TrailInView(*GameManager::instance) == line && frame < 60 * 90) {
            game.Frame();
            ++frame;
        }
    }
    ASSERT_GE(judged, 2) << "level " << level << ": no trail came near enough to judge";
    EXPECT_GE(worst.share, kMinimumShare)
        << "level " << level << ": of " << worst.trailPixels << " trail pixels, a share of " << worst.share
        << " stands " << kMinimumContrast << ":1 from the " << worst.ringPixels << " around it";
}

// The levels of light ground and sky: snow, ice, cloud, sand.
INSTANTIATE_TEST_SUITE_P(LightLevels, LongNoteTrailLegibility, ::testing::Values(0, 2, 3, 4, 6, 9),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

} // namespace
} // namespace Corvane::Velomir
