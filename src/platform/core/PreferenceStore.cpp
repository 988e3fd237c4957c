#include "platform/core/PreferenceStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/SaveWrites.h"
#include "platform/core/WallClock.h"

namespace Corvane::Velomir::Platform {

namespace {

using Verdict = PreferenceReading::Verdict;
namespace fs = std::filesystem;

// Writes that failed are tried again with the next write, but not more often than this while the
// file cannot even be opened for writing.
constexpr double kReopenInterval = 5.0;

// Fills error and code only on failure and accepts null for both. The message is allocated by
// SQLite and is freed here on both paths; freeing null does nothing.
bool exec(sqlite3* db, const char* sql, std::string* error = nullptr, int* code = nullptr) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        if (error)
            *error = message ? message : sqlite3_errstr(rc);
        if (code)
            *code = sqlite3_extended_errcode(db);
    }
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// Follows symbolic links and answers for regular files alone; a missing file or a folder gives no
// size rather than 0, which start tells apart from an empty file.
std::optional<std::uintmax_t> fileSize(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uintmax_t>(st.st_size);
}

// Looks at the name itself, not at what a link points to, so a dangling link still counts as
// present and its name as taken.
bool present(const fs::path& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0;
}

bool isFolder(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

fs::path sidecar(const fs::path& file, const char* suffix) {
    return file.string() + suffix;
}

void removeWithSidecars(const fs::path& file) {
    ::unlink(file.c_str());
    ::unlink(sidecar(file, "-wal").c_str());
    ::unlink(sidecar(file, "-shm").c_str());
    ::unlink(sidecar(file, "-journal").c_str());
}

// Best effort: a path that cannot be opened is passed over, and callers are not told. Syncing a
// folder is what makes renames and new names in it durable.
void syncPath(const fs::path& path, bool directory) {
    int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void syncFolderOf(const fs::path& file) {
    syncPath(file.has_parent_path() ? file.parent_path() : fs::path("."), true);
}

// A rename that never replaces what is already at the target.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef __EMSCRIPTEN__
    // The page's file system has neither the flag nor hard links, and no other process to race.
    if (::access(to.c_str(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: link and unlink give the same guarantee.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
#endif
}

std::string localStamp(std::time_t when, const char* format) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &local);
    return buffer;
}

std::string modifiedAt(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return "an unknown date";
    return localStamp(st.st_mtime, "%Y-%m-%d");
}

// Moves a file that cannot be used out of the way, with its WAL files, under a name no earlier
// set-aside file has; nothing when the move failed (the file then stays where it is).
std::optional<fs::path> setAside(const fs::path& file) {
    const auto now = static_cast<std::time_t>(WallClock::current().unixSeconds());
    std::string base = file.string() + ".damaged-" + localStamp(now, "%Y%m%d-%H%M%S");
    // The first candidate is the bare stamped name, later ones end in -2, -3 and so on, for files
    // set aside within the same second. A candidate is also refused when only its WAL or
    // shared-memory name is taken, because a stray WAL there would be paired with the wrong
    // database.
    for (int n = 1; n < 1000; ++n) {
        fs::path aside = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        if (present(aside) || present(sidecar(aside, "-wal")) || present(sidecar(aside, "-shm")))
            continue;
        if (!renameNoReplace(file, aside)) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        for (const char* suffix : {"-wal", "-shm"})
            if (present(sidecar(file, suffix)) &&
                !renameNoReplace(sidecar(file, suffix), sidecar(aside, suffix)))
                // Never let the old WAL be applied to whatever takes the file's place.
                ::unlink(sidecar(file, suffix).c_str());
        syncFolderOf(file);
        return aside;
    }
    return std::nullopt;
}

// Copies a file and makes the copy durable; false (and no copy) when any step fails.
bool copyDurably(const fs::path& from, const fs::path& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // O_EXCL refuses an existing target, so the caller clears leftovers first; the copy never
    // writes over another file.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    while (ok) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        // A write may take less than it was given: of 65536 bytes 40000 go out, done becomes
        // 40000, and the next pass sends the remaining 25536. A result of zero is a failure, so
        // the loop cannot spin.
        for (ssize_t done = 0; ok && done < got;) {
            ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            ok = put > 0;
            done += put > 0 ? put : 0;
        }
    }
    ok = ok && ::fsync(out) == 0;
    // The close stands on the left so that it runs even after a failure; its own error also spoils
    // the copy.
    ok = (::close(out) == 0) && ok;
    ::close(in);
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

// The table of values as this build writes it: one row per key.
constexpr const char* kTableColumns =
    "(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, int_value INTEGER, text_value TEXT)";

// Binds one value to an insert of (key, type, int_value, text_value).
void bindValue(sqlite3_stmt* stmt, const std::string& key, const PreferenceValue& value) {
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(stmt, 2, PreferenceFile::kTypeInt);
        sqlite3_bind_int64(stmt, 3, *i);
        sqlite3_bind_null(stmt, 4);
    } else {
        const auto& text = std::get<std::string>(value);
        sqlite3_bind_int(stmt, 2, PreferenceFile::kTypeString);
        sqlite3_bind_null(stmt, 3);
        sqlite3_bind_text(stmt, 4, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
}

// Rebuilds a table that does not keep its keys unique (an older game's, to which every save added
// a row) as one row per key, holding the values read from it: all in one transaction, so a crash
// leaves the old table or the new one, never a part.
bool migrateLayout(sqlite3* db, const PreferenceValues& values, std::string& error) {
    bool ok = exec(db, "BEGIN IMMEDIATE", &error) &&
              exec(db, "DROP TABLE IF EXISTS prefs_migrating", &error) &&
              exec(db, (std::string("CREATE TABLE prefs_migrating ") + kTableColumns).c_str(), &error);
    sqlite3_stmt* insert = nullptr;
    if (ok && sqlite3_prepare_v2(db,
                                 "INSERT INTO prefs_migrating (key, type, int_value, text_value) "
                                 "VALUES (?, ?, ?, ?)",
                                 -1, &insert, nullptr) != SQLITE_OK)
        ok = false;
    for (auto it = values.begin(); ok && it != values.end(); ++it) {
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
        bindValue(insert, it->first, it->second);
        ok = sqlite3_step(insert) == SQLITE_DONE;
    }
    if (!ok && error.empty())
        error = sqlite3_errmsg(db);
    sqlite3_finalize(insert);
    ok = ok && exec(db, "DROP TABLE prefs", &error) &&
         exec(db, "ALTER TABLE prefs_migrating RENAME TO prefs", &error) && exec(db, "COMMIT", &error);
    if (!ok && !sqlite3_get_autocommit(db))
        exec(db, "ROLLBACK");
    return ok;
}

// db is set only when the store is open and set up, and the receiver then owns the connection and
// must close it.
struct OpenResult {
    sqlite3* db = nullptr;
    PreferenceReading reading;
    // The values in `reading` were read completely, whether or not the file takes writes.
    bool valuesRead = false;
};

// Opens a store for writing: checks it, reads it, and sets it up (WAL, synchronous=FULL, the
// table, the schema version). On failure the connection is closed and the reading says why.
OpenResult openForWriting(const fs::path& file, bool create) {
    OpenResult result;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0),
                             nullptr);
    if (rc != SQLITE_OK) {
        result.reading.verdict = PreferenceFile::environmental(rc) ? Verdict::Unreadable : Verdict::Damaged;
        result.reading.code = rc;
        result.reading.reason =
            std::string("the file cannot be opened: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return result;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_extended_result_codes(db, 1);
    result.reading = PreferenceFile::inspect(db);
    result.valuesRead = result.reading.usable();
    if (result.reading.verdict != Verdict::Good && result.reading.verdict != Verdict::Blank) {
        sqlite3_close(db);
        return result;
    }
    std::string error;
    int code = 0;
    bool ok =
        exec(db, "PRAGMA journal_mode=WAL", &error, &code) &&
        exec(db, "PRAGMA synchronous=FULL", &error, &code) &&
        exec(db, (std::string("CREATE TABLE IF NOT EXISTS prefs ") + kTableColumns).c_str(), &error, &code) &&
        exec(db, ("PRAGMA user_version=" + std::to_string(PreferenceFile::kSchemaVersion)).c_str(), &error,
             &code);
    if (!ok) {
        result.reading.verdict = PreferenceFile::environmental(code) ? Verdict::Unreadable : Verdict::Damaged;
        result.reading.code = code;
        result.reading.reason = "the file cannot be set up for writing: " + error;
        sqlite3_close(db);
        return result;
    }
    if (result.reading.keysRepeat) {
        std::string why;
        if (migrateLayout(db, result.reading.values, why))
            Log::info("The save file " + file.string() + " was brought to the current layout: " +
                      std::to_string(result.reading.rows) + " rows became " +
                      std::to_string(result.reading.values.size()) + ", the last value of each key");
        else
            // Still a store that works (a save adds a row, the last one counts); tried again next time.
            Log::warning("The save file " + file.string() + " could not be brought to the current layout (" +
                         why + "); it is used as it is");
    }
    result.db = db;
    return result;
}

} // namespace

fs::path PreferenceStore::backupPath(const fs::path& file, int generation) {
    // Generation 0 is the newest, .bak; generation 1 gives .bak2.
    return file.string() + (generation == 0 ? ".bak" : ".bak" + std::to_string(generation + 1));
}

PreferenceStore::PreferenceStore() = default;

PreferenceStore::~PreferenceStore() {
    // Last chance to save: this goes straight to retryWrites, without the wait that write
    // observes, and a degraded store is opened again.
    if (!m_pending.empty() || m_pendingClear) {
        retryWrites();
        if (pendingWrites())
            Log::error(std::to_string(pendingWrites()) + " changed values could not be saved to " +
                       m_file.string());
    }
    if (m_db)
        sqlite3_close(m_db);
}

std::unique_ptr<PreferenceStore> PreferenceStore::open(const fs::path& file) {
    auto store = std::make_unique<PreferenceStore>();
    store->m_file = file;
    std::error_code ec;
    // A failure here is not reported on its own; it shows when start cannot open the file. The
    // returned store is never null, whatever state the file is in.
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), ec);
    store->start(true);
    return store;
}

void PreferenceStore::start(bool firstOpen) {
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    const fs::path& file = m_file;
    std::optional<std::uintmax_t> size = fileSize(file);
    std::optional<std::uintmax_t> walSize = fileSize(sidecar(file, "-wal"));
    // Whether a backup holds progress that a missing or empty store would otherwise lose.
    auto progressInBackup = [&file] {
        for (int generation = 0; generation < 2; ++generation) {
            fs::path bak = backupPath(file, generation);
            if (!present(bak))
                continue;
            PreferenceReading reading = PreferenceFile::inspectFile(bak);
            if (reading.verdict != Verdict::Good || !reading.values.empty())
                return true;
        }
        return false;
    };
    // Whether a backup could be restored.
    auto soundBackup = [&file] {
        for (int generation = 0; generation < 2; ++generation) {
            fs::path bak = backupPath(file, generation);
            if (present(bak) && PreferenceFile::inspectFile(bak).verdict == Verdict::Good)
                return true;
        }
        return false;
    };

    if (!present(file) || (size && *size == 0 && walSize.value_or(0) == 0)) {
        bool zeroBytes = present(file);
        if (progressInBackup()) {
            // A store that vanished or came back empty while its backup holds progress lost it (a
            // crash on a full disk leaves such a file): take the progress back.
            restoreOrReset(zeroBytes ? "the file is empty (zero bytes)" : "the file is missing", zeroBytes);
            return;
        }
        if (zeroBytes) {
            // Nothing in it to lose, but keep it anyway: it is the only trace of what happened.
            std::optional<fs::path> aside = setAside(file);
            Log::warning("The save file " + file.string() + " was empty (zero bytes)" +
                         (aside ? "; it is kept as " + aside->string() : std::string()));
        }
        OpenResult opened = openForWriting(file, true);
        if (opened.db) {
            m_db = opened.db;
            m_mode = Mode::Writing;
            m_values.clear();
            return;
        }
        degrade(opened.reading.reason, std::nullopt);
        return;
    }

    if (isFolder(file) && soundBackup()) {
        // A folder where the store should be holds none of the progress its backup does: treated
        // as a missing store, with the folder kept aside as it is.
        restoreOrReset("a folder is in its place", true);
        return;
    }

    OpenResult opened = openForWriting(file, false);
    if (opened.db) {
        if (opened.reading.values.empty() && progressInBackup()) {
            sqlite3_close(opened.db);
            restoreOrReset("the file holds no values", true);
            return;
        }
        m_db = opened.db;
        m_mode = Mode::Writing;
        m_values = std::move(opened.reading.values);
        if (firstOpen)
            backup();
        return;
    }
    switch (opened.reading.verdict) {
    case Verdict::Damaged:
    case Verdict::Foreign:
        restoreOrReset(opened.reading.reason, true);
        return;
    case Verdict::Newer:
        m_mode = Mode::Frozen;
        m_values = std::move(opened.reading.values);
        m_problem = "The save file " + file.string() + " cannot be written (" + opened.reading.reason +
                    "); progress of this session will not be kept.";
        announce();
        return;
    default:
        break;
    }
    // Not the file's fault: read what it holds without writing, and write later.
    if (opened.valuesRead) {
        degrade(opened.reading.reason, std::move(opened.reading.values));
        return;
    }
    PreferenceReading reading = PreferenceFile::inspectFile(file);
    if (reading.usable()) {
        degrade(opened.reading.reason, std::move(reading.values));
    } else if (reading.verdict == Verdict::Damaged || reading.verdict == Verdict::Foreign) {
        restoreOrReset(reading.reason, true);
    } else {
        // A file whose values could not be read at all must never be written over: the game
        // would save its defaults on top of the player's progress. This session stays in memory.
        m_mode = Mode::Frozen;
        m_values.clear();
        m_problem = "The save file " + file.string() + " cannot be read (" + opened.reading.reason +
                    "); the game starts with default settings and progress of this session will not be kept, "
                    "so that the file is never written over.";
        announce();
    }
}

void PreferenceStore::restoreOrReset(const std::string& reason, bool mainExists) {
    const fs::path& file = m_file;
    // The newest backup that passes the same check the store does; unusable ones are kept aside.
    std::optional<PreferenceReading> source;
    fs::path sourcePath;
    // Newest first, stopping at the first Good one. A backup that is Unreadable, Blank or Newer is
    // passed over and left in place.
    for (int generation = 0; generation < 2 && !source; ++generation) {
        fs::path bak = backupPath(file, generation);
        if (!present(bak))
            continue;
        PreferenceReading reading = PreferenceFile::inspectFile(bak);
        if (reading.verdict == Verdict::Good) {
            source = std::move(reading);
            sourcePath = bak;
        } else if (reading.verdict == Verdict::Damaged || reading.verdict == Verdict::Foreign) {
            std::optional<fs::path> aside = setAside(bak);
            Log::warning("The backup " + bak.string() + " cannot be used (" + reading.reason + ")" +
                         (aside ? "; it is kept as " + aside->string() : std::string()));
        }
    }

    if (source) {
        const std::string date = modifiedAt(sourcePath);
        m_notice = Notice::Restored;
        m_restoredFrom = date;
        // Copy first and only then move the bad file away, so that a failed copy (a full disk)
        // leaves everything as it was.
        fs::path incoming = file.string() + ".restoring";
        // A leftover from an interrupted restore would make the exclusive create in copyDurably
        // fail.
        removeWithSidecars(incoming);
        std::optional<fs::path> aside;
        bool placed = copyDurably(sourcePath, incoming);
        if (placed && mainExists) {
            aside = setAside(file);
            placed = aside.has_value();
        }
        if (placed) {
            // Whatever WAL the bad file left must not be applied to the restored one.
            ::unlink(sidecar(file, "-wal").c_str());
            ::unlink(sidecar(file, "-shm").c_str());
            // Both names are in one folder, so the rename puts the whole file in place at once.
            // Should it fail after the old file was moved away, the next start finds the file
            // missing and a backup with progress, and restores again.
            placed = ::rename(incoming.c_str(), file.c_str()) == 0;
            syncFolderOf(file);
        }
        if (!placed)
            removeWithSidecars(incoming);
        OpenResult opened = placed ? openForWriting(file, false) : OpenResult{};
        const std::string kept = aside ? " The unreadable file is kept as " + aside->string() + "." : "";
        if (opened.db) {
            m_db = opened.db;
            m_mode = Mode::Writing;
            m_values = std::move(opened.reading.values);
            m_problem = "The save file " + file.string() + " could not be read (" + reason +
                        "); it was restored from the backup of " + date + "." + kept;
            announce();
            return;
        }
        // The backup's values serve from memory, and staying Degraded makes a later retryWrites
        // attempt the restore again.
        m_mode = Mode::Degraded;
        m_values = std::move(source->values);
        m_problem = "The save file " + file.string() + " could not be read (" + reason +
                    "); the values of the backup of " + date +
                    " are used, and the file is restored as soon as it can be written." + kept;
        announce();
        return;
    }

    std::optional<fs::path> aside = mainExists ? setAside(file) : std::nullopt;
    m_notice = Notice::Reset;
    m_values.clear();
    // With the old file still under this name nothing is opened, and changes wait in memory until
    // a retry manages to move it.
    if (mainExists && !aside) {
        m_mode = Mode::Degraded;
        m_problem = "The save file " + file.string() + " could not be read (" + reason +
                    ") and there is no sound backup; the game starts with default settings. The file "
                    "could not be set aside and is left as it is.";
        announce();
        return;
    }
    OpenResult opened = openForWriting(file, true);
    m_problem = "The save file " + file.string() + " could not be read (" + reason +
                ") and there is no sound backup; the game starts with default settings." +
                (aside ? " The old file is kept as " + aside->string() + "." : std::string());
    announce();
    if (opened.db) {
        m_db = opened.db;
        m_mode = Mode::Writing;
    } else {
        m_mode = Mode::Degraded;
    }
}

void PreferenceStore::degrade(const std::string& reason, std::optional<PreferenceValues> values) {
    m_mode = Mode::Degraded;
    m_problem = "The save file " + m_file.string() + " could not be used for writing (" + reason + "); " +
                (values ? "the saved values are used" : "the game starts with default settings for now") +
                " and changes are kept until it can be written again.";
    m_values = values ? std::move(*values) : PreferenceValues();
    announce();
    // The trouble has been announced, so reportWriteFailure keeps quiet and the next successful
    // flush logs that saving works again.
    m_writeFailureReported = true;
}

void PreferenceStore::announce() {
    // A retry that finds the same trouble says nothing new.
    if (!m_retrying)
        Log::error(m_problem);
}

// Returns true when nothing is left to save, which includes the two modes that do not save at all.
bool PreferenceStore::retryWrites() {
    // Stamped before the attempt, so failed attempts also count towards kReopenInterval.
    m_lastRetry = WallClock::current().seconds();
    if (m_mode == Mode::Memory || m_mode == Mode::Frozen)
        return true;
    if (m_mode == Mode::Degraded) {
        // Open again from scratch (this restores a backup if that is what is still owed), then put
        // back everything changed in the meantime: memory holds the newer values.
        PreferenceValues changed = std::move(m_values);
        m_retrying = true;
        start(false);
        m_retrying = false;
        // A clear goes first because deleteAll empties m_pending, so the keys noted now were
        // changed after it. A noted key missing from the old values was deleted: the value the
        // file still had for it is erased.
        if (m_pendingClear)
            m_values.clear();
        for (const std::string& key : m_pending) {
            if (auto it = changed.find(key); it != changed.end())
                m_values.insert_or_assign(key, it->second);
            else
                m_values.erase(key);
        }
        if (m_mode != Mode::Writing)
            return !pendingWrites();
    }
    return flush();
}

bool PreferenceStore::flush() {
    if (!m_db || !pendingWrites())
        return !pendingWrites();
    std::string error;
    int code = 0;
    bool ok = exec(m_db, "BEGIN IMMEDIATE", &error, &code);
    if (ok && m_pendingClear)
        ok = exec(m_db, "DELETE FROM prefs", &error, &code);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    if (ok) {
        int rc = sqlite3_prepare_v2(
            m_db, "INSERT OR REPLACE INTO prefs (key, type, int_value, text_value) VALUES (?, ?, ?, ?)", -1,
            &upsert, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(m_db, "DELETE FROM prefs WHERE key = ?", -1, &remove, nullptr);
        ok = rc == SQLITE_OK;
        for (auto key = m_pending.begin(); ok && key != m_pending.end(); ++key) {
            auto it = m_values.find(*key);
            sqlite3_stmt* stmt = it == m_values.end() ? remove : upsert;
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            if (it != m_values.end())
                bindValue(stmt, *key, it->second);
            else
                sqlite3_bind_text(stmt, 1, key->data(), static_cast<int>(key->size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(stmt) == SQLITE_DONE;
        }
        if (!ok) {
            error = sqlite3_errmsg(m_db);
            code = sqlite3_extended_errcode(m_db);
        }
    }
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    ok = ok && exec(m_db, "COMMIT", &error, &code);
    if (!ok) {
        if (!sqlite3_get_autocommit(m_db))
            exec(m_db, "ROLLBACK");
        reportWriteFailure(error);
        if (!PreferenceFile::environmental(code)) {
            // The file went bad under us: open it afresh at the next retry, which restores the
            // backup if it has to.
            sqlite3_close(m_db);
            m_db = nullptr;
            m_mode = Mode::Degraded;
        }
        return false;
    }
    m_pending.clear();
    m_pendingClear = false;
    NoteSaveWritten();
    if (m_writeFailureReported) {
        m_writeFailureReported = false;
        Log::info("Progress is being saved to " + m_file.string() + " again");
    }
    return true;
}

void PreferenceStore::reportWriteFailure(const std::string& error) {
    if (m_writeFailureReported)
        return;
    m_writeFailureReported = true;
    Log::error("Progress could not be saved to " + m_file.string() + " (" + error +
               "); it is kept and saved as soon as the file can be written again");
}

void PreferenceStore::write(std::string_view key) {
    if (m_mode == Mode::Memory || m_mode == Mode::Frozen) {
        m_dropped = true;
        return;
    }
    m_pending.emplace(key);
    if (m_batchDepth > 0)
        return; // written when the batch ends
    if (m_mode == Mode::Writing)
        flush();
    else if (WallClock::current().seconds() - m_lastRetry >= kReopenInterval)
        retryWrites();
}

void PreferenceStore::endBatch() {
    // With nested batches a depth of 2 falls to 1 and nothing is written; the outermost end saves
    // what was noted in one transaction.
    if (--m_batchDepth > 0 || !pendingWrites())
        return;
    if (m_mode == Mode::Writing)
        flush();
    else if (m_mode == Mode::Degraded && WallClock::current().seconds() - m_lastRetry >= kReopenInterval)
        retryWrites();
}

bool PreferenceStore::backup() {
    if (m_mode != Mode::Writing || !m_db)
        return false;
    const fs::path newest = backupPath(m_file, 0);
    const fs::path older = backupPath(m_file, 1);
    std::optional<PreferenceReading> current;
    if (present(newest))
        current = PreferenceFile::inspectFile(newest);
    if (current && current->verdict == Verdict::Unreadable)
        return false; // cannot judge it, so do not touch it
    bool rotate = current && current->verdict == Verdict::Good;
    std::optional<PreferenceReading> compared = rotate ? current : std::nullopt;
    if (!compared && present(older)) {
        PreferenceReading reading = PreferenceFile::inspectFile(older);
        if (reading.verdict == Verdict::Good)
            compared = std::move(reading);
    }
    if (compared && m_values.size() < compared->values.size()) {
        Log::warning("The save file holds fewer values (" + std::to_string(m_values.size()) +
                     ") than its backup (" + std::to_string(compared->values.size()) +
                     "); the backup is kept as it is");
        return false;
    }
    if (current && (current->verdict == Verdict::Damaged || current->verdict == Verdict::Foreign)) {
        std::optional<fs::path> aside = setAside(newest);
        if (!aside)
            return false;
        Log::warning("The backup " + newest.string() + " could not be used (" + current->reason +
                     "); it is kept as " + aside->string());
    }

    fs::path tmp = newest.string() + ".tmp";
    removeWithSidecars(tmp);
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(m_db, "VACUUM INTO ?", -1, &stmt, nullptr) == SQLITE_OK;
    if (ok) {
        std::string target = tmp.string();
        sqlite3_bind_text(stmt, 1, target.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    std::string why = ok ? std::string() : sqlite3_errmsg(m_db);
    if (ok) {
        syncPath(tmp, false);
        if (rotate && ::rename(newest.c_str(), older.c_str()) != 0) {
            ok = false;
            why = std::strerror(errno);
        }
    }
    if (ok && ::rename(tmp.c_str(), newest.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) {
        Log::warning("The save file backup could not be written: " + why);
        removeWithSidecars(tmp);
        return false;
    }
    syncFolderOf(newest);
    NoteSaveWritten();
    return true;
}

int PreferenceStore::getInt(std::string_view key, int defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end())
        return defaultValue;
    if (const int* v = std::get_if<int>(&it->second))
        return *v;
    Log::warning("Preference '" + std::string(key) + "' holds a string, not an integer; using the default");
    return defaultValue;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end())
        return std::string(defaultValue);
    if (const std::string* v = std::get_if<std::string>(&it->second))
        return *v;
    Log::warning("Preference '" + std::string(key) + "' holds an integer, not a string; using the default");
    return std::string(defaultValue);
}

void PreferenceStore::setInt(std::string_view key, int value) {
    // In the Memory and Frozen modes the new value lives here alone and lasts for the session.
    m_values.insert_or_assign(std::string(key), value);
    write(key);
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    m_values.insert_or_assign(std::string(key), std::string(value));
    write(key);
}

bool PreferenceStore::hasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

void PreferenceStore::deleteKey(std::string_view key) {
    if (auto it = m_values.find(key); it != m_values.end())
        m_values.erase(it);
    // The key is noted even when memory does not hold it; its DELETE then matches no row.
    write(key);
}

void PreferenceStore::deleteAll() {
    m_values.clear();
    if (m_mode == Mode::Memory || m_mode == Mode::Frozen) {
        m_dropped = true;
        return;
    }
    m_pending.clear();
    m_pendingClear = true;
    if (m_mode == Mode::Writing && m_batchDepth == 0)
        flush();
}

} // namespace Corvane::Velomir::Platform
