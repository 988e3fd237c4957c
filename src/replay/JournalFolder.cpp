/*
 * Finds, names, prunes and promotes journal files, with the file names as the only index: the
 * folder is scanned again on each listing, and no counter is stored. Names that parse become a
 * list sorted by number, and picking the next number, the newest flight or the ones to delete all
 * rely on that order. Best files lack the flight prefix, so they never enter the list and pruning
 * passes them by.
 */
#include "replay/JournalFolder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "platform/core/SaveWrites.h"

namespace Corvane::Velomir::Replay {

namespace fs = std::filesystem;

namespace {
// "flight-<number>-level<level>.vjr": the number and the level, or none for any other name.
std::optional<StoredFlight> ParseName(const fs::path& file) {
    const std::string name = file.filename().string();
    constexpr std::string_view kPrefix = "flight-", kLevel = "-level", kSuffix = ".vjr";
    // Guarantees that `at` lies before `end` below, since prefix and suffix cannot overlap in a
    // name this long.
    if (name.size() <= kPrefix.size() + kLevel.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix))
        return std::nullopt;
    const char* at = name.data() + kPrefix.size();
    const char* end = name.data() + name.size() - kSuffix.size();
    StoredFlight flight;
    flight.file = file;
    // Parsing stops at the first non-digit: "flight-000042-level3.vjr" gives 42 and leaves
    // "-level3" to match.
    auto [afterNumber, ec] = std::from_chars(at, end, flight.number);
    if (ec != std::errc() || flight.number < 0 ||
        std::string_view(afterNumber, static_cast<std::size_t>(end - afterNumber)).substr(0, kLevel.size()) !=
            kLevel)
        return std::nullopt;
    const char* levelAt = afterNumber + kLevel.size();
    auto [afterLevel, ec2] = std::from_chars(levelAt, end, flight.level);
    // The level's digits must run right up to the suffix, so "level3x" is refused.
    if (ec2 != std::errc() || afterLevel != end || flight.level < 0)
        return std::nullopt;
    return flight;
}
} // namespace

fs::path JournalFolder(const fs::path& dataDir) {
    return dataDir / "replays";
}

std::vector<StoredFlight> StoredFlights(const fs::path& dataDir) {
    std::vector<StoredFlight> flights;
    std::error_code ec;
    // A folder that cannot be opened sets `ec`, which gives an empty list instead of an exception.
    for (fs::directory_iterator it(JournalFolder(dataDir), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            if (auto flight = ParseName(it->path()))
                flights.push_back(std::move(*flight));
    // Directory iteration has no promised order.
    std::sort(flights.begin(), flights.end(),
              [](const StoredFlight& a, const StoredFlight& b) { return a.number < b.number; });
    return flights;
}

fs::path NextFlightFile(const fs::path& dataDir, int level) {
    std::vector<StoredFlight> flights = StoredFlights(dataDir);
    long long number = flights.empty() ? 1 : flights.back().number + 1;
    char name[64];
    std::snprintf(name, sizeof name, "flight-%06lld-level%d.vjr", number, level);
    return JournalFolder(dataDir) / name;
}

fs::path BestFile(const fs::path& dataDir, int level) {
    return JournalFolder(dataDir) / ("best" + std::to_string(level) + ".vjr");
}

std::optional<fs::path> LastFlight(const fs::path& dataDir, std::optional<int> level) {
    std::vector<StoredFlight> flights = StoredFlights(dataDir);
    for (auto it = flights.rbegin(); it != flights.rend(); ++it)
        if (!level || it->level == *level)
            return it->file;
    return std::nullopt;
}

int PruneFlights(const fs::path& dataDir, int keep) {
    std::vector<StoredFlight> flights = StoredFlights(dataDir);
    int removed = 0;
    std::error_code ec;
    // Adding `keep` to `i` avoids an unsigned wrap when there are fewer flights than that; with 23
    // flights and 20 kept, indices 0 to 2 go.
    for (std::size_t i = 0; i + static_cast<std::size_t>(std::max(keep, 0)) < flights.size(); ++i)
        if (fs::remove(flights[i].file, ec))
            ++removed;
    return removed;
}

bool KeepAsBest(const fs::path& dataDir, const fs::path& flight, int level, std::string& error) {
    fs::path best = BestFile(dataDir, level);
    fs::path temporary = best;
    temporary += ".part";
    std::error_code ec;
    fs::copy_file(flight, temporary, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(temporary, best, ec);
    if (ec) {
        error = ec.message();
        // This call overwrites `ec`, so the message is taken first.
        fs::remove(temporary, ec);
        return false;
    }
    Platform::NoteSaveWritten();
    return true;
}

} // namespace Corvane::Velomir::Replay
