/*
 * Hands each log line first to the registered LogCapture objects and then, when its level reaches
 * g_minimum, to one spdlog logger that prints to stderr. A capture puts itself into g_captures
 * when constructed and takes itself out when destroyed, both under g_capturesMutex. write holds
 * that same mutex while it calls add, so a capture cannot finish its destruction in the middle of
 * a delivery. Locks are taken in the order g_capturesMutex, then the capture's own m_mutex.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace Corvane::Velomir::Platform {

namespace {
std::mutex g_capturesMutex;
std::vector<LogCapture*> g_captures;
std::atomic<int> g_minimum{static_cast<int>(LogLevel::Info)};

spdlog::logger& logger() {
    // Built at the first printed line; a static local is initialised once even when several
    // threads arrive together.
    static std::shared_ptr<spdlog::logger> instance = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto l = std::make_shared<spdlog::logger>("velomir", sink);
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *instance;
}
} // namespace

namespace Log {
void write(LogLevel level, std::string_view text) {
    {
        std::lock_guard lock(g_capturesMutex);
        for (LogCapture* capture : g_captures)
            capture->add(level, text);
    }
    // The threshold guards the console alone: with a minimum of Error, an Info line is already in
    // the captures by now but is not printed.
    if (static_cast<int>(level) < g_minimum.load())
        return;
    switch (level) {
    case LogLevel::Info:
        // The text goes in as an argument, not as the format string, so braces in it are printed
        // as they are.
        logger().info("{}", text);
        break;
    case LogLevel::Warning:
        logger().warn("{}", text);
        break;
    case LogLevel::Error:
        logger().error("{}", text);
        break;
    }
}
void info(std::string_view text) {
    write(LogLevel::Info, text);
}
void warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void error(std::string_view text) {
    write(LogLevel::Error, text);
}
void setMinimumLevel(LogLevel level) {
    g_minimum.store(static_cast<int>(level));
}
} // namespace Log

LogCapture::LogCapture() {
    std::lock_guard lock(g_capturesMutex);
    g_captures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(g_capturesMutex);
    g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
}

void LogCapture::add(LogLevel level, std::string_view text) {
    std::lock_guard lock(m_mutex);
    m_lines.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    return count(level, text) > 0;
}

int LogCapture::count(LogLevel level, std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const LogLine& line) {
        return line.level == level && line.text.find(text) != std::string::npos;
    }));
}

void LogCapture::clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

} // namespace Corvane::Velomir::Platform
