#include "support/EngineTest.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace Corvane::Velomir::Testing {

namespace {
// Tests run without a display or a sound card: SDL's offscreen video (Mesa draws it) and its dummy
// audio device, unless the environment asks for others.
const bool g_driversChosen = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
} // namespace

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("velomir-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

} // namespace Corvane::Velomir::Testing
