// The bounded reader of outside files and the whole-or-nothing writer.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/FileRead.h"
#include "platform/core/FileWrite.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

namespace fs = std::filesystem;
using Testing::TempDir;

void Put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only the files asked for are left in the folder: no temporary file stays behind.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileRead, ReadsRegularFilesWithinTheirKindsLimitAndRefusesEverythingElse) {
    TempDir dir;
    Put(dir / "chart.sm", "#BPMS:0=120;\r\n");
    Put(dir / "huge.sm", std::string(MaxFileBytes(FileKind::Chart) + 1, '0'));
    Put(dir / "records.json", std::string(MaxFileBytes(FileKind::Chart) + 1, ' '));
    struct Case {
        fs::path file;
        FileKind kind;
        std::optional<std::string> text; // what it reads, or nothing
        const char* why;
    };
    const std::vector<Case> cases = {
        {dir / "chart.sm", FileKind::Chart, "#BPMS:0=120;\r\n", ""},
        {dir / "huge.sm", FileKind::Chart, std::nullopt,
         "is 4194305 bytes, more than the 4194304 bytes a chart"},
        // Each kind has its own limit.
        {dir / "records.json", FileKind::NoteRecords, std::string(MaxFileBytes(FileKind::Chart) + 1, ' '),
         ""},
        {dir / "missing.sm", FileKind::Chart, std::nullopt, "cannot be opened: No such file or directory"},
        {dir.path(), FileKind::Text, std::nullopt, "is a folder, not a regular file"},
        {"/dev/zero", FileKind::Journal, std::nullopt, "is a device, not a regular file"},
        {"/dev/null", FileKind::Audio, std::nullopt, "is a device, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        std::string why;
        std::optional<std::string> text = ReadFile(c.file, c.kind, &why);
        EXPECT_EQ(text, c.text);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// A FIFO nobody writes to is refused at once. Were it opened for reading as it stands, the open
// would wait for a writer: past the deadline the test becomes that writer, so it ends either way.
TEST(FileRead, RefusesAFifoWithoutWaitingForAWriter) {
    TempDir dir;
    const fs::path fifo = dir / "chart.sm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto reading = std::async(std::launch::async, [&] {
        std::string why;
        std::optional<std::string> text = ReadFile(fifo, FileKind::Chart, &why);
        return std::make_pair(text, why);
    });
    const bool done = reading.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!done) {
        int writer = ::open(fifo.c_str(), O_RDWR);
        ::close(writer);
    }
    auto [text, why] = reading.get();
    EXPECT_TRUE(done) << "the reader waited for a writer";
    EXPECT_FALSE(text);
    EXPECT_NE(why.find("is a FIFO, not a regular file"), std::string::npos) << why;
}

TEST(FileWrite, ReplacesARegularFileWholeAndRefusesDevicesFifosAndFolders) {
    TempDir dir;
    Put(dir / "shot.png", "old");
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    fs::create_directories(dir / "folder.png");
    struct Case {
        fs::path file;
        const char* why; // empty: written
    };
    const std::vector<Case> cases = {
        {dir / "shot.png", ""},
        {dir / "new.png", ""},
        {"/dev/full", "is a device, not a regular file"},
        {dir / "pipe.png", "is a FIFO, not a regular file"},
        {dir / "folder.png", "is a folder, not a regular file"},
        {dir / "no-such-folder" / "x.png", "cannot be created"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        std::string why;
        const bool written = WriteFileWhole(c.file, std::string_view("picture"), &why);
        EXPECT_EQ(written, std::string(c.why).empty()) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        if (written) {
            EXPECT_EQ(Contents(c.file), "picture");
        }
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"folder.png", "new.png", "pipe.png", "shot.png"}));
}

// A disk that fills while a file is written: the write fails (here a file-size limit makes the
// disk "full" at 4 KB), the caller hears of it, the old file stays as it was and no part is left.
TEST(FileWrite, AFullDiskLeavesTheOldFileAndNoPartOfTheNewOne) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "fork() under ThreadSanitizer";
#endif
    TempDir dir;
    const fs::path file = dir / "mix.json";
    Put(file, "old");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        OutputFile out;
        std::string why;
        if (!out.open(file, &why))
            _exit(3);
        const std::string chunk(1000, 'x');
        for (int i = 0; i < 10; ++i)
            out.write(chunk);
        const bool committed = out.commit(&why);
        _exit(committed ? 0 : why.find("File too large") != std::string::npos ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "0: a short file was kept; 2: another failure";
    EXPECT_EQ(Contents(file), "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"mix.json"});
}

} // namespace
} // namespace Corvane::Velomir::Platform
