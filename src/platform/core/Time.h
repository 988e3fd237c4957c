#pragma once
// The engine's clocks, advanced once per frame by the frame loop.
#include <cstdint>

namespace Corvane::Velomir::Platform {

struct Time {
    // Scales game time; 0 freezes everything that runs on game time.
    float timeScale = 1.0f;
    // Game (scaled) time since start and this frame's scaled delta.
    double time = 0.0;
    float deltaTime = 0.0f;
    // Unscaled time since start and this frame's unscaled delta.
    double unscaledTime = 0.0;
    float unscaledDeltaTime = 0.0f;
    // Real time since start (headless: the sum of the fixed frame steps).
    double realtimeSinceStartup = 0.0;
    std::int64_t frameCount = 0;
    // Physics step, on game time.
    float fixedDeltaTime = 0.02f;
    // A long stall (a breakpoint, a slow load) advances the game by at most this much.
    float maximumDeltaTime = 1.0f / 3.0f;
    // The application is paused (a full-screen SDK screen covers it): frames go on, but game and
    // unscaled time hold; real time runs on.
    bool paused = false;
};

// The source of real time. The real clock is read here and nowhere else.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds since the clock started.
    virtual double now() = 0;
    // Called once per frame; returns the real seconds the frame covers.
    virtual double advance() = 0;
};

// Wall-clock time for play.
class RealFrameClock final : public FrameClock {
public:
    RealFrameClock();
    double now() override;
    double advance() override;

private:
    double m_last = 0.0;
};

// Exactly one step per frame for headless and test runs; real time is the sum of the steps.
class FixedFrameClock final : public FrameClock {
public:
    explicit FixedFrameClock(double step = 1.0 / 60.0) : m_step(step) {}
    double now() override { return static_cast<double>(m_frames) * m_step; }
    double advance() override {
        ++m_frames;
        return m_step;
    }
    double step() const { return m_step; }

private:
    double m_step;
    std::int64_t m_frames = 0;
};

// Monotonic seconds since the process started: the one place the real clock is read.
double realClockSeconds();

} // namespace Corvane::Velomir::Platform
