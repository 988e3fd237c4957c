#pragma once
// Reading and judging a preference store file without changing it. The store decides from the
// verdict what to do with a file: use it, restore a backup over it, or only read it. Kept apart
// from the store so that the reader can be fed any bytes (the fuzz target does) and so that the
// backups are judged by exactly the rules the store itself is.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <variant>

struct sqlite3;

namespace Corvane::Velomir::Platform {

using PreferenceValue = std::variant<int, std::string>;
using PreferenceValues = std::map<std::string, PreferenceValue, std::less<>>;

struct PreferenceReading {
    enum class Verdict {
        Good,       // our store, sound; `values` holds every usable row
        Blank,      // a database with nothing in it yet (a store created and never written)
        Damaged,    // fails its check, or a row cannot be read
        Foreign,    // a sound database, but not a preference store
        Newer,      // our store, from a newer version of the game: read it, never write it
        Unreadable, // the file could not be read for reasons outside it (I/O, permissions, locks)
    };
    Verdict verdict = Verdict::Unreadable;
    PreferenceValues values;
    // Why the verdict is not Good, for a log line.
    std::string reason;
    // The SQLite result code behind an Unreadable or Damaged verdict (0 when not from SQLite).
    int code = 0;
    // Rows that break the schema (no key, wrong types); skipped with a warning each.
    int skippedRows = 0;
    // The table of values does not keep its keys unique (an older game's layout): every save added
    // a row, and `values` holds the last one of each key. The store migrates such a table.
    bool keysRepeat = false;
    // Rows in the table, counting every repeat of a key.
    int rows = 0;

    bool usable() const { return verdict == Verdict::Good || verdict == Verdict::Newer; }
};

namespace PreferenceFile {

// The schema version this build writes (PRAGMA user_version).
constexpr int kSchemaVersion = 1;
constexpr int kTypeInt = 0;
constexpr int kTypeString = 1;

// Checks an open database (quick_check, schema, every row) and reads its values.
PreferenceReading inspect(sqlite3* db);

// Opens a file read-only and inspects it. When the folder is not writable, a store in WAL mode
// cannot be opened the usual way (its shared-memory file cannot be made), so it is then read as an
// immutable file.
PreferenceReading inspectFile(const std::filesystem::path& file);

// Inspects a database image held in memory.
PreferenceReading inspectImage(std::span<const std::byte> bytes);

// True for failures that say nothing about the file's contents: a full disk, an I/O error, no
// permission, a lock, no memory. Such a file is never set aside.
bool environmental(int sqliteCode);

} // namespace PreferenceFile
} // namespace Corvane::Velomir::Platform
