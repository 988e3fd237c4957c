#pragma once
// The journals in the data folder's `replays/`: one file per flight, numbered in the order flown
// ("flight-000042-level3.vjr"), of which the newest 20 are kept, and the journal of each level's
// personal best, named like its best keys ("best3.vjr"), kept for as long as the best stands.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::Velomir::Replay {

inline constexpr int kKeptFlights = 20;

struct StoredFlight {
    std::filesystem::path file;
    long long number = 0;
    int level = 0;
};

std::filesystem::path JournalFolder(const std::filesystem::path& dataDir);
// The flight journals there, oldest first (files of other names are left alone and not listed).
std::vector<StoredFlight> StoredFlights(const std::filesystem::path& dataDir);
// Where the next flight of `level` is journaled: numbered one past the newest there.
std::filesystem::path NextFlightFile(const std::filesystem::path& dataDir, int level);
std::filesystem::path BestFile(const std::filesystem::path& dataDir, int level);
// The newest flight journal, of `level` when one is given.
std::optional<std::filesystem::path> LastFlight(const std::filesystem::path& dataDir,
                                                std::optional<int> level = std::nullopt);
// Deletes all but the newest `keep` flight journals (the bests are other files); how many went.
int PruneFlights(const std::filesystem::path& dataDir, int keep = kKeptFlights);
// Copies a flight's journal over its level's best journal, whole or not at all.
bool KeepAsBest(const std::filesystem::path& dataDir, const std::filesystem::path& flight, int level,
                std::string& error);

} // namespace Corvane::Velomir::Replay
