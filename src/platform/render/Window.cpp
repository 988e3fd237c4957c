/*
 * Opens an SDL window with an OpenGL ES 3.0 context and turns SDL's event queue into listener
 * calls plus a close flag and a resize flag. create() fills the object step by step and the
 * destructor undoes whatever part was reached, so a failed start and a normal shutdown share one
 * cleanup path. pumpEvents() raises the flags before it calls the listeners for the same event.
 * The resize flag then stays up until consumeResized() takes it.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#include <algorithm>

#include "platform/core/Log.h"
#include "platform/render/Gl.h"

namespace Corvane::Velomir::Platform {

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (error)
            *error = why;
        return nullptr;
    };
    // In the browser the host hands each frame over once, at its end (platform/host); SDL's own
    // sleep in the swap would yield from the middle of a frame, where the game cannot be suspended.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("SDL video: ") + SDL_GetError());

    // Made only once SDL_InitSubSystem has succeeded, so the SDL_QuitSubSystem in the destructor
    // has an init to match; the failure above returns before a Window exists.
    std::unique_ptr<Window> w(new Window());
    const char* driver = SDL_GetCurrentVideoDriver();
    w->m_driver = driver ? driver : "";

    // SDL keeps these attributes globally and reads them while creating the window and context, so
    // they must be set before SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->m_fullscreen = options.fullscreen;
    w->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!w->m_window)
        return fail(std::string("SDL window: ") + SDL_GetError()); // the destructor quits SDL video
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context)
        return fail(std::string("OpenGL ES 3.0 context: ") + SDL_GetError());
    // The swap interval that setVsync() sets belongs to the current context, so this has to come
    // first.
    SDL_GL_MakeCurrent(w->m_window, w->m_context);
    if (Gl::IsDesktop() || Gl::Version() < 30)
        return fail("the GL context is not OpenGL ES 3.0 or newer");
    w->setVsync(options.vsync);
    return w;
}

Window::~Window() {
    if (m_context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    if (m_window)
        SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

glm::ivec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return {w, h};
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    // Unlike size(), this never reports 0, so a caller can divide by either side: 0 x 0 comes back
    // as 1 x 1.
    return {std::max(w, 1), std::max(h, 1)};
}

void Window::setFullscreen(bool fullscreen) {
    if (SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        m_fullscreen = fullscreen;
    // Raised even when SDL refuses the switch; m_fullscreen then keeps its old value.
    m_resized = true;
}

void Window::setVsync(bool vsync) {
    // Adaptive vsync first where the driver has it, then plain vsync.
    if (vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0)
            SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
}

void Window::setTitle(const std::string& title) {
    SDL_SetWindowTitle(m_window, title.c_str());
}

void Window::swap() {
    SDL_GL_SwapWindow(m_window);
}

int Window::addEventListener(EventListener listener) {
    int id = m_nextListener++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void Window::removeEventListener(int id) {
    // During dispatch the entry is only blanked, because erasing would shift the entries that
    // pumpEvents() walks by index. With listeners 1, 2, 3, if 2 erased 1 while running at index 1,
    // listener 3 would slide to index 1 and miss the event. An unknown id changes nothing.
    for (auto& [lid, fn] : m_listeners)
        if (lid == id)
            fn = nullptr;
    if (!m_dispatching)
        std::erase_if(m_listeners, [](const auto& p) { return !p.second; });
}

void Window::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT)
            m_closeRequested = true;
        if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(m_window)) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                m_closeRequested = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                m_resized = true;
        }
        m_dispatching = true;
        // Listeners added during dispatch see the next event on; indices keep the walk valid.
        for (std::size_t i = 0; i < m_listeners.size(); ++i)
            if (m_listeners[i].second)
                m_listeners[i].second(e);
        m_dispatching = false;
    }
    // Drops the entries blanked while events were being dispatched.
    std::erase_if(m_listeners, [](const auto& p) { return !p.second; });
}

bool Window::consumeResized() {
    // Reading clears the flag, so several resizes in one pump give a single true, and only the
    // first caller gets it.
    bool r = m_resized;
    m_resized = false;
    return r;
}

} // namespace Corvane::Velomir::Platform
