#pragma once
// The game's SDL window with its OpenGL ES 3.0 context, and the one place SDL events are pumped.
// Every frame the render system calls pumpEvents() from its input hook; each event goes to every
// registered listener (input, UI, the render system itself), so no two systems drain the SDL queue.
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace Corvane::Velomir::Platform {

struct WindowOptions {
    std::string title = "Velomir";
    int width = 1280;
    int height = 720;
    bool fullscreen = false; // desktop-sized borderless fullscreen
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
    int samples = 0; // multisampling of the render target, 0 for none
};

class Window {
public:
    using EventListener = std::function<void(const SDL_Event&)>;

    // Opens the window and makes its GL context current; nothing (with the reason in `error`) when
    // SDL video, the window or an OpenGL ES 3.0 context cannot be had.
    static std::unique_ptr<Window> create(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Window size in screen coordinates and drawable size in pixels (they differ on high-DPI screens).
    glm::ivec2 size() const;
    glm::ivec2 drawableSize() const;
    bool fullscreen() const { return m_fullscreen; }
    void setFullscreen(bool fullscreen);
    void setVsync(bool vsync);
    void setTitle(const std::string& title);
    void swap();
    SDL_Window* sdlWindow() const { return m_window; }
    const std::string& videoDriver() const { return m_driver; }

    // Listeners are called in the order they were added; the id removes one again.
    int addEventListener(EventListener listener);
    void removeEventListener(int id);
    // Drains the SDL event queue, handing each event to every listener.
    void pumpEvents();
    // A quit event or a close of this window has been seen.
    bool closeRequested() const { return m_closeRequested; }
    // Raised by a resize until the next frame reads it.
    bool consumeResized();

private:
    Window() = default;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    std::string m_driver;
    bool m_fullscreen = false;
    bool m_closeRequested = false;
    bool m_resized = false;
    int m_nextListener = 1;
    bool m_dispatching = false;
    std::vector<std::pair<int, EventListener>> m_listeners;
};

} // namespace Corvane::Velomir::Platform
