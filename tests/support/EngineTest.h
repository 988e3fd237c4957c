#pragma once
// A headless engine per test: fixed 1/60 s frames, no window, no sound device, an in-memory
// preference store, and a capture of everything logged.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/subsystems/StandardSubsystems.h"

namespace Corvane::Velomir::Testing {

class EngineTest : public ::testing::Test {
protected:
    Platform::LogCapture log;
    Platform::Engine engine;

    // Objects go before the test's own members do: their last callbacks may still touch them.
    void TearDown() override { engine.destroyAllObjects(); }

    // The standard subsystems of `set`, added in the frame's order, as the game adds them.
    Platform::StandardSubsystems addSubsystems(const Platform::SubsystemSet& set) {
        return Platform::addStandardSubsystems(engine, set);
    }

    // Frames of 1/60 s until `seconds` of unscaled time have passed.
    void runSeconds(double seconds) { engine.runFor(seconds); }
};

// A fresh, empty folder under the system's temp folder, removed when it goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace Corvane::Velomir::Testing
