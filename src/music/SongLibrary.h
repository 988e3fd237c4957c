#pragma once
// The player's imported songs in the data folder: songs/<id>/ holds the chart (chart.sm), its note
// records (records.json), the turns of its flight path (path.json) and what was found (song.json:
// title, length, tempo, counts, the look, where the audio lies). A song is written into a
// temporary folder beside and renamed into place whole, so a folder under its id is always
// complete; the audio stays where the player keeps it. A title is shown, never part of a path.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/SongChart.h"

namespace Corvane::Velomir::Music {

// What song.json says about an imported song.
struct SongInfo {
    std::string id;
    std::string title;
    std::filesystem::path audio; // absolute
    double seconds = 0.0;
    float tempo = 0.0f;
    int notes = 0;
    int longNotes = 0;
    std::string difficulty;
    int look = 0;
    // "audio" for a song analysed whole, "simfile" for one whose chart came with it.
    std::string source = "audio";
    // The audio is not where it was imported from (moved or deleted): the song cannot be flown.
    bool audioMissing() const;
};

// Everything a flight of the song needs.
struct ImportedSong {
    SongInfo info;
    std::string chart;   // StepMania text
    std::string records; // song-holder JSON
    std::vector<PathTurn> path;
};

// Ids are the 16 hexadecimal digits of a hash of the audio's content: the same file imported twice
// is one song. Anything else is not an id (and so never a path).
bool IsSongId(std::string_view id);
std::string SongIdOf(std::string_view audioBytes);

std::filesystem::path SongsFolder(const std::filesystem::path& dataDir);

// Writes the song under songs/<id>/, replacing an older import of it; false (with `why`) when it
// cannot, and then nothing of it is left half written.
bool StoreSong(const std::filesystem::path& dataDir, const ImportedSong& song, std::string& why);

// The song stored under `id`; nothing (with `why`) when there is none or it is damaged.
std::optional<ImportedSong> LoadSong(const std::filesystem::path& dataDir, std::string_view id,
                                     std::string& why);

// Every stored song's info, in title order; damaged folders are passed over with a warning. At most
// kMaxListed.
inline constexpr std::size_t kMaxListed = 500;
std::vector<SongInfo> ListSongs(const std::filesystem::path& dataDir);

std::string SongInfoJson(const SongInfo& info);

} // namespace Corvane::Velomir::Music
