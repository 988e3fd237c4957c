/*
 * Runs the drawing side of an engine: opens a window and GL renderer, then turns the scene's
 * registered cameras, renderers and lights into frames. Without a GL renderer, drawing and input
 * calls do nothing and the rest of the engine carries on. After a scene is built, sceneBuilt
 * queues whatever the device has not yet prepared, drawFrame works through that queue a slice at a
 * time, and sceneReady reports when it is empty. Frames can be read back or saved as PNG once one
 * has been drawn.
 */
#include "platform/render/RenderSystem.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/FileWrite.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/WallClock.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderScene.h"
#include "platform/render/Renderer.h"

#if __has_include("platform/anim/CameraFader.h")
#include "platform/anim/CameraFader.h"
// Defined only when the fader's header can be found, so the renderer also builds without the
// animation code; drawFrame then leaves out the fader step.
#define VELOMIR_HAS_CAMERA_FADER 1
#endif

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Corvane::Velomir::Platform {

// Outside the picture it gives transparent black instead of reading out of bounds. Rows are stored
// bottom first, four bytes a pixel: in a picture 4 wide, (1, 2) starts at byte (2 * 4 + 1) * 4 =
// 36.
glm::u8vec4 PixelImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return glm::u8vec4(0);
    std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

RenderSystem::RenderSystem(Engine& engine, RenderOptions options)
    : m_engine(engine), m_options(std::move(options)) {
    // Done before the early return, so the environment starts from its defaults with the Null
    // backend too.
    RenderScene::of(engine).environment = {};
    if (m_options.backend == RenderBackend::Null)
        return;
    WindowOptions wo = m_options.window;
    if (m_options.headless) {
        wo.hidden = true;
        wo.fullscreen = false;
        wo.vsync = false;
        // A driver already chosen through the environment wins over the offscreen one; an empty
        // variable counts as unset.
        const char* env = std::getenv("SDL_VIDEODRIVER");
        if (!env || !*env)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    std::string error;
    m_window = Window::create(wo, &error);
    if (m_window) {
        auto gl = std::make_unique<GlRenderer>();
        if (gl->init(error))
            m_gl = std::move(gl);
        else
            m_window.reset();
    }
    // Either opening the window or starting GL may have failed. Both members are empty from here
    // on, so the other methods test just the one they use. It is an error only when OpenGL ES was
    // asked for by name.
    if (!m_gl) {
        std::string text = "No OpenGL ES 3.0 context (" + error + "); nothing will be drawn";
        if (m_options.backend == RenderBackend::OpenGLES)
            Log::error(text);
        else
            Log::warning(text);
        return;
    }
    // Multisampling by default only on a real GPU: on a CPU rasteriser it costs more than it shows.
    m_samples = m_options.samples >= 0 ? m_options.samples : (m_options.headless || m_gl->software() ? 0 : 4);
    Log::info("Renderer: OpenGL ES on " + m_gl->deviceName() + " (SDL video driver '" +
              m_window->videoDriver() + "', " + std::to_string(m_samples) + "x multisampling)");
    m_gl->prepareShaders();
    // Headless runs pace scene building by a number of steps, windowed ones by seconds per slice.
    if (m_options.drawEveryFrame)
        engine.setSceneBuildPace(m_options.headless ? SceneBuildPace{kHeadlessSceneBuildSteps, 0.0}
                                                    : SceneBuildPace{0, kSceneBuildSliceSeconds});
}

RenderSystem::~RenderSystem() {
    m_engine.setSceneBuildPace({});
    // The GL objects go before the context that made them.
    m_gl.reset();
    m_window.reset();
    // Entries are keyed by the engine's address, so one left behind could be picked up by a later
    // engine created at the same address.
    RenderScene::forget(m_engine);
}

glm::ivec2 RenderSystem::targetSize() const {
    // Without a window the requested size stands in, at least 1 by 1, so that callers never divide
    // by zero.
    if (m_window)
        return m_window->drawableSize();
    return {std::max(m_options.window.width, 1), std::max(m_options.window.height, 1)};
}

// Hooks are not owned: each must be removed before it is destroyed. Null and repeated hooks are
// ignored, and within a layer hooks are asked in the order they were added.
void RenderSystem::addUiHook(UiRenderHook* hook) {
    if (hook && std::find(m_uiHooks.begin(), m_uiHooks.end(), hook) == m_uiHooks.end())
        m_uiHooks.push_back(hook);
}

void RenderSystem::removeUiHook(UiRenderHook* hook) {
    std::erase(m_uiHooks, hook);
}

void RenderSystem::pollInput(Engine& engine) {
    if (!m_window)
        return;
    m_window->pumpEvents();
    if (m_window->closeRequested())
        engine.requestQuit();
}

void RenderSystem::render(Engine&) {
    if (m_options.drawEveryFrame)
        drawFrame();
}

void RenderSystem::sceneBuilt(Engine&) {
    // Cleared before the early return, so nothing queued for the previous scene lingers.
    m_warmQueue.clear();
    m_warmSkies.clear();
    m_warmNext = 0;
    // Only frames drawn as they come have a first frame to keep smooth.
    if (!m_gl || !m_options.drawEveryFrame)
        return;
    m_gl->forgetWarmUps();
    // Inactive ones too: the objects kept across loads (the aeroplane, its cameras) and the pools
    // are switched on as the scene starts, in the frame that first shows them.
    for (Camera* camera : m_engine.findObjectsOfType<Camera>(true))
        if (camera->skyMaterial)
            m_warmSkies.emplace_back(camera);
    for (Renderer* r : m_engine.findObjectsOfType<Renderer>(true)) {
        m_warmContext.beginEverything();
        r->collect(m_warmContext);
        for (const DrawItem& item : m_warmContext.items)
            if (!m_gl->isWarm(item)) {
                // One unprepared draw is enough to queue the renderer, once; warmUpSlice collects
                // its draws afresh rather than keeping pointers to meshes and materials across
                // frames.
                m_warmQueue.emplace_back(r);
                break;
            }
    }
}

bool RenderSystem::sceneReady(Engine&) {
    // The queue keeps its finished entries until the last is done. With three renderers queued,
    // m_warmNext at 2 means not ready; at 3 the queue is cleared and the scene is ready. The index
    // moves only while frames are drawn.
    if (m_warmNext >= m_warmQueue.size() && m_warmSkies.empty()) {
        m_warmQueue.clear();
        m_warmNext = 0;
    }
    return m_warmQueue.empty() && m_warmSkies.empty();
}

// Prepares all waiting skies, then renderers until the budget is spent. The budget is checked
// after a whole renderer, so a slice always makes progress but may overrun. Headless runs count
// the cost that warmUp returns instead of reading the clock, so machine speed does not decide
// where a slice ends.
void RenderSystem::warmUpSlice(double until) {
    std::size_t cost = 0;
    m_gl->beginWarmUp();
    for (const Ref<Camera>& camera : m_warmSkies)
        if (camera && camera->skyMaterial) {
            DrawItem sky;
            sky.material = camera->skyMaterial.get();
            if (sky.material->shader()->desc().input == VertexInput::ScreenQuad && !m_gl->isWarm(sky))
                m_gl->warmUp(sky);
        }
    m_warmSkies.clear();
    while (m_warmNext < m_warmQueue.size()) {
        Renderer* r = m_warmQueue[m_warmNext++].get();
        // The renderer may have been destroyed since it was queued.
        if (!r)
            continue;
        m_warmContext.beginEverything();
        r->collect(m_warmContext);
        for (const DrawItem& item : m_warmContext.items)
            if (!m_gl->isWarm(item))
                cost += m_gl->warmUp(item);
        if (m_options.headless ? cost >= kHeadlessWarmUpSlice : WallClock::current().seconds() >= until)
            break;
    }
    m_gl->endWarmUp();
}

void RenderSystem::renderNow() {
    drawFrame();
}

void RenderSystem::drawFrame() {
    if (!m_gl)
        return;
    const double started = WallClock::current().seconds();
    glm::ivec2 size = targetSize();
    m_gl->beginFrame(size, m_samples);
    // The deadline counts from the start of the frame, so time spent in beginFrame comes out of
    // the slice.
    if (m_warmNext < m_warmQueue.size() || !m_warmSkies.empty())
        warmUpSlice(started + kWarmUpSliceSeconds);

    RenderScene& scene = RenderScene::of(m_engine);
    PassLighting lighting;
    lighting.environment = scene.environment;
    lighting.time = static_cast<float>(m_engine.time().time);
    lighting.unscaledTime = static_cast<float>(m_engine.time().unscaledTime);
    if (Light* sun = scene.sun()) {
        lighting.hasLight = true;
        lighting.lightDirection = sun->direction();
        lighting.lightColor = glm::vec3(sun->color) * sun->intensity;
    }

    // Sorting a copy leaves the scene's own list in the order cameras were enabled. Lower depths
    // draw first and ties keep that order: A, B, C with depths 1, 0, 1 draw as B, A, C.
    m_cameras = scene.cameras();
    std::stable_sort(m_cameras.begin(), m_cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // Maps pixels to clip space with the origin at the bottom left: on a target 800 wide, x = 400
    // lands at 0.
    const glm::mat4 pixels =
        glm::ortho(0.0f, static_cast<float>(size.x), 0.0f, static_cast<float>(size.y), -1.0f, 1.0f);
    for (Camera* camera : m_cameras) {
        m_context.begin(*camera);
        m_context.time = lighting.time;
        for (Renderer* r : scene.renderers())
            r->collect(m_context);
        m_gl->renderCamera(*camera, m_context, lighting);
        // Emptied per camera, or one camera's UI would be drawn again for the next.
        m_uiScreen.clear();
        m_uiWorld.clear();
        for (UiRenderHook* hook : m_uiHooks)
            hook->collectCameraUi(*camera, m_uiScreen, m_uiWorld);
        m_gl->drawUi(m_uiWorld, m_context.viewProjection, true);
        m_gl->drawUi(m_uiScreen, pixels, false);
    }
    m_uiOverlay.clear();
    for (UiRenderHook* hook : m_uiHooks)
        hook->collectOverlayUi(size, m_uiOverlay);
    m_gl->drawUi(m_uiOverlay, pixels, false);

    // Fades cover everything their camera shows, the overlay UI included.
    for (Camera* camera : m_cameras) {
#ifdef VELOMIR_HAS_CAMERA_FADER
        if (auto* fader = camera->object().getComponent<CameraFader>(); fader && fader->isActiveAndEnabled())
            m_gl->drawScreenColor(fader->overlayColor(), camera->pixelRect());
#endif
        m_gl->drawScreenColor(camera->overlayColor, camera->pixelRect());
    }
    // The cover layer comes after the fades, so it stays visible over a faded screen.
    m_uiCover.clear();
    for (UiRenderHook* hook : m_uiHooks)
        hook->collectCoverUi(size, m_uiCover);
    if (!m_uiCover.empty())
        m_gl->drawUi(m_uiCover, pixels, false);

    m_gl->endFrame(m_options.headless ? nullptr : m_window.get());
    m_drewFrame = true;
    // The stats are copied first because the assignment would overwrite the time. That time
    // includes any warm-up slice.
    m_stats = m_gl->stats;
    m_stats.cpuMilliseconds = (WallClock::current().seconds() - started) * 1000.0;
}

void RenderSystem::finish() {
    if (m_gl)
        m_gl->finish();
}

bool RenderSystem::readPixels(PixelImage& out) {
    if (!m_gl || !m_drewFrame)
        return false;
    glm::ivec2 size;
    if (!m_gl->readPixels(out.rgba, size))
        return false;
    out.width = size.x;
    out.height = size.y;
    return true;
}

bool RenderSystem::saveScreenshot(const std::filesystem::path& file) {
    PixelImage image;
    if (!readPixels(image)) {
        Log::error("No frame to save as '" + file.string() + "' (nothing has been drawn)");
        return false;
    }
    if (!SavePng(image, file))
        return false;
    Log::info("Screenshot saved: " + file.string());
    return true;
}

// Expects width * height * 4 bytes in the image. With a height of 3, output row 0 comes from
// source row 2.
bool SavePng(const PixelImage& image, const std::filesystem::path& file) {
    // PNG rows go top first; the frame's rows are bottom first. Screenshots are opaque.
    std::vector<std::uint8_t> rows(image.rgba.size());
    std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* src = image.rgba.data() + static_cast<std::size_t>(image.height - 1 - y) * stride;
        std::uint8_t* dst = rows.data() + static_cast<std::size_t>(y) * stride;
        std::copy(src, src + stride, dst);
        for (std::size_t x = 3; x < stride; x += 4)
            dst[x] = 255;
    }
    // Encoded in memory, then written whole: a full disk leaves no truncated picture behind.
    std::vector<std::byte> png;
    // The encoder takes a plain function pointer, so the lambda captures nothing and gets the
    // vector through the context argument.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::byte>*>(context);
        const auto* first = static_cast<const std::byte*>(data);
        bytes->insert(bytes->end(), first, first + size);
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, rows.data(),
                                static_cast<int>(stride))) {
        Log::error("Cannot encode the picture '" + file.string() + "'");
        return false;
    }
    // The error code keeps create_directories from throwing. It is not checked: a folder that
    // could not be made shows up as a failed write below.
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    std::string why;
    if (!WriteFileWhole(file, png, &why)) {
        Log::error("Cannot write the picture '" + file.string() + "': it " + why);
        return false;
    }
    return true;
}

} // namespace Corvane::Velomir::Platform
