/*
 * Flies levels 0 to 9 offscreen on autoplay up to a fixed moment, hides the interface and the
 * notes, and saves the picture cut to the page's shape. RunBookPages goes through the levels,
 * RenderPage gives each its own session and data folder, and PagePixels crops and shrinks the
 * frame. A level that fails is counted and the rest still run; the exit status tells whether there
 * was such a failure.
 */
#include "app/BookPagesCommand.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"

namespace Corvane::Velomir::App {

using namespace Platform;

namespace {

// Game seconds into a level at which its page is taken: the lead-in is over and the route shows
// its scenery.
constexpr double kPageMoment = 24.0;

// The middle of the frame at the page's shape, averaged down to width x height.
PixelImage PagePixels(const PixelImage& frame, int width, int height) {
    // Full height is tried first, and the height shrinks only if the frame is too narrow. A
    // 1920x1080 frame for a 300x400 page: aspect 0.75, crop 810x1080, starting at x0 = 555. Both
    // page sizes must be above zero.
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    int cropH = frame.height;
    int cropW = std::min(frame.width, static_cast<int>(static_cast<float>(cropH) * aspect));
    cropH = std::min(cropH, static_cast<int>(static_cast<float>(cropW) / aspect));
    int x0 = (frame.width - cropW) / 2, y0 = (frame.height - cropH) / 2;
    PixelImage out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The source columns for one page pixel. With a crop 810 wide and a page 300 wide, x =
            // 1 covers offsets 2 to 4 (810/300 = 2, 1620/300 = 5, end excluded). The max keeps at
            // least one column when the page is larger than the crop, so the division by n below
            // never meets zero.
            int sx0 = x0 + x * cropW / width, sx1 = std::max(sx0 + 1, x0 + (x + 1) * cropW / width);
            int sy0 = y0 + y * cropH / height, sy1 = std::max(sy0 + 1, y0 + (y + 1) * cropH / height);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx) {
                    glm::u8vec4 p = frame.at(sx, sy);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
                }
            unsigned n = static_cast<unsigned>((sx1 - sx0) * (sy1 - sy0));
            std::uint8_t* px = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<std::uint8_t>(sum[c] / n);
            // The page is opaque whatever alpha the frame carried.
            px[3] = 255;
        }
    return out;
}

bool RenderPage(int level, const std::filesystem::path& file, int width, int height,
                const std::filesystem::path& scratch) {
    SessionOptions session;
    session.presentation = Presentation::Offscreen;
    // A folder per level keeps what one session saves from changing how the next level starts.
    session.dataDir = (scratch / ("level" + std::to_string(level))).string();
    session.autoplay = true;
    GameSession game(session);
    game.Boot();
    Engine& engine = game.engine();
    bool started = game.StartLevel(level);
    while (started && engine.time().time < kPageMoment && !game.LevelRefused() && !game.quitRequested())
        game.Frame();
    if (!started || game.LevelRefused()) {
        // A level still without its song: its page shows the book's plain paper until it has one.
        Log::warning("Level " + std::to_string(level) + " cannot be flown yet, so its page has no picture");
        // Counts as success, so the command does not fail over it; no file is written, and a page
        // from an earlier run stays.
        return true;
    }
    // The scenery alone: no interface, no rings.
    if (SceneObject* ui = engine.find("Flight/Cameras/RealCameraContainer/RealCamera/VRCameraUI"))
        ui->setActive(false);
    if (GameManager* gm = GameManager::instance)
        if (gm->noteManager)
            gm->noteManager->setActive(false);
    RenderSystem* render = engine.subsystem<RenderSystem>();
    PixelImage frame;
    if (!render)
        return false;
    // The last frame was drawn with the interface and notes still on, so it is drawn again before
    // the pixels are read. No game frame runs in between, so the moment stays the same.
    render->renderNow();
    if (!render->readPixels(frame) || frame.width == 0)
        return false;
    return SavePng(PagePixels(frame, width, height), file);
}

} // namespace

int RunBookPages(const std::string& folder, int width, int height) {
    Log::setMinimumLevel(LogLevel::Warning);
    std::filesystem::path out(folder);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::filesystem::path scratch = out / ".data";
    int failed = 0;
    for (int level = 0; level < 10; ++level) {
        std::filesystem::path file = out / ("page" + std::to_string(level) + ".png");
        if (!RenderPage(level, file, width, height, scratch)) {
            Log::error("The page picture of level " + std::to_string(level) + " could not be rendered");
            ++failed;
        }
    }
    // Removed only after the last session has ended. An error here does not change the exit
    // status.
    std::filesystem::remove_all(scratch, ec);
    return failed == 0 ? 0 : 1;
}

} // namespace Corvane::Velomir::App
