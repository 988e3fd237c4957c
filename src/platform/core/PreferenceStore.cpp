#include "platform/core/PreferenceStore.h"

#include <chrono>
#include <sqlite3.h>

#include "platform/core/Log.h"

namespace Corvane::Velomir::Platform {

namespace {
constexpr int kSchemaVersion = 1;
constexpr int kTypeInt = 0;
constexpr int kTypeString = 1;

bool exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error)
        *error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// Runs a one-row, one-column query; nothing when it fails.
std::optional<std::string> scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<std::string> result;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        result = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(stmt);
    return result;
}

void removeWithSidecars(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::remove(file.string() + "-wal", ec);
    std::filesystem::remove(file.string() + "-shm", ec);
}

// Moves a damaged store out of the way, keeping it for inspection instead of deleting it.
std::filesystem::path setAside(const std::filesystem::path& file) {
    auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::filesystem::path aside = file.string() + ".damaged-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = file.string() + suffix;
        if (std::filesystem::exists(side, ec))
            std::filesystem::rename(side, aside.string() + suffix, ec);
    }
    return aside;
}

std::filesystem::path backupPath(const std::filesystem::path& file) {
    return file.string() + ".bak";
}
} // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::~PreferenceStore() {
    if (m_db)
        sqlite3_close(m_db);
}

std::unique_ptr<PreferenceStore> PreferenceStore::open(const std::filesystem::path& file) {
    auto store = std::make_unique<PreferenceStore>();
    store->m_file = file;
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    if (store->openFile(file, true))
        store->backup();
    return store;
}

bool PreferenceStore::openFile(const std::filesystem::path& file, bool allowRestore) {
    std::string reason;
    bool damaged = false;
    bool readOnly = false;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        db = nullptr;
        // A file we may not write: read what it holds, change nothing on disk.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            readOnly = true;
        } else {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    if (db) {
        sqlite3_busy_timeout(db, 2000);
        auto check = scalar(db, "PRAGMA quick_check");
        if (!check || *check != "ok") {
            damaged = true;
            reason = check ? "integrity check failed: " + *check : std::string(sqlite3_errmsg(db));
        }
    }
    int version = 0;
    if (db && !damaged) {
        auto v = scalar(db, "PRAGMA user_version");
        version = v ? std::atoi(v->c_str()) : -1;
        if (version > kSchemaVersion) {
            reason = "it was written by a newer version of the game (schema " + std::to_string(version) + ")";
            readOnly = true;
        }
    }
    if (db && !damaged && !readOnly) {
        std::string error;
        bool ok =
            exec(db, "PRAGMA journal_mode=WAL", &error) && exec(db, "PRAGMA synchronous=FULL", &error) &&
            exec(db,
                 "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                 "int_value INTEGER, text_value TEXT)",
                 &error) &&
            (version == kSchemaVersion ||
             exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str(), &error));
        if (!ok) {
            if (sqlite3_errcode(db) == SQLITE_READONLY) {
                readOnly = true;
            } else {
                damaged = true;
            }
            reason = error;
        }
    }
    if (db && !damaged) {
        m_db = db;
        if (!loadAll()) {
            damaged = true;
            reason = sqlite3_errmsg(db);
            m_db = nullptr;
            m_values.clear();
        }
    }
    if (db && (damaged || readOnly)) {
        if (m_db == db)
            m_db = nullptr;
        sqlite3_close(db);
        db = nullptr;
    }
    if (!damaged && !readOnly && m_db)
        return true;

    if (readOnly && !damaged) {
        // Keep what was read; new values live in memory for this run.
        m_problem = "The save file " + file.string() + " cannot be written (" + reason +
                    "); progress of this session will not be kept.";
        Log::error(m_problem);
        return false;
    }

    std::error_code existsError;
    bool existed = std::filesystem::exists(file, existsError);
    std::filesystem::path aside = existed ? setAside(file) : std::filesystem::path();
    std::string keptNote = existed ? " The old file is kept as " + aside.string() + "." : std::string();
    if (allowRestore) {
        std::filesystem::path bak = backupPath(file);
        std::error_code ec;
        if (std::filesystem::is_regular_file(bak, ec)) {
            std::filesystem::copy_file(bak, file, std::filesystem::copy_options::overwrite_existing, ec);
            if (!ec && openFile(file, false)) {
                m_problem =
                    "The save file was damaged (" + reason + "); it was restored from the backup." + keptNote;
                Log::error(m_problem);
                return true;
            }
        }
    }
    m_values.clear();
    m_problem = "The save file " + file.string() + " could not be used (" + reason +
                "); the game starts with default settings." + keptNote;
    Log::error(m_problem);
    return false;
}

bool PreferenceStore::loadAll() {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT key, type, int_value, text_value FROM prefs", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (sqlite3_column_int(stmt, 1) == kTypeInt) {
            m_values[key] = static_cast<int>(sqlite3_column_int64(stmt, 2));
        } else {
            const unsigned char* text = sqlite3_column_text(stmt, 3);
            m_values[key] = std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool PreferenceStore::backup() {
    if (!m_db)
        return false;
    std::filesystem::path bak = backupPath(m_file);
    std::filesystem::path tmp = bak.string() + ".tmp";
    removeWithSidecars(tmp);
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(m_db, "VACUUM INTO ?", -1, &stmt, nullptr) == SQLITE_OK;
    if (ok) {
        std::string target = tmp.string();
        sqlite3_bind_text(stmt, 1, target.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    std::error_code ec;
    if (ok)
        std::filesystem::rename(tmp, bak, ec);
    if (!ok || ec) {
        Log::warning("The save file backup could not be written: " + std::string(sqlite3_errmsg(m_db)));
        removeWithSidecars(tmp);
        return false;
    }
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
    write(key, value);
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    write(key, std::string(value));
}

bool PreferenceStore::hasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

void PreferenceStore::write(std::string_view key, const Value& value) {
    m_values.insert_or_assign(std::string(key), value);
    if (!m_db)
        return;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(
        m_db, "INSERT OR REPLACE INTO prefs (key, type, int_value, text_value) VALUES (?, ?, ?, ?)", -1,
        &stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(stmt, 2, kTypeInt);
            sqlite3_bind_int64(stmt, 3, *i);
            sqlite3_bind_null(stmt, 4);
        } else {
            const auto& s = std::get<std::string>(value);
            sqlite3_bind_int(stmt, 2, kTypeString);
            sqlite3_bind_null(stmt, 3);
            sqlite3_bind_text(stmt, 4, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        rc = sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        Log::error("Preference '" + std::string(key) + "' could not be saved: " + sqlite3_errmsg(m_db));
}

void PreferenceStore::deleteKey(std::string_view key) {
    auto it = m_values.find(key);
    if (it != m_values.end())
        m_values.erase(it);
    if (!m_db)
        return;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "DELETE FROM prefs WHERE key = ?", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
}

void PreferenceStore::deleteAll() {
    m_values.clear();
    if (m_db)
        exec(m_db, "DELETE FROM prefs");
}

} // namespace Corvane::Velomir::Platform
