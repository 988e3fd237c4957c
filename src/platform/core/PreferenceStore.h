#pragma once
// Integers and strings by key, each write committed the moment it is made. Backed by SQLite (WAL,
// synchronous=FULL). Nothing the player saved is ever thrown away:
// - a file that fails its check (damaged, zero bytes, a database of something else) is set aside
//   under a name that never overwrites an earlier one, and the newest sound backup is restored;
//   without one the game starts anew and says so;
// - a file that cannot be written (full disk, read-only folder) is not damage: its values are read
//   and used, nothing is set aside, and what cannot be written now is kept in memory and written as
//   soon as the file takes writes again;
// - two generations of backups, each replaced only by a store that passed its check and holds at
//   least as many values;
// - rows that break the schema are skipped with a warning, never fatal.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/PreferenceFile.h"

struct sqlite3;

namespace Corvane::Velomir::Platform {

class PreferenceStore {
public:
    // What the player should be told about the store at start-up.
    enum class Notice {
        None,
        Restored, // the store could not be read; the values come from the backup of restoredFrom()
        Reset,    // the store could not be read and no sound backup exists; the game starts anew
    };

    // A store that keeps values in memory only (tests, or when no file is wanted).
    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Opens (or creates) the store file. Whatever fails, the store works; the reason is logged and
    // available from problem().
    static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& file);

    int getInt(std::string_view key, int defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;
    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();
    // Every value held, by key (a flight's journal keeps the progress it was flown from).
    const PreferenceValues& values() const { return m_values; }

    // Values are being written to the file as they change.
    bool persistent() const { return m_db != nullptr; }
    // What went wrong at open, for the player-facing notice; empty when all is well.
    const std::string& problem() const { return m_problem; }
    const std::filesystem::path& file() const { return m_file; }
    Notice notice() const { return m_notice; }
    // The local date of the backup the values were restored from ("2026-12-25").
    const std::string& restoredFrom() const { return m_restoredFrom; }

    // Writes made while a Batch lives reach the file together, in one transaction, when the last
    // open batch ends: a purchase that changes the balance and an item is saved whole or not at all.
    //   { PreferenceStore::Batch save(prefs); prefs.setInt("coins", 120); prefs.setInt("flight2", 1); }
    class Batch {
    public:
        explicit Batch(PreferenceStore& store) : m_store(store) { ++m_store.m_batchDepth; }
        ~Batch() { m_store.endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        PreferenceStore& m_store;
    };
    bool inBatch() const { return m_batchDepth > 0; }

    // Values changed but not yet in the file.
    std::size_t pendingWrites() const { return m_pending.size() + (m_pendingClear ? 1 : 0); }
    // Every value set since the store was opened is in the file: not while writes are pending, and
    // never again once one was dropped (a store in memory only, or a file that is never written).
    bool allSaved() const { return !m_dropped && pendingWrites() == 0; }
    // Tries now to write what could not be written; true when nothing is left pending. Writes
    // retry this by themselves, at most every few seconds.
    bool retryWrites();

    // Writes a consistent copy beside the store (VACUUM INTO + rename), keeping the previous copy
    // as the second generation. Refused when the store holds fewer values than the copy it would
    // replace.
    bool backup();

    // The backup generations, newest first.
    static std::filesystem::path backupPath(const std::filesystem::path& file, int generation = 0);

private:
    enum class Mode {
        Memory,   // no file wanted
        Writing,  // the file takes writes
        Degraded, // the file cannot take writes now; retried
        Frozen,   // a newer game's file, or one that could not be read at all: never written
    };

    void start(bool firstOpen);
    void restoreOrReset(const std::string& reason, bool mainExists);
    void degrade(const std::string& reason, std::optional<PreferenceValues> values);
    void announce();
    void write(std::string_view key);
    void endBatch();
    bool flush();
    void reportWriteFailure(const std::string& error);

    sqlite3* m_db = nullptr;
    Mode m_mode = Mode::Memory;
    std::filesystem::path m_file;
    std::string m_problem;
    Notice m_notice = Notice::None;
    std::string m_restoredFrom;
    PreferenceValues m_values;
    std::set<std::string, std::less<>> m_pending;
    bool m_pendingClear = false;
    bool m_dropped = false;
    bool m_writeFailureReported = false;
    bool m_retrying = false;
    int m_batchDepth = 0;
    double m_lastRetry = 0.0;
};

} // namespace Corvane::Velomir::Platform
