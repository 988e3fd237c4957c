/*
 * Validates progression and resource events, turns each valid one into a JSON object and keeps it
 * both in memory and, when a record file is open, as one appended line on disk. initialize() must
 * succeed first: it loads the declared currencies and item types that resource events are checked
 * against, and opens the record. Both add methods end in accept(), the one place that writes. A
 * descriptor of -1 means memory only, and events are taken just the same. ReadRecord() is the way
 * back from file to events and needs no client.
 */
#include "platform/services/AnalyticsClient.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SaveWrites.h"
#include "platform/core/WallClock.h"

namespace Corvane::Velomir::Platform {

namespace {

const char* statusName(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "Start";
    case ProgressionStatus::Complete:
        return "Complete";
    case ProgressionStatus::Fail:
        return "Fail";
    default:
        return "Undefined";
    }
}

const char* flowName(ResourceFlowType flow) {
    switch (flow) {
    case ResourceFlowType::Source:
        return "Source";
    case ResourceFlowType::Sink:
        return "Sink";
    default:
        return "Undefined";
    }
}

// UTC, to the second: "2024-05-01T12:30:05Z".
std::string timestamp() {
    std::time_t seconds = static_cast<std::time_t>(WallClock::current().unixSeconds());
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    // tm_year counts from 1900 and tm_mon from 0, so May 2024 arrives as 124 and 4 and is printed
    // as 2024-05.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Clears `ok` on a fault but never sets it, so one flag can collect the result of several calls. A
// bad entry is left out and the rest are still gathered; an empty array counts as valid.
std::vector<std::string> stringList(const nlohmann::json& settings, const char* key, bool& ok) {
    std::vector<std::string> out;
    auto it = settings.find(key);
    if (it == settings.end() || !it->is_array()) {
        ok = false;
        return out;
    }
    for (const auto& value : *it) {
        if (!value.is_string() || !AnalyticsClient::ValidEventString(value.get<std::string>())) {
            ok = false;
            continue;
        }
        out.push_back(value.get<std::string>());
    }
    return out;
}

// Cuts a line that a crash left unfinished at the end of the record, so that the next line does
// not run into it. Returns the bytes removed.
off_t trimTornTail(int fd) {
    struct stat info {};
    // An empty file has no last byte to look at: the read below would start at offset -1.
    if (fstat(fd, &info) != 0 || info.st_size == 0)
        return 0;
    off_t end = info.st_size;
    char last = '\n';
    if (pread(fd, &last, 1, end - 1) != 1 || last == '\n')
        return 0;
    // Searches backwards in blocks for the last newline and keeps everything up to and including
    // it. For 10000 bytes with the last newline at offset 9899, the first block starts at 5904,
    // the match is at i = 3995, keep becomes 9900 and 100 bytes are cut. A keep of 0 means no
    // newline was found yet; if none exists, the whole file is one unfinished line and is emptied.
    char buffer[4096];
    off_t keep = 0;
    for (off_t pos = end; pos > 0 && keep == 0;) {
        off_t start = std::max<off_t>(0, pos - static_cast<off_t>(sizeof buffer));
        auto length = static_cast<std::size_t>(pos - start);
        if (pread(fd, buffer, length, start) != static_cast<ssize_t>(length))
            return 0;
        for (std::size_t i = length; i-- > 0;)
            if (buffer[i] == '\n') {
                keep = start + static_cast<off_t>(i) + 1;
                break;
            }
        pos = start;
    }
    if (ftruncate(fd, keep) != 0)
        return 0;
    return end - keep;
}

} // namespace

// An existing client wins, whatever folder it was made with. The app therefore has to add its own
// before the first call here, or events stay in memory.
AnalyticsClient& AnalyticsClient::of(Engine& engine) {
    if (auto* client = engine.subsystem<AnalyticsClient>())
        return *client;
    return engine.addSubsystem<AnalyticsClient>();
}

AnalyticsClient::AnalyticsClient(std::filesystem::path dataFolder) : m_dataFolder(std::move(dataFolder)) {}

AnalyticsClient::~AnalyticsClient() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool AnalyticsClient::ValidEventString(std::string_view text) {
    if (text.empty() || text.size() > 64)
        return false;
    for (char c : text) {
        // The length limit counts bytes, and bytes outside ASCII match none of these, so accented
        // letters are refused. strchr also finds the string's terminator, which is why a zero byte
        // needs its own test below.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  std::strchr(" -_.()!?", c) != nullptr;
        if (!ok || c == '\0')
            return false;
    }
    return true;
}

bool AnalyticsClient::initialize() {
    auto text = Resources::loadText("services/analytics");
    if (!text) {
        Log::error("Analytics: the settings file services/analytics is missing; no events are recorded");
        return false;
    }
    return initialize(*text);
}

bool AnalyticsClient::initialize(std::string_view settingsJson) {
    // A repeated call reports success but ignores the new settings, so the lists and the open
    // descriptor stay those of the first.
    if (m_initialized) {
        Log::warning("Analytics: the client is already initialised");
        return true;
    }
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the next test too.
    auto settings = nlohmann::json::parse(settingsJson, nullptr, false);
    if (!settings.is_object()) {
        Log::error("Analytics: the settings are not a JSON object; no events are recorded");
        return false;
    }
    bool ok = true;
    m_currencies = stringList(settings, "resourceCurrencies", ok);
    m_itemTypes = stringList(settings, "resourceItemTypes", ok);
    std::string fileName = settings.value("eventFile", std::string("analytics.jsonl"));
    // The name is joined to the data folder, so it must be a plain file name: a slash could lead
    // into another folder, and an absolute path would replace the data folder altogether.
    if (!ok || fileName.empty() || fileName.find('/') != std::string::npos || fileName == "..") {
        Log::error("Analytics: the settings declare no valid currencies, item types or event file; no events "
                   "are recorded");
        return false;
    }
    // The record is only the local copy of what was sent: a record that cannot be opened loses
    // that copy, not the events, which the client still takes and reports.
    if (!m_dataFolder.empty()) {
        // Set before the open is tried, so recordFile() names the path even when the file could
        // not be opened.
        m_recordFile = m_dataFolder / fileName;
        openRecord();
    }
    m_initialized = true;
    return true;
}

void AnalyticsClient::openRecord() {
    std::error_code ec;
    // The error code is not looked at here: if the folder is missing, the open below fails and
    // logs it.
    std::filesystem::create_directories(m_dataFolder, ec);
    // Read access is for trimTornTail(), which looks for the last newline; O_APPEND puts each
    // write at the current end, also after the file was shortened.
    m_fd = ::open(m_recordFile.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        Log::error("Analytics: cannot open " + m_recordFile.string() + " (" + std::strerror(errno) +
                   "); the events of this run are kept in memory only");
        return;
    }
    if (off_t cut = trimTornTail(m_fd); cut > 0)
        Log::warning("Analytics: " + m_recordFile.string() + " ended in an unfinished line (" +
                     std::to_string(cut) + " bytes, from an interrupted run); it was removed");
}

void AnalyticsClient::addProgressionEvent(ProgressionStatus status, std::string_view progression01) {
    std::string reason;
    // The checks form one chain, so a dropped event logs only the first reason that applies.
    if (!m_initialized)
        reason = "the client is not initialised";
    else if (status != ProgressionStatus::Start && status != ProgressionStatus::Complete &&
             status != ProgressionStatus::Fail)
        reason = "the progression status is undefined";
    else if (!ValidEventString(progression01))
        reason = "the progression '" + std::string(progression01) + "' is not a valid event string";
    if (!reason.empty()) {
        Log::warning("Analytics: progression event dropped: " + reason);
        return;
    }
    // The ordered type keeps keys in the order they are added, so each line starts with "type";
    // plain nlohmann::json would sort them.
    nlohmann::ordered_json event;
    event["type"] = "progression";
    event["status"] = statusName(status);
    event["progression"] = std::string(progression01);
    event["time"] = timestamp();
    accept(std::move(event));
}

void AnalyticsClient::addResourceEvent(ResourceFlowType flow, std::string_view currency, float amount,
                                       std::string_view itemType, std::string_view itemId) {
    std::string reason;
    if (!m_initialized)
        reason = "the client is not initialised";
    else if (flow != ResourceFlowType::Source && flow != ResourceFlowType::Sink)
        reason = "the flow type is undefined";
    else if (!contains(m_currencies, currency))
        reason = "the currency '" + std::string(currency) + "' is not declared";
    else if (!(amount > 0.0f) || !std::isfinite(amount))
        reason = "the amount " + std::to_string(amount) + " is not above 0";
    else if (!contains(m_itemTypes, itemType))
        reason = "the item type '" + std::string(itemType) + "' is not declared";
    else if (!ValidEventString(itemId))
        reason = "the item id '" + std::string(itemId) + "' is not a valid event string";
    if (!reason.empty()) {
        Log::warning("Analytics: resource event dropped: " + reason);
        return;
    }
    nlohmann::ordered_json event;
    event["type"] = "resource";
    event["flow"] = flowName(flow);
    event["currency"] = std::string(currency);
    event["itemType"] = std::string(itemType);
    event["itemId"] = std::string(itemId);
    // The float is widened to double, so 0.1f is written as 0.10000000149011612, while 0.5f stays
    // 0.5.
    event["amount"] = amount;
    event["time"] = timestamp();
    accept(std::move(event));
}

void AnalyticsClient::accept(nlohmann::ordered_json event) {
    if (m_fd >= 0) {
        // One append per line: the kernel places it whole at the end of the file, and a process
        // killed in the middle of it leaves at most an unfinished tail that the next open removes.
        std::string line = event.dump() + "\n";
        const char* data = line.data();
        std::size_t left = line.size();
        // write() may take only part of the line: if 50 of 120 bytes go out, the next round sends
        // the remaining 70. An interrupted call is simply repeated.
        while (left > 0) {
            ssize_t written = ::write(m_fd, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                Log::error("Analytics: cannot write to " + m_recordFile.string() + " (" +
                           std::strerror(errno) + ")");
                break;
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        // The record must survive a power cut as well as a crash.
        if (::fdatasync(m_fd) == 0 && left == 0)
            NoteSaveWritten();
    }
    // Runs whether or not the line reached the disk, and after dump(), since the move empties the
    // event.
    m_accepted.push_back(std::move(event));
}

std::vector<nlohmann::json> AnalyticsClient::ReadRecord(const std::filesystem::path& file, int* skipped) {
    std::vector<nlohmann::json> events;
    int bad = 0;
    auto text = ReadFile(file, FileKind::Text);
    if (text) {
        std::size_t start = 0;
        // Only text closed by a newline counts as a line. An unclosed last one is skipped even if
        // it would parse, and a blank line counts as malformed. A file that cannot be read gives
        // no events and a skipped count of 0.
        while (start < text->size()) {
            std::size_t end = text->find('\n', start);
            if (end == std::string::npos) {
                ++bad; // unfinished last line
                break;
            }
            auto event =
                nlohmann::json::parse(std::string_view(*text).substr(start, end - start), nullptr, false);
            if (event.is_object())
                events.push_back(std::move(event));
            else
                ++bad;
            start = end + 1;
        }
    }
    if (skipped)
        *skipped = bad;
    return events;
}

} // namespace Corvane::Velomir::Platform
