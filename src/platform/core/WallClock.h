#pragma once
// Wall and calendar time, beside the frame clocks in Time.h: monotonic seconds for measuring how
// long something took (frame statistics, a simulation's run time), seconds since the epoch for
// stamps in file names, and today's local date for what the game counts per day. Everything reads
// the current clock, so a test can set the date and the time and see a day change happen.
#include <cstdint>

namespace Corvane::Velomir::Platform {

struct CalendarDate {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31

    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

class WallClock {
public:
    virtual ~WallClock() = default;
    // Monotonic seconds; only differences mean anything.
    virtual double seconds() const = 0;
    // Seconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t unixSeconds() const = 0;
    // Today in the player's time zone.
    virtual CalendarDate today() const = 0;

    // The clock the engine and the game read: the system's unless one was installed.
    static const WallClock& current();
    // Installs `clock` (nullptr restores the system's). Main thread only, and not while another
    // thread reads the clock; tests use ScopedWallClock.
    static void install(const WallClock* clock);
};

// The machine's clocks. Monotonic time is realClockSeconds(), the one read of the real clock.
class SystemWallClock final : public WallClock {
public:
    double seconds() const override;
    std::int64_t unixSeconds() const override;
    CalendarDate today() const override;
};

// A clock that moves only when told.
class ManualWallClock final : public WallClock {
public:
    double seconds() const override { return m_seconds; }
    std::int64_t unixSeconds() const override { return m_unixSeconds; }
    CalendarDate today() const override { return m_today; }

    void setToday(CalendarDate date) { m_today = date; }
    void setUnixSeconds(std::int64_t seconds) { m_unixSeconds = seconds; }
    // Moves the monotonic and the epoch time on together (the date is set on its own).
    void advance(double seconds) {
        m_seconds += seconds;
        m_unixSeconds += static_cast<std::int64_t>(seconds);
    }

private:
    double m_seconds = 0.0;
    std::int64_t m_unixSeconds = 1704067200; // 2024-01-01 00:00 UTC
    CalendarDate m_today{2024, 1, 1};
};

// Installs a clock for the life of the scope, then puts back the one before.
class ScopedWallClock {
public:
    explicit ScopedWallClock(const WallClock& clock);
    ~ScopedWallClock();
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;

private:
    const WallClock* m_previous;
};

} // namespace Corvane::Velomir::Platform
