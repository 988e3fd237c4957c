#pragma once

// The GL ES 3 entry points: through libepoxy on the desktop; in the browser, WebGL 2 through
// Emscripten's GLES3 headers.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace Corvane::Velomir::Platform::Gl {

// The current context's GL version times ten (30 for ES 3.0). WebGL 2 is ES 3.0.
inline int Version() {
#ifdef __EMSCRIPTEN__
    return 30;
#else
    return epoxy_gl_version();
#endif
}

#ifdef __EMSCRIPTEN__
// WebGL 2 leaves out two things of GL ES 3.0 the renderer uses: texture swizzles, and waits on a
// fence (its longest wait is 0).
inline constexpr bool kTextureSwizzle = false;
inline constexpr bool kBlockingWaits = false;
#else
inline constexpr bool kTextureSwizzle = true;
inline constexpr bool kBlockingWaits = true;
#endif

// Whether the current context is desktop GL rather than GL ES.
inline bool IsDesktop() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

} // namespace Corvane::Velomir::Platform::Gl
