#pragma once
// The game's log: info, warning and error lines with fixed texts. Everything goes through here so
// that tests can capture what the game wrote.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Velomir::Platform {

enum class LogLevel { Info, Warning, Error };

namespace Log {
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);
// Lines below this level are dropped (the console stays quiet in benchmarks).
void setMinimumLevel(LogLevel level);
} // namespace Log

struct LogLine {
    LogLevel level;
    std::string text;
};

// Collects every line written while it lives (thread-safe). Nested captures each see all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // True when some line of this level contains the text.
    bool contains(LogLevel level, std::string_view text) const;
    // How many lines of this level contain the text.
    int count(LogLevel level, std::string_view text) const;
    void clear();

private:
    friend void Log::write(LogLevel, std::string_view);
    void add(LogLevel level, std::string_view text);
    mutable std::mutex m_mutex;
    std::vector<LogLine> m_lines;
};

} // namespace Corvane::Velomir::Platform
