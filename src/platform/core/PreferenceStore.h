#pragma once
// Integers and strings by key, each write committed the moment it is made. Backed by SQLite (WAL,
// synchronous=FULL); a damaged or unreadable file is set aside, the backup restored if it is sound,
// and otherwise the game goes on with defaults in memory and says so. Progress is never reset
// silently.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace Corvane::Velomir::Platform {

class PreferenceStore {
public:
    // A store that keeps values in memory only (tests, or after the file could not be used).
    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Opens (or creates) the store file; on any failure the store still works, in memory, and the
    // reason is logged and available from problem().
    static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& file);

    int getInt(std::string_view key, int defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;
    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    bool persistent() const { return m_db != nullptr; }
    // What went wrong at open, for the player-facing notice; empty when all is well.
    const std::string& problem() const { return m_problem; }
    const std::filesystem::path& file() const { return m_file; }

    // Writes a consistent copy beside the store (VACUUM INTO + rename).
    bool backup();

private:
    using Value = std::variant<int, std::string>;
    bool openFile(const std::filesystem::path& file, bool allowRestore);
    bool loadAll();
    void write(std::string_view key, const Value& value);

    sqlite3* m_db = nullptr;
    std::filesystem::path m_file;
    std::string m_problem;
    std::map<std::string, Value, std::less<>> m_values;
};

} // namespace Corvane::Velomir::Platform
