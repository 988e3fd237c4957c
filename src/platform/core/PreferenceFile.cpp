/*
 * Judges whether an SQLite file or an image of one holds the game's saved values, and reads them.
 * inspectFile and inspectImage each open a connection, pass it to inspect and close it afterwards.
 * inspect goes from the coarse to the fine: page integrity, schema version, tables and columns,
 * then the rows, and each stage relies on the ones before it. A failed SQLite call goes through
 * failed(), which uses environmental() to tell a file that cannot be read at present from a
 * damaged one. Single bad rows are logged and counted, and do not change the verdict.
 */
#include "platform/core/PreferenceFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <sqlite3.h>

#include "platform/core/Log.h"

namespace Corvane::Velomir::Platform {

namespace {

using Verdict = PreferenceReading::Verdict;

// Starts from a fresh reading, so values collected before the error are not passed on. With a
// connection the text is that of its latest error, so this must run before another call on it or
// its close; without one, only the general text for the code is available.
PreferenceReading failed(sqlite3* db, int code, std::string what) {
    PreferenceReading reading;
    reading.code = code;
    reading.verdict = PreferenceFile::environmental(code) ? Verdict::Unreadable : Verdict::Damaged;
    reading.reason = std::move(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    return reading;
}

// A key as it can be shown in one log line, whatever bytes it holds.
std::string shownKey(const unsigned char* text, int size) {
    std::string out = "'";
    // The limit of 60 counts bytes of the key, not characters or escapes. A key of a, line feed, b
    // is shown as 'a\x0ab'; quotes and backslashes are escaped too, so the closing quote and the
    // escapes stay unambiguous. Bytes from 0x80 up pass through as they are.
    for (int i = 0; i < size && i < 60; ++i) {
        unsigned char c = text[i];
        if (c < 0x20 || c == 0x7f || c == '\'' || c == '\\') {
            static constexpr char k_hex[] = "0123456789abcdef";
            out += "\\x";
            out += k_hex[c >> 4];
            out += k_hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (size > 60)
        out += "...";
    return out + "'";
}

// Finalizes its statement on every way out of a scope. That matters for the callers, because
// sqlite3_close refuses to close a connection that still has statements; finalizing a null pointer
// does nothing.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

bool PreferenceFile::environmental(int sqliteCode) {
    // The low byte is the primary result code; the bits above it give detail. SQLITE_IOERR_READ is
    // 266, and 266 & 0xff is 10, SQLITE_IOERR, so the detailed codes fall into the same cases.
    switch (sqliteCode & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_AUTH:
    case SQLITE_PROTOCOL:
        return true;
    // Whatever is not listed, such as SQLITE_CORRUPT or SQLITE_NOTADB, speaks against the file
    // itself, and failed() then calls it damaged.
    default:
        return false;
    }
}

PreferenceReading PreferenceFile::inspect(sqlite3* db) {
    // Sound at the page level first: a damaged b-tree can make any later read fail or lie.
    {
        Statement check;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
        if (rc != SQLITE_OK)
            return failed(db, rc, "the file cannot be checked");
        std::string problems;
        // A sound file gives the single row "ok"; otherwise each row describes a problem, and they
        // are joined with "; ".
        while ((rc = sqlite3_step(check.stmt)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check.stmt, 0);
            std::string line = text ? reinterpret_cast<const char*>(text) : "";
            if (line != "ok")
                problems += (problems.empty() ? "" : "; ") + line;
        }
        // The loop also ends on an error, so only SQLITE_DONE shows that the check ran to its end.
        if (rc != SQLITE_DONE)
            return failed(db, rc, "the file cannot be checked");
        if (!problems.empty()) {
            PreferenceReading reading;
            reading.verdict = Verdict::Damaged;
            reading.code = SQLITE_CORRUPT;
            reading.reason = "integrity check failed: " + problems.substr(0, 200);
            return reading;
        }
    }

    int version = 0;
    {
        Statement stmt;
        int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt.stmt, nullptr);
        // The step runs only when the prepare succeeded, and rc then holds the code of whichever
        // failed.
        if (rc != SQLITE_OK || (rc = sqlite3_step(stmt.stmt)) != SQLITE_ROW)
            return failed(db, rc, "the schema version cannot be read");
        version = sqlite3_column_int(stmt.stmt, 0);
    }

    // What tables there are, the columns of ours, and whether it keeps its keys unique.
    int tables = 0;
    // Stays empty when there is no prefs table, which the column check below uses to choose its
    // message.
    std::set<std::string> columns;
    bool uniqueKeys = false;
    {
        Statement stmt;
        int rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt.stmt,
                                    nullptr);
        if (rc != SQLITE_OK)
            return failed(db, rc, "the tables cannot be listed");
        bool hasPrefs = false;
        while ((rc = sqlite3_step(stmt.stmt)) == SQLITE_ROW) {
            ++tables;
            const unsigned char* name = sqlite3_column_text(stmt.stmt, 0);
            hasPrefs = hasPrefs || (name && std::strcmp(reinterpret_cast<const char*>(name), "prefs") == 0);
        }
        if (rc != SQLITE_DONE)
            return failed(db, rc, "the tables cannot be listed");
        if (hasPrefs) {
            Statement info;
            rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs')", -1, &info.stmt,
                                    nullptr);
            if (rc != SQLITE_OK)
                return failed(db, rc, "the table of values cannot be described");
            while ((rc = sqlite3_step(info.stmt)) == SQLITE_ROW)
                if (const unsigned char* name = sqlite3_column_text(info.stmt, 0))
                    columns.insert(reinterpret_cast<const char*>(name));
            if (rc != SQLITE_DONE)
                return failed(db, rc, "the table of values cannot be described");
            // A primary key or a unique constraint on the key alone shows as a unique index of
            // that one column.
            Statement indexes;
            // Partial indexes are left out because they keep keys unique among some rows only. An
            // index on key and type together has two columns and does not count either, since it
            // would allow the same key twice.
            rc = sqlite3_prepare_v2(
                db,
                "SELECT count(*) FROM pragma_index_list('prefs') AS i WHERE i.\"unique\" AND NOT i.partial "
                "AND (SELECT count(*) FROM pragma_index_info(i.name)) = 1 "
                "AND (SELECT name FROM pragma_index_info(i.name)) = 'key'",
                -1, &indexes.stmt, nullptr);
            if (rc != SQLITE_OK || (rc = sqlite3_step(indexes.stmt)) != SQLITE_ROW)
                return failed(db, rc, "the table of values cannot be described");
            uniqueKeys = sqlite3_column_int(indexes.stmt, 0) > 0;
        }
    }

    PreferenceReading reading;
    // Both must hold: a new database has no tables and version 0. One without tables but with
    // version 5 goes on to the column check and ends as Foreign.
    if (tables == 0 && version == 0) {
        reading.verdict = Verdict::Blank;
        return reading;
    }
    // Extra columns are accepted; the first missing one in this order is named in the reason.
    for (const char* needed : {"key", "type", "int_value", "text_value"})
        if (!columns.contains(needed)) {
            reading.verdict = Verdict::Foreign;
            reading.reason = columns.empty() ? "it is a database of something else (no table of values)"
                                             : "it is a database of something else (its table of values "
                                               "has no column \"" +
                                                   std::string(needed) + "\")";
            return reading;
        }
    // Version 0 with a fitting table passes, so a store that never set its version is still read.
    if (version < 0) {
        reading.verdict = Verdict::Foreign;
        reading.reason = "it carries an unknown schema version (" + std::to_string(version) + ")";
        return reading;
    }

    // Without unique keys every save added a row; in the order they were added the last one of a
    // key is its value. A table without row ids (keyed on more than the key) is read as it comes.
    reading.keysRepeat = !uniqueKeys;
    Statement rows;
    const char* plain = "SELECT key, type, int_value, text_value FROM prefs";
    int rc = sqlite3_prepare_v2(
        db, uniqueKeys ? plain : "SELECT key, type, int_value, text_value FROM prefs ORDER BY rowid", -1,
        &rows.stmt, nullptr);
    // ORDER BY rowid does not compile for a table without row ids, so the plain query is tried
    // then. With unique keys the plain query was already the first attempt. A failed prepare
    // leaves the statement null, so reusing rows.stmt leaks nothing.
    if (rc != SQLITE_OK && !uniqueKeys)
        rc = sqlite3_prepare_v2(db, plain, -1, &rows.stmt, nullptr);
    if (rc != SQLITE_OK)
        return failed(db, rc, "the values cannot be read");
    while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
        // Counts each row, including those skipped and those whose key comes again, so it can
        // exceed the number of values.
        ++reading.rows;
        // Only rows the game itself could have written are taken; anything else is reported and
        // skipped, so that one bad row never costs the others.
        std::string why;
        std::optional<std::string> key;
        // The stored type is asked first because sqlite3_column_text would turn an integer key 5
        // into the text "5".
        if (sqlite3_column_type(rows.stmt, 0) != SQLITE_TEXT) {
            why = "it has no text key";
        } else {
            const unsigned char* text = sqlite3_column_text(rows.stmt, 0);
            int size = sqlite3_column_bytes(rows.stmt, 0);
            if (!text)
                why = "it has no text key";
            else if (std::memchr(text, 0, static_cast<std::size_t>(size)))
                why = "its key " + shownKey(text, size) + " holds a zero byte";
            else
                key.emplace(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
        }
        const std::string shown =
            key ? shownKey(reinterpret_cast<const unsigned char*>(key->data()), static_cast<int>(key->size()))
                : std::string();
        // Without a key, `why` is already set and the row goes straight to the skip below.
        if (key) {
            // Asking for the stored type keeps a text "1" from being converted to the number 1;
            // such a row gets -1 instead.
            sqlite3_int64 type =
                sqlite3_column_type(rows.stmt, 1) == SQLITE_INTEGER ? sqlite3_column_int64(rows.stmt, 1) : -1;
            if (type == PreferenceFile::kTypeInt) {
                sqlite3_int64 v = sqlite3_column_int64(rows.stmt, 2);
                if (sqlite3_column_type(rows.stmt, 2) != SQLITE_INTEGER) {
                    why = "the integer " + shown + " has no integer value";
                } else {
                    // Too large for the game's integers: the nearest one it has, not nothing.
                    const auto clamped = static_cast<int>(std::clamp<sqlite3_int64>(
                        v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
                    // A stored 3000000000 becomes 2147483647 with a warning. The row counts as
                    // read, not as skipped.
                    if (clamped != v)
                        Log::warning("The saved integer " + shown + " is out of range (" + std::to_string(v) +
                                     "); it is read as " + std::to_string(clamped));
                    // A later row replaces an earlier one: with 3 and then 7 saved for the same
                    // key, 7 remains.
                    reading.values.insert_or_assign(*key, clamped);
                }
            } else if (type == PreferenceFile::kTypeString) {
                int columnType = sqlite3_column_type(rows.stmt, 3);
                // NULL is taken as an empty string and not as a bad row.
                if (columnType == SQLITE_NULL) {
                    reading.values.insert_or_assign(*key, std::string());
                } else if (columnType != SQLITE_TEXT) {
                    why = "the string " + shown + " has no text value";
                } else {
                    const unsigned char* text = sqlite3_column_text(rows.stmt, 3);
                    int size = sqlite3_column_bytes(rows.stmt, 3);
                    reading.values.insert_or_assign(
                        *key, std::string(text ? reinterpret_cast<const char*>(text) : "",
                                          text ? static_cast<std::size_t>(size) : 0));
                }
            } else {
                why = "the value " + shown + " has an unknown type";
            }
        }
        // A non-empty `why` is the one sign of a bad row. Since nothing was stored for it, a value
        // from an earlier row with the same key stays in place.
        if (!why.empty()) {
            ++reading.skippedRows;
            Log::warning("A saved value was skipped because " + why);
        }
    }
    // An error halfway gives up the whole reading, so that a partial set of values is not mistaken
    // for all of them.
    if (rc != SQLITE_DONE)
        return failed(db, rc, "the values cannot be read");

    // Checked after the rows, so a reading marked Newer still carries the values that could be
    // understood.
    if (version > kSchemaVersion) {
        reading.verdict = Verdict::Newer;
        reading.reason =
            "it was written by a newer version of the game (schema " + std::to_string(version) + ")";
    } else {
        reading.verdict = Verdict::Good;
    }
    return reading;
}

PreferenceReading PreferenceFile::inspectFile(const std::filesystem::path& file) {
    // The reading is finished before the close because its error text comes from the connection.
    // SQLite usually hands out a connection even when opening fails, so it is closed on both
    // paths. A lock held by another process is waited for up to 2000 ms.
    auto attempt = [](const std::string& name, int flags) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
        PreferenceReading reading = rc == SQLITE_OK ? (sqlite3_busy_timeout(db, 2000), inspect(db))
                                                    : failed(db, rc, "the file cannot be opened");
        sqlite3_close(db);
        return reading;
    };
    PreferenceReading reading = attempt(file.string(), SQLITE_OPEN_READONLY);
    // Other verdicts are about the content and stand; only a file that could not be read gets a
    // second attempt.
    if (reading.verdict != Verdict::Unreadable)
        return reading;
    // The usual read needs the shared-memory file beside a WAL store; in a folder we may not write
    // that cannot be made. Read the file as it stands instead (what a clean shutdown left in it).
    std::string uri = "file:";
    for (char c : file.string()) {
        // These characters have a meaning in a URI and would cut the path short or change it:
        // "a#b" becomes "a%23b". The buffer holds the three characters and the ending zero.
        if (c == '?' || c == '#' || c == '%') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    PreferenceReading immutable = attempt(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    // When both attempts fail, the first reading is returned, since its reason concerns the
    // ordinary way of opening the file.
    return immutable.verdict == Verdict::Unreadable ? reading : immutable;
}

PreferenceReading PreferenceFile::inspectImage(std::span<const std::byte> bytes) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        PreferenceReading reading = failed(db, rc, "no database could be made in memory");
        sqlite3_close(db);
        return reading;
    }
    // The buffer must come from SQLite's allocator, because FREEONCLOSE hands it over to be freed
    // by SQLite. At least one byte is asked for, since a request for 0 returns null and would look
    // like a lack of memory.
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() ? bytes.size() : 1));
    if (!copy) {
        sqlite3_close(db);
        // The connection is already closed here, so the text comes from the code alone.
        return failed(nullptr, SQLITE_NOMEM, "no memory for the image");
    }
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    rc = sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                             static_cast<sqlite3_int64>(bytes.size()),
                             SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    // No free is needed on failure: with FREEONCLOSE, sqlite3_deserialize releases the buffer
    // itself even when it fails.
    PreferenceReading reading = rc == SQLITE_OK ? inspect(db) : failed(db, rc, "the image cannot be read");
    sqlite3_close(db);
    return reading;
}

} // namespace Corvane::Velomir::Platform
