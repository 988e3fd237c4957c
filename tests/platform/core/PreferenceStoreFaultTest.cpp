// The store under the faults a player's device produces: files emptied or damaged by a crash,
// databases that are not ours, rows that break the schema, a full disk and a read-only folder.
// In every case the values last saved must come back, or the player must be told they could not.
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <span>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/PreferenceFile.h"
#include "platform/core/PreferenceStore.h"
#include "support/EngineTest.h"
#include "support/SaveWriteCount.h"

namespace Corvane::Velomir::Platform {
namespace {

namespace fs = std::filesystem;
using Testing::TempDir;

// Looks only at the folder itself and counts folders as well as files, so a folder that was set
// aside counts too. The prefix has to match from the first character: "prefs.db.damaged-" does not
// take in "prefs.db.bak.damaged-", which lets the tests count store and backup copies apart.
int filesStartingWith(const fs::path& dir, const std::string& prefix) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        n += entry.path().filename().string().starts_with(prefix);
    return n;
}

// A store with a few values of progress, closed cleanly, with its backup made by a second open.
void saveProgress(const fs::path& file, int coins) {
    {
        auto store = PreferenceStore::open(file);
        // Three keys in all. Later checks that a backup holds 3 values rest on this number.
        store->setInt("coins", coins);
        store->setInt("scene1", 1);
        store->setString("todayDate", "2026:12:25");
    }
    // The returned store is a temporary that is destroyed at the end of this statement, so the
    // file is closed again before a caller damages it or fills the disk.
    PreferenceStore::open(file);
}

// Replaces the whole file with the given bytes; an empty view leaves a file of zero length. The
// -wal and -shm companions go first, because SQLite could replay a leftover log over the new bytes
// and the test would no longer see the damage it asked for. Removing a companion that does not
// exist is no error.
void overwrite(const fs::path& file, std::string_view bytes) {
    fs::remove(file.string() + "-wal");
    fs::remove(file.string() + "-shm");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on a file of our own making, outside the store.
void makeDatabase(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // Opening creates the file if it is missing and otherwise works on the one that is there, so
    // the same helper can also edit an existing store. A failed ASSERT leaves only this helper;
    // the calling test goes on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_close(db);
}

// Every case takes the same path: save 120 coins, damage the store, open it and find the backup's
// values, write 130, then open again. The second open shows that the restored file is an ordinary
// store once more and that the notice does not come back.
TEST(PreferenceStoreFaults, UnusableFilesAreSetAsideAndTheBackupRestored) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"zero bytes", [](const fs::path& f) { overwrite(f, ""); }},
        {"garbage", [](const fs::path& f) { overwrite(f, std::string(5000, 'x')); }},
        {"missing", [](const fs::path& f) { fs::remove(f); }},
        {"a foreign database",
         [](const fs::path& f) {
             // Emptying the file first is a way to drop its -wal and -shm companions; the empty
             // file is then removed so that the foreign database starts from nothing.
             overwrite(f, "");
             fs::remove(f);
             makeDatabase(f, "CREATE TABLE users (name TEXT); INSERT INTO users VALUES ('someone');");
         }},
        {"our table with nothing in it",
         [](const fs::path& f) {
             // The result has the right table and the right user_version but no rows. It opens
             // without an SQLite error, so only its emptiness beside a fuller backup shows that
             // progress was lost.
             fs::remove(f);
             makeDatabase(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                             "int_value INTEGER, text_value TEXT); PRAGMA user_version=1;");
         }},
        {"a folder in its place",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directories(f);
             // The file inside makes the folder non-empty, so it could not be cleared away by a
             // plain remove; it has to be moved aside as a whole.
             std::ofstream(f / "keep") << "whatever this is";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto file = dir / "prefs.db";
        saveProgress(file, 120);
        c.damage(file);
        {
            // This scope closes the restored store before the second open below, which must read
            // 130 from the file and not from a live object.
            LogCapture log;
            auto store = PreferenceStore::open(file);
            EXPECT_EQ(store->getInt("coins"), 120);
            EXPECT_EQ(store->getString("todayDate"), "2026:12:25");
            EXPECT_TRUE(store->persistent());
            EXPECT_EQ(store->notice(), PreferenceStore::Notice::Restored);
            EXPECT_FALSE(store->restoredFrom().empty());
            EXPECT_TRUE(
                log.contains(LogLevel::Error, "restored from the backup of " + store->restoredFrom()));
            store->setInt("coins", 130);
        }
        // A missing file leaves nothing to set aside. In all other cases exactly one entry is
        // kept, the folder included.
        EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.damaged-"),
                  std::string(c.name) == "missing" ? 0 : 1);
        LogCapture log;
        auto store = PreferenceStore::open(file);
        EXPECT_EQ(store->getInt("coins"), 130) << "the restored store takes writes";
        EXPECT_TRUE(store->problem().empty()) << store->problem();
        EXPECT_EQ(store->notice(), PreferenceStore::Notice::None) << "the player is told once";
    }
}

TEST(PreferenceStoreFaults, WithEveryCopyDamagedNothingIsOverwrittenAndThePlayerIsTold) {
    TempDir dir;
    auto file = dir / "prefs.db";
    saveProgress(file, 70);
    // saveProgress has already opened the store twice, which gives one backup. This third open
    // makes a new one and moves the earlier to index 1.
    PreferenceStore::open(file); // a second generation
    ASSERT_TRUE(fs::exists(PreferenceStore::backupPath(file, 1)));

    // The newest backup damaged too: the older generation still holds the progress.
    overwrite(file, "garbage over the store");
    // Index 0 is the newest generation, whose name ends in .bak, and index 1 the older, ending in
    // .bak2; the prefixes counted below show both names.
    overwrite(PreferenceStore::backupPath(file, 0), "garbage over the backup");
    {
        auto store = PreferenceStore::open(file);
        EXPECT_EQ(store->getInt("coins"), 70);
        EXPECT_EQ(store->notice(), PreferenceStore::Notice::Restored);
    }
    EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.damaged-"), 1);
    EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.bak.damaged-"), 1);

    // Everything damaged, all within one second: each file keeps its own name.
    overwrite(file, "garbage again");
    overwrite(PreferenceStore::backupPath(file, 1), "garbage over the older backup");
    // With the newest backup gone and the older one turned to garbage, no generation is left to
    // restore from, so the outcome must be Reset and not Restored.
    fs::remove(PreferenceStore::backupPath(file, 0));
    LogCapture log;
    auto store = PreferenceStore::open(file);
    EXPECT_EQ(store->notice(), PreferenceStore::Notice::Reset);
    EXPECT_EQ(store->getInt("coins"), 0);
    EXPECT_TRUE(log.contains(LogLevel::Error, "no sound backup"));
    // One copy from the first round and one from this round. If both were named by the second
    // alone, the later would replace the earlier and the count would stay at 1.
    EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.damaged-"), 2);
    EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.bak2.damaged-"), 1);
    // Counting names is not enough, so each kept file is also read. Four began as "garbage": the
    // store twice, the .bak once and the .bak2 once.
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            kept += text.starts_with("garbage");
        }
    EXPECT_EQ(kept, 4) << "every damaged file is kept with its own contents";
}

// The table is declared without NOT NULL, so SQLite accepts a NULL key even in a primary key, and
// an INTEGER column keeps 'one' as text. That allows rows which the store's own schema would
// refuse.
TEST(PreferenceStoreFaults, RowsBreakingTheSchemaAreSkippedWithAWarning) {
    TempDir dir;
    auto file = dir / "prefs.db";
    makeDatabase(
        file, "CREATE TABLE prefs (key TEXT PRIMARY KEY, type INTEGER, int_value INTEGER, text_value TEXT);"
              "PRAGMA user_version=1;"
              "INSERT INTO prefs VALUES (NULL, 0, 5, NULL);"
              "INSERT INTO prefs VALUES ('coins', 0, 450, NULL);"
              "INSERT INTO prefs VALUES ('scene2', 0, 'one', NULL);"
              "INSERT INTO prefs VALUES ('scene3', 0, 1, NULL);"
              "INSERT INTO prefs VALUES ('flight1', 0, 99999999999, NULL);"
              "INSERT INTO prefs VALUES ('flight2', 0, -99999999999, NULL);"
              "INSERT INTO prefs VALUES ('language', 1, NULL, 'zh');"
              "INSERT INTO prefs VALUES ('todayDate', 1, NULL, x'00ff');"
              "INSERT INTO prefs VALUES ('mystery', 7, 1, NULL);"
              "INSERT INTO prefs VALUES (x'41', 0, 1, NULL);");
    LogCapture log;
    auto store = PreferenceStore::open(file);
    EXPECT_TRUE(store->persistent());
    EXPECT_TRUE(store->problem().empty()) << store->problem();
    EXPECT_EQ(store->getInt("coins"), 450);
    EXPECT_EQ(store->getInt("scene3"), 1);
    EXPECT_EQ(store->getString("language"), "zh");
    // x'41' is a blob holding the byte of the letter A. It must not turn up as the text key "A".
    for (const char* key : {"scene2", "todayDate", "mystery", "A"})
        EXPECT_FALSE(store->hasKey(key)) << key;
    // The five are the NULL key, the text in scene2, the blob in todayDate, the unknown type 7 and
    // the blob key. The two flight rows are not among them: they are kept with a changed value and
    // have a warning of their own.
    EXPECT_EQ(log.count(LogLevel::Warning, "A saved value was skipped"), 5);
    // Beyond the game's integers: the nearest one, with a warning.
    EXPECT_EQ(store->getInt("flight1"), std::numeric_limits<int>::max());
    // -99999999999 lies below the smallest int, -2147483648. Cutting it down to 32 bits would give
    // an unrelated number, so the nearest limit is expected.
    EXPECT_EQ(store->getInt("flight2"), std::numeric_limits<int>::min());
    EXPECT_TRUE(
        log.contains(LogLevel::Warning, "'flight1' is out of range (99999999999); it is read as 2147483647"));
    // The bad row still occupies the key in the table, so the save has to replace it and not
    // merely insert. The second store is opened while the first is still open and therefore reads
    // what has been committed to the file.
    store->setInt("scene2", 1);
    EXPECT_EQ(PreferenceStore::open(file)->getInt("scene2"), 1)
        << "a skipped row is replaced by the next save";
}

// Counts the rows with a connection of its own, since the store hands out one value per key and
// would hide repeated rows. The result stays -1 if the open or the query fails, which matches no
// expected count.
int rowsOf(const fs::path& file) {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(
            db, "SELECT count(*) FROM prefs",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::atoi(values[0]);
                // Any value other than zero would make sqlite3_exec stop and report an abort.
                return 0;
            },
            &rows, nullptr);
    // Runs after a failed open as well, because SQLite usually hands out a handle even then and it
    // must be released. Closing a null handle does nothing.
    sqlite3_close(db);
    return rows;
}

TEST(PreferenceStoreFaults, AnOldTableThatRepeatsItsKeysIsMigratedOnceKeepingTheLastValueOfEach) {
    TempDir dir;
    auto file = dir / "prefs.db";
    // An older game's table, without a primary key (a key could even be NULL): every save added rows.
    makeDatabase(file, "CREATE TABLE prefs (key TEXT, type INTEGER, int_value INTEGER, text_value TEXT);"
                       "PRAGMA user_version=1;"
                       "INSERT INTO prefs VALUES ('coins', 0, 10, NULL);"
                       "INSERT INTO prefs VALUES ('scene1', 0, 0, NULL);"
                       "INSERT INTO prefs VALUES (NULL, 0, 5, NULL);"
                       "INSERT INTO prefs VALUES ('coins', 0, 250, NULL);"
                       "INSERT INTO prefs VALUES ('language', 1, NULL, 'en-US');"
                       "INSERT INTO prefs VALUES ('scene1', 0, 1, NULL);"
                       "INSERT INTO prefs VALUES ('coins', 0, 40, NULL);"
                       "INSERT INTO prefs VALUES ('language', 1, NULL, 'zh');");
    {
        LogCapture log;
        auto store = PreferenceStore::open(file);
        EXPECT_TRUE(store->persistent());
        // coins was stored as 10, 250 and 40 in that order. The last row wins, not the largest.
        EXPECT_EQ(store->getInt("coins"), 40);
        EXPECT_EQ(store->getInt("scene1"), 1);
        EXPECT_EQ(store->getString("language"), "zh");
        // The eight rows are three of coins, two of scene1, two of language and one with a NULL
        // key. One row for each named key remains, and the NULL key is dropped.
        EXPECT_TRUE(log.contains(LogLevel::Info, "8 rows became 3"));
        EXPECT_EQ(rowsOf(file), 3);
        for (int i = 0; i < 5; ++i)
            store->setInt("coins", 41 + i);
        // The five saves end at 45. Had the migrated table still lacked a unique key, each would
        // have added a row and the count would be 8.
        EXPECT_EQ(rowsOf(file), 3) << "a save replaces its row";
    }
    LogCapture log;
    auto store = PreferenceStore::open(file);
    EXPECT_EQ(store->getInt("coins"), 45);
    EXPECT_EQ(store->getString("language"), "zh");
    EXPECT_FALSE(log.contains(LogLevel::Info, "current layout")) << "migrated once";
    EXPECT_EQ(rowsOf(PreferenceStore::backupPath(file, 0)), 3) << "the backup is of the new layout";
}

// A backup is only worth making from a store that holds at least the progress already backed up.
// Otherwise two opens of a shrunken store would push both good generations out.
TEST(PreferenceStoreFaults, ABackupIsNeverReplacedByAnEmptierStore) {
    TempDir dir;
    auto file = dir / "prefs.db";
    saveProgress(file, 500);
    // The third open, after the two in saveProgress, so that .bak and .bak2 both exist with three
    // values before the store is made smaller.
    PreferenceStore::open(file);
    auto bak = PreferenceStore::backupPath(file, 0);
    auto bak2 = PreferenceStore::backupPath(file, 1);
    ASSERT_EQ(PreferenceFile::inspectFile(bak2).values.size(), 3u) << "two generations";

    // A store that lost rows somehow (a bug, a tool): it opens, but the backups stay as they are.
    makeDatabase(
        file, "DELETE FROM prefs WHERE key <> 'coins'; UPDATE prefs SET int_value = 1 WHERE key = 'coins';");
    LogCapture log;
    PreferenceStore::open(file);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "the backup is kept"));
    EXPECT_EQ(PreferenceFile::inspectFile(bak).values.size(), 3u);
    // The count alone could not tell an old backup from a mixed one. 500 and not 1 shows that the
    // shrunken store's value did not get in.
    EXPECT_EQ(std::get<int>(PreferenceFile::inspectFile(bak).values.at("coins")), 500);
    // The older generation is checked too: moving .bak to .bak2 without making a new .bak would
    // also be a change.
    EXPECT_EQ(PreferenceFile::inspectFile(bak2).values.size(), 3u);
}

TEST(PreferenceStoreFaults, AFileThatCannotBeReadAtAllIsNeverWrittenOver) {
    // Something in the way that is not a database we can open (here a folder where the file should
    // be): the game runs on defaults, and none of them may land on top of whatever is there.
    TempDir dir;
    auto file = dir / "prefs.db";
    // Unlike the folder case in the first test there is no backup here, so nothing can be
    // restored, and the folder is left where it is instead of being set aside.
    fs::create_directories(file);
    std::ofstream(file / "keep") << "whatever this is";
    LogCapture log;
    {
        auto store = PreferenceStore::open(file);
        EXPECT_FALSE(store->persistent());
        EXPECT_TRUE(log.contains(LogLevel::Error, "never written over"));
        store->setInt("coins", 1);
        // A true result here does not mean that the value reached the file. allSaved() is the call
        // that tells the difference, and it must stay false for the whole life of this store.
        EXPECT_TRUE(store->retryWrites());
        EXPECT_EQ(store->getInt("coins"), 1);
        EXPECT_FALSE(store->allSaved()) << "a value that can never reach the file is not saved";
    }
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(fs::exists(file / "keep"));
    EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.damaged-"), 0);
}

// Files the fuzzer and the faults above produced stay here; the reader judges each without a crash.
TEST(PreferenceStoreFaults, TheReaderJudgesTheFuzzerFindings) {
    using Verdict = PreferenceReading::Verdict;
    // lexically_normal folds the ".." parts as text without looking at the disk, so the traces and
    // failure messages show a short path.
    const fs::path root = (fs::path(VELOMIR_TEST_DATA) / "../../../fuzz").lexically_normal();
    // Verdicts for the files known by name. Any other file in the two folders is still read, but
    // only has to keep the general rule checked in the loop.
    const std::map<std::string, Verdict> expected = {
        {"null_key.db", Verdict::Good},        {"wrong_types.db", Verdict::Good},
        {"foreign.db", Verdict::Foreign},      {"newer_schema.db", Verdict::Newer},
        {"zero_bytes.db", Verdict::Blank},     {"truncated.db", Verdict::Damaged},
        {"damaged_page.db", Verdict::Damaged}, {"progress.db", Verdict::Good},
        {"blank.db", Verdict::Blank},
    };
    int replayed = 0;
    for (const char* folder : {"regressions/prefs", "corpus/prefs"}) {
        ASSERT_TRUE(fs::is_directory(root / folder)) << root / folder;
        for (const auto& entry : fs::directory_iterator(root / folder)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            PreferenceReading reading = PreferenceFile::inspectImage(
                std::as_bytes(std::span<const char>(bytes.data(), bytes.size())));
            if (auto it = expected.find(entry.path().filename().string()); it != expected.end()) {
                // Compared as integers so that a failure prints readable numbers.
                EXPECT_EQ(static_cast<int>(reading.verdict), static_cast<int>(it->second));
            }
            // The rule for every input: a reading that is not usable carries no values, so a
            // caller cannot pick up half-read data from a damaged file.
            EXPECT_TRUE(reading.usable() || reading.values.empty());
            ++replayed;
        }
    }
    // The map names nine files. The floor keeps the test from passing when the folders are there
    // but nearly empty.
    EXPECT_GE(replayed, 9);
    // A default span has a null data pointer as well as size zero, which the empty string read
    // from a zero-byte file does not give. Both must be judged Blank.
    auto nullKey = PreferenceFile::inspectImage(std::as_bytes(std::span<const char>()));
    EXPECT_EQ(static_cast<int>(nullKey.verdict), static_cast<int>(PreferenceReading::Verdict::Blank));
}

// A small tmpfs of our own (root only): full or read-only on demand, whatever the machine's disks.
class ScratchMount {
public:
    // The size is passed on as a tmpfs option, such as "600k". The folder is created in any case;
    // without root, or if the mount is refused, it stays a plain folder and mounted() says so.
    explicit ScratchMount(const fs::path& where, const char* size) : m_path(where) {
        fs::create_directories(m_path);
        std::string options = std::string("size=") + size;
        m_mounted = geteuid() == 0 && ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    // A lazy unmount works even while a file in it is still open. Declare the mount after the
    // TempDir that contains it: locals are destroyed in reverse order, so the mount is gone before
    // the folder is removed.
    ~ScratchMount() {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    // Root writes through any permission, so it needs a read-only mount; anyone else a mode.
    bool setReadOnly(bool readOnly) {
        if (!m_mounted)
            return ::chmod(m_path.c_str(), readOnly ? 0555 : 0755) == 0;
        // A remount changes the flags of the mount in place and keeps its files; passing no
        // MS_RDONLY makes it writable again. Linux refuses the change to read-only while a file
        // there is open for writing, so stores must be closed before it.
        return ::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) ==
               0;
    }
    // Fills the file system to the last byte.
    void fill() {
        int fd = ::open((m_path / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // Whole blocks first for speed, then single bytes for what a full block no longer fits
        // into. Both loops end on the first failed write, and also if the file could not be
        // opened.
        std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
    }
    // All the filling is in this one file, so removing it gives back the whole space at once.
    void freeSpace() { fs::remove(m_path / "filler"); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
    bool m_mounted = false;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave the helper and the test would run on.
#define SKIP_UNLESS_MOUNTED(mount)                                                                           \
    if (!(mount).mounted()) {                                                                                \
        GTEST_SKIP() << "needs root to mount a small tmpfs (running as uid " << geteuid()                    \
                     << "); the full-disk and read-only cases are not tested here";                          \
    }

TEST(PreferenceStoreFaults, AFullDiskIsNotDamage) {
    TempDir dir;
    ScratchMount disk(dir / "disk", "600k");
    SKIP_UNLESS_MOUNTED(disk);
    auto file = disk.path() / "prefs.db";
    saveProgress(file, 321);

    // The store is closed at this point, so the open below has to cope with having no room from
    // its very first step.
    disk.fill();
    {
        LogCapture log;
        auto store = PreferenceStore::open(file);
        EXPECT_EQ(store->getInt("coins"), 321) << "a full disk still reads";
        // Twenty saves, the last being 400 + 19 = 419. The value in memory follows each of them
        // although the file cannot.
        for (int i = 0; i < 20; ++i)
            store->setInt("coins", 400 + i);
        EXPECT_EQ(store->getInt("coins"), 419);
        EXPECT_GT(store->pendingWrites(), 0u);
        EXPECT_FALSE(store->allSaved());
        EXPECT_LE(log.count(LogLevel::Error, "saved"), 1) << "one clear message, not one per write";
        // Treating a failed write as corruption would move a sound store away, which is the
        // mistake this test guards against.
        EXPECT_EQ(filesStartingWith(disk.path(), "prefs.db.damaged-"), 0) << "nothing is set aside";

        disk.freeSpace();
        EXPECT_TRUE(store->retryWrites());
        EXPECT_EQ(store->pendingWrites(), 0u);
        EXPECT_TRUE(store->allSaved());
    }
    auto store = PreferenceStore::open(file);
    EXPECT_EQ(store->getInt("coins"), 419) << "the writes held back are saved once space returns";
    EXPECT_EQ(store->getInt("scene1"), 1);
    EXPECT_TRUE(store->problem().empty()) << store->problem();
}

TEST(PreferenceStoreFaults, ADamagedStoreOnAFullDiskIsRestoredWithoutLosingTheBackup) {
    TempDir dir;
    ScratchMount disk(dir / "disk", "600k");
    SKIP_UNLESS_MOUNTED(disk);
    auto file = disk.path() / "prefs.db";
    saveProgress(file, 77);
    // The damage must be written before the disk is filled, since these 8192 bytes need room
    // themselves.
    overwrite(file, std::string(8192, 'x'));
    disk.fill();
    {
        auto store = PreferenceStore::open(file);
        EXPECT_EQ(store->getInt("coins"), 77) << "the backup's values are used";
        EXPECT_EQ(store->notice(), PreferenceStore::Notice::Restored);
        store->setInt("scene2", 1);
    }
    // Restoring has to write a new store file, which a full disk can cut off at its start. An
    // empty file left there would be one more thing to repair at the next open.
    EXPECT_GT(fs::file_size(file), 0u) << "no zero-byte store is left behind";
    // The backup is the only good copy now, so it must still be whole after the failed writes and
    // after the store has closed.
    EXPECT_EQ(PreferenceFile::inspectFile(PreferenceStore::backupPath(file, 0)).values.size(), 3u);

    disk.freeSpace();
    auto store = PreferenceStore::open(file);
    EXPECT_EQ(store->getInt("coins"), 77) << "once space returns the restore completes";
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(PreferenceFile::inspectFile(PreferenceStore::backupPath(file, 0)).values.size(), 3u);
}

TEST(PreferenceStoreFaults, AReadOnlyFolderIsReadAndWrittenLater) {
    TempDir dir;
    ScratchMount disk(dir / "disk", "2m");
    // Only root needs the mount, because root ignores folder modes. Other users go on with a plain
    // folder, which setReadOnly then switches by its mode.
    if (geteuid() == 0) {
        SKIP_UNLESS_MOUNTED(disk);
    }
    auto file = disk.path() / "prefs.db";
    saveProgress(file, 55);
    ASSERT_TRUE(disk.setReadOnly(true));
    {
        LogCapture log;
        auto store = PreferenceStore::open(file);
        EXPECT_EQ(store->getInt("coins"), 55) << "the saved values are read";
        EXPECT_EQ(store->getString("todayDate"), "2026:12:25");
        EXPECT_FALSE(store->persistent());
        EXPECT_EQ(store->notice(), PreferenceStore::Notice::None) << "nothing was damaged";
        EXPECT_TRUE(log.contains(LogLevel::Error, "could not be used for writing"));
        EXPECT_FALSE(log.contains(LogLevel::Error, "damaged")) << "no claim of a file set aside";
        store->setInt("coins", 60);
        store->setInt("scene4", 1);
        // While the folder is read-only a retry has to report failure, and the two values stay in
        // memory for the retry that follows.
        EXPECT_FALSE(store->retryWrites());
        EXPECT_FALSE(store->allSaved());
        // The open, two saves and a retry all met the same obstacle, yet it is logged once.
        EXPECT_EQ(log.count(LogLevel::Error, "could not be"), 1);

        ASSERT_TRUE(disk.setReadOnly(false));
        // The same store object recovers without being opened again, although persistent() was
        // false when it started.
        EXPECT_TRUE(store->retryWrites());
        EXPECT_TRUE(store->allSaved());
    }
    EXPECT_EQ(filesStartingWith(disk.path(), "prefs.db.damaged-"), 0);
    auto store = PreferenceStore::open(file);
    EXPECT_EQ(store->getInt("coins"), 60);
    EXPECT_EQ(store->getInt("scene4"), 1);
    EXPECT_EQ(store->getInt("scene1"), 1);
}

// A host that copies the data folder out after each write must hear of a write only once it is in
// the file: a batch once, at its end; a write the full disk refused not at all, and once its retry
// lands.
TEST(PreferenceStoreFaults, AWriteIsNotedOnlyOnceItIsInTheFile) {
    TempDir dir;
    ScratchMount disk(dir / "disk", "600k");
    SKIP_UNLESS_MOUNTED(disk);
    auto store = PreferenceStore::open(disk.path() / "prefs.db");
    Testing::SaveWriteCount noted;
    store->setInt("coins", 10);
    EXPECT_EQ(noted.notices(), 1);
    {
        // While the batch lives, both saves are held back. Its end writes them in a single
        // transaction, which takes the count from 1 to 2 and not to 3.
        PreferenceStore::Batch save(*store);
        store->setInt("coins", 5);
        store->setInt("flight2", 1);
        EXPECT_EQ(noted.notices(), 1) << "nothing is in the file before the batch ends";
    }
    EXPECT_EQ(noted.notices(), 2) << "one transaction, one notice";

    disk.fill();
    LogCapture log;
    // The file may take a few writes into room it had already; the first it refuses is not noted.
    for (int i = 0; i < 50 && store->pendingWrites() == 0; ++i) {
        // Compares each save with the count just before it: a save that landed adds one, a refused
        // one adds nothing. The loop stops at the first refusal, after at most 50 tries.
        const int before = noted.notices();
        store->setInt("coins", 100 + i);
        EXPECT_EQ(noted.notices(), before + (store->pendingWrites() == 0 ? 1 : 0)) << "write " << i;
    }
    ASSERT_GT(store->pendingWrites(), 0u) << "the full disk refused a write";
    const int refused = noted.notices();
    disk.freeSpace();
    EXPECT_TRUE(store->retryWrites());
    // The loop stopped at its first refused save, so the retry has that one to write and gives one
    // notice.
    EXPECT_EQ(noted.notices(), refused + 1);
    EXPECT_TRUE(SaveWritesKept());
}

} // namespace
} // namespace Corvane::Velomir::Platform
