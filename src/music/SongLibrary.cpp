/*
 * Keeps imported songs on disk, one folder for each under the songs folder, named by an id hashed
 * from the audio. StoreSong writes a song into a temporary folder and renames it into place;
 * LoadSong reads one back whole by its id, while ListSongs reads just the info files. Writers and
 * readers share the file names and JSON keys, so a change on one side needs the other. IsSongId
 * decides what may name a song's folder, which also keeps the temporary folders out of the list.
 */
#include "music/SongLibrary.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>
#include <unistd.h>

#include "platform/core/FileRead.h"
#include "platform/core/FileWrite.h"
#include "platform/core/Log.h"

namespace Corvane::Velomir::Music {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr const char* kChartFile = "chart.sm";
constexpr const char* kRecordsFile = "records.json";
constexpr const char* kPathFile = "path.json";
constexpr const char* kInfoFile = "song.json";

std::string PathJson(const std::vector<PathTurn>& turns) {
    json list = json::array();
    for (const PathTurn& t : turns)
        list.push_back({{"time", t.time}, {"turn", t.turn}, {"climb", t.climb}});
    return json{{"turns", list}}.dump(1);
}

std::optional<SongInfo> InfoFromJson(const std::string& text, std::string& why) {
    // Parsing with exceptions off gives a discarded value for bad text, which is not an object, so
    // one test covers broken JSON and JSON of another shape.
    json j = json::parse(text, nullptr, false);
    if (!j.is_object()) {
        why = "its song.json is not JSON";
        return std::nullopt;
    }
    // A missing field throws from at(), one of the wrong type from get() or value(), and the catch
    // below turns either into a refusal. Fields read with value() may be absent and take a
    // default.
    try {
        SongInfo info;
        info.id = j.at("id").get<std::string>();
        info.title = j.at("title").get<std::string>();
        info.audio = fs::path(j.at("audio").get<std::string>());
        info.seconds = j.at("seconds").get<double>();
        info.tempo = j.at("tempo").get<float>();
        info.notes = j.at("notes").get<int>();
        info.longNotes = j.at("longNotes").get<int>();
        info.difficulty = j.value("difficulty", std::string("normal"));
        // Looks run from 0 to 9, so a stored 12 becomes 9.
        info.look = std::clamp(j.value("look", 0), 0, 9);
        info.source = j.value("source", std::string("audio"));
        if (!IsSongId(info.id)) {
            why = "its song.json has no valid id";
            return std::nullopt;
        }
        return info;
    } catch (const json::exception& e) {
        why = std::string("its song.json lacks a field: ") + e.what();
        return std::nullopt;
    }
}

bool WriteAll(const fs::path& folder, const ImportedSong& song, std::string& why) {
    // The chain stops at the first write that fails, so `why` keeps that file's reason.
    return Platform::WriteFileWhole(folder / kChartFile, song.chart, &why) &&
           Platform::WriteFileWhole(folder / kRecordsFile, song.records, &why) &&
           Platform::WriteFileWhole(folder / kPathFile, PathJson(song.path), &why) &&
           Platform::WriteFileWhole(folder / kInfoFile, SongInfoJson(song.info), &why);
}
} // namespace

bool SongInfo::audioMissing() const {
    std::error_code error;
    // The error_code form returns false instead of throwing, so a path that cannot be examined
    // counts as missing too.
    return !fs::is_regular_file(audio, error);
}

// Accepts just the form SongIdOf prints, lower case included. With no dots or separators in it, an
// id is a single folder name.
bool IsSongId(std::string_view id) {
    return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string SongIdOf(std::string_view audioBytes) {
    // FNV-1a, 64 bits: stable across builds and machines, and plenty to tell a player's songs apart.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : audioBytes) {
        // Without the cast a negative char would be sign-extended and flip the upper 56 bits as
        // well, giving another id where char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    // Sixteen digits and the terminator; the zero padding keeps a small hash at the full length
    // IsSongId asks for.
    char id[17];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(hash));
    return id;
}

fs::path SongsFolder(const fs::path& dataDir) {
    return dataDir / "songs";
}

std::string SongInfoJson(const SongInfo& info) {
    json j;
    j["id"] = info.id;
    j["title"] = info.title;
    j["audio"] = info.audio.string();
    // Kept to the millisecond: 183.45678 is stored as 183.457.
    j["seconds"] = std::round(info.seconds * 1000.0) / 1000.0;
    j["tempo"] = std::round(info.tempo * 100.0f) / 100.0f;
    j["notes"] = info.notes;
    j["longNotes"] = info.longNotes;
    j["difficulty"] = info.difficulty;
    j["look"] = info.look;
    j["source"] = info.source;
    return j.dump(1);
}

bool StoreSong(const fs::path& dataDir, const ImportedSong& song, std::string& why) {
    if (!IsSongId(song.info.id)) {
        why = "the song has no valid id";
        return false;
    }
    const fs::path songs = SongsFolder(dataDir);
    const fs::path final = songs / song.info.id;
    // The process id keeps two imports of the same song by different processes out of each other's
    // temporary folders.
    const std::string suffix = "." + song.info.id + "-" + std::to_string(::getpid());
    const fs::path temporary = songs / (".new" + suffix);
    const fs::path old = songs / (".old" + suffix);
    std::error_code error;
    // A failure here needs no test of its own: create_directory below then fails as well and
    // reports it.
    fs::create_directories(songs, error);
    fs::remove_all(temporary, error);
    if (!fs::create_directory(temporary, error)) {
        why = "the folder " + temporary.string() + " cannot be made: " + error.message();
        return false;
    }
    if (!WriteAll(temporary, song, why)) {
        fs::remove_all(temporary, error);
        return false;
    }
    // An older import moves aside first, so that the id's folder is never a mix of the two.
    const bool replacing = fs::exists(final, error);
    if (replacing) {
        // A leftover folder of this name would make the rename fail, as a directory cannot be
        // renamed onto one that is not empty.
        fs::remove_all(old, error);
        fs::rename(final, old, error);
        if (error) {
            why = "the older import " + final.string() + " cannot be replaced: " + error.message();
            fs::remove_all(temporary, error);
            return false;
        }
    }
    // Both names lie in the songs folder, so this is a rename and not a copy: the id's folder
    // appears with all its files already written.
    fs::rename(temporary, final, error);
    if (error) {
        why = "the song cannot be put in place at " + final.string() + ": " + error.message();
        // The older import goes back under its id, so a failed replacement leaves the song as it
        // was. A separate code is used because the reason is already in `why`.
        std::error_code ignored;
        if (replacing)
            fs::rename(old, final, ignored);
        fs::remove_all(temporary, ignored);
        return false;
    }
    // The new song is in place by now, so failing to delete the old one does not fail the import.
    if (replacing)
        fs::remove_all(old, error);
    return true;
}

std::optional<ImportedSong> LoadSong(const fs::path& dataDir, std::string_view id, std::string& why) {
    // Tested before the id becomes part of a path, so a caller's text cannot lead out of the songs
    // folder.
    if (!IsSongId(id)) {
        why = "\"" + std::string(id) + "\" is not a song id (16 hexadecimal digits, as import prints)";
        return std::nullopt;
    }
    const fs::path folder = SongsFolder(dataDir) / std::string(id);
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        why = "there is no imported song " + std::string(id) + " in " + SongsFolder(dataDir).string();
        return std::nullopt;
    }
    using Platform::FileKind;
    std::string readWhy;
    auto infoText = Platform::ReadFile(folder / kInfoFile, FileKind::Text, &readWhy);
    auto chart = Platform::ReadFile(folder / kChartFile, FileKind::Chart, &readWhy);
    auto records = Platform::ReadFile(folder / kRecordsFile, FileKind::NoteRecords, &readWhy);
    auto pathText = Platform::ReadFile(folder / kPathFile, FileKind::Text, &readWhy);
    if (!infoText || !chart || !records || !pathText) {
        why = "the song " + std::string(id) + " is damaged: a file " + readWhy;
        return std::nullopt;
    }
    ImportedSong song;
    auto info = InfoFromJson(*infoText, why);
    if (!info)
        return std::nullopt;
    song.info = std::move(*info);
    song.chart = std::move(*chart);
    song.records = std::move(*records);
    // The path is read more leniently than the info: text that does not parse, or has no turns
    // array, leaves it empty and the song still loads. In a turn, an absent number becomes 0.
    json path = json::parse(*pathText, nullptr, false);
    if (path.is_object() && path.contains("turns") && path["turns"].is_array())
        for (const json& t : path["turns"])
            if (t.is_object())
                song.path.push_back({t.value("time", 0.0), t.value("turn", 0.0f), t.value("climb", 0.0f)});
    return song;
}

std::vector<SongInfo> ListSongs(const fs::path& dataDir) {
    std::vector<SongInfo> songs;
    std::error_code error;
    // A songs folder that does not exist yet sets the error, which skips the loop and gives an
    // empty list.
    fs::directory_iterator it(SongsFolder(dataDir), error), end;
    for (; !error && it != end && songs.size() < kMaxListed; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Passes over the .new and .old folders of StoreSong without a warning.
        if (!IsSongId(name))
            continue;
        std::string why;
        auto text = Platform::ReadFile(it->path() / kInfoFile, Platform::FileKind::Text, &why);
        std::optional<SongInfo> info = text ? InfoFromJson(*text, why) : std::nullopt;
        // LoadSong finds a song by its folder's name, so an info file with another id would list a
        // song that cannot be loaded by it. An empty `why` marks this case in the warning.
        if (!info || info->id != name) {
            Platform::Log::warning("The imported song " + name + " is passed over: " +
                                   (why.empty() ? "its id does not match its folder" : why));
            continue;
        }
        songs.push_back(std::move(*info));
    }
    // Directory order is unspecified; the id settles equal titles, so the list comes out the same
    // each time.
    std::sort(songs.begin(), songs.end(), [](const SongInfo& a, const SongInfo& b) {
        return a.title != b.title ? a.title < b.title : a.id < b.id;
    });
    return songs;
}

} // namespace Corvane::Velomir::Music
