#pragma once
// The rendering subsystem: opens the window (or an offscreen one headless), pumps SDL events in the
// frame's input step, and in the render step draws every enabled camera in depth order, the UI that
// belongs to each camera, the overlay UI, and last each camera's fade overlay. Without any GL
// context it falls back to drawing nothing (with a warning), so the game still runs.
//
//   auto& render = engine.addSubsystem<RenderSystem>(engine, RenderOptions{...});
//   render.window()->addEventListener([&](const SDL_Event& e) { ... });   // one SDL event pump
//   render.saveScreenshot("last.png");                                    // the last frame as PNG
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/RenderContext.h"
#include "platform/render/UiDrawList.h"
#include "platform/render/Window.h"

namespace Corvane::Velomir::Platform {

enum class RenderBackend {
    Auto,     // OpenGL ES 3.0, or nothing drawn when no context can be made
    OpenGLES, // the same, but failing to get a context is an error in the log
    Null      // no window, nothing drawn (tests that draw nothing)
};

struct RenderOptions {
    RenderBackend backend = RenderBackend::Auto;
    // No visible window: SDL's offscreen video driver (unless SDL_VIDEODRIVER says otherwise), and
    // frames are rendered and kept for screenshots but not presented.
    bool headless = false;
    WindowOptions window;
    // Multisampling of the frame: -1 picks 4 with a window on a GPU, none headless or on a CPU
    // rasteriser.
    int samples = -1;
    // Draw in every frame's render step. Headless runs that only want a picture at the end turn it
    // off and call renderNow() before reading the frame: software rasterising every frame would
    // cost far more than the game itself.
    bool drawEveryFrame = true;
};

// Pixels of a frame, rows bottom first (as screen points count them), 4 bytes per pixel.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    glm::u8vec4 at(int x, int y) const;
};

// Writes an image (rows bottom first, as frames are read) as an opaque PNG, whole or not at all
// (platform/core/FileWrite.h: a path that exists and is not a regular file is refused); false, with
// an error in the log, when the file cannot be written.
bool SavePng(const PixelImage& image, const std::filesystem::path& file);

class RenderSystem : public Subsystem {
public:
    explicit RenderSystem(Engine& engine, RenderOptions options = {});
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // A real GL context draws the frames.
    bool hasGpu() const { return m_gl != nullptr; }
    Window* window() const { return m_window.get(); }
    // The frame size in pixels (the drawable size, or the requested size without a window).
    glm::ivec2 targetSize() const;
    const FrameStats& lastFrameStats() const { return m_stats; }
    const RenderOptions& options() const { return m_options; }

    void addUiHook(UiRenderHook* hook);
    void removeUiHook(UiRenderHook* hook);

    // Draws a frame now, outside the frame loop (tests, pictures of scenes).
    void renderNow();
    // Waits for the GPU to finish the frames given so far (timing).
    void finish();
    // Frames drawn but not yet finished by the GPU: never more than two, so memory stays flat.
    std::size_t framesInFlight() const { return m_gl ? m_gl->framesInFlight() : 0; }
    // The last frame drawn; false when nothing has been drawn (no GL, or no frame yet).
    bool readPixels(PixelImage& out);
    // Writes the last frame as an opaque PNG; false (with an error in the log) when it cannot.
    bool saveScreenshot(const std::filesystem::path& file);

    void pollInput(Engine& engine) override;
    void render(Engine& engine) override;
    // A new scene is put on the device over the frames after it was built, a slice per frame, so
    // that its first shown frame does not stall; its load is done when all of it is there.
    void sceneBuilt(Engine& engine) override;
    bool sceneReady(Engine& engine) override;
    // Time a frame gives to putting a new scene on the device; headless, where runs must repeat
    // frame for frame, a fixed amount of work instead (GlRenderer::warmUp's measure: vertices
    // uploaded, and a program's first draw).
    static constexpr double kWarmUpSliceSeconds = 0.012;
    static constexpr std::size_t kHeadlessWarmUpSlice = 50000;
    // Frames drawn as they come also spread a scene built in steps over the frames after its load:
    // so much time a frame, or headless so many steps.
    static constexpr double kSceneBuildSliceSeconds = 0.010;
    static constexpr int kHeadlessSceneBuildSteps = 6;

private:
    void drawFrame();
    void warmUpSlice(double until);
    Engine& m_engine;
    RenderOptions m_options;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<GlRenderer> m_gl;
    std::vector<UiRenderHook*> m_uiHooks;
    std::vector<Camera*> m_cameras;
    RenderContext m_context;
    RenderContext m_warmContext;
    std::vector<Ref<Renderer>> m_warmQueue;
    std::vector<Ref<Camera>> m_warmSkies;
    std::size_t m_warmNext = 0;
    UiDrawList m_uiScreen, m_uiWorld, m_uiOverlay, m_uiCover;
    FrameStats m_stats;
    bool m_drewFrame = false;
    int m_samples = 0;
};

} // namespace Corvane::Velomir::Platform
