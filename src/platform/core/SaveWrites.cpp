/*
 * Forwards save notices and the kept query to one global listener pointer; installing another
 * replaces it, and without one notices vanish.
 */
#include "platform/core/SaveWrites.h"

namespace Corvane::Velomir::Platform {

namespace {
SaveWriteListener* g_listener = nullptr;
}

void SetSaveWriteListener(SaveWriteListener* listener) {
    g_listener = listener;
}

void NoteSaveWritten() {
    if (g_listener)
        g_listener->written();
}

bool SaveWritesKept() {
    return !g_listener || g_listener->kept();
}

} // namespace Corvane::Velomir::Platform
