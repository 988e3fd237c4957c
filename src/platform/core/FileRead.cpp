/*
 * Opens a path as a regular file of bounded size and reads it into a string. InputFile::open
 * checks what the path is first and its size second, and an InputFile comes out only when both
 * pass; it owns the descriptor, with -1 meaning that it holds none. ReadFile chains open and
 * readAll, and both report failure as an empty optional plus a text in `why` when the caller gave
 * one. The limit is checked again while reading, because the size from fstat is only a snapshot.
 */
#include "platform/core/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Corvane::Velomir::Platform {

namespace {

std::optional<std::string> Fail(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
    return std::nullopt;
}

const char* NotRegular(mode_t mode) {
    if (S_ISDIR(mode))
        return "is a folder";
    if (S_ISFIFO(mode))
        return "is a FIFO";
    if (S_ISSOCK(mode))
        return "is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device";
    return "is not a file";
}

// Ends a sentence the caller began: after "grew past the ", a chart gives "4194304 bytes a chart
// may have; it is not read".
std::string Limit(FileKind kind) {
    return std::to_string(MaxFileBytes(kind)) + " bytes " + FileKindName(kind) + " may have; it is not read";
}

} // namespace

const char* FileKindName(FileKind kind) {
    switch (kind) {
    case FileKind::Chart:
        return "a chart";
    case FileKind::NoteRecords:
        return "a song's note records";
    case FileKind::Journal:
        return "a flight journal";
    case FileKind::Audio:
        return "a sound file";
    case FileKind::Text:
        return "a data file";
    }
    return "a file";
}

std::optional<InputFile> InputFile::open(const std::filesystem::path& file, FileKind kind, std::string* why) {
    // Without O_NONBLOCK opening a FIFO waits for a writer, possibly forever; with it, the open
    // returns at once and fstat tells what the path is before a byte is read.
    int fd = -1;
    do
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Fail(why, std::string("cannot be opened: ") + std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // The text is built before the close, which could overwrite errno.
        Fail(why, std::string("cannot be read: ") + std::strerror(errno));
        ::close(fd);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        Fail(why, std::string(NotRegular(info.st_mode)) + ", not a regular file; it is not read");
        ::close(fd);
        return std::nullopt;
    }
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > MaxFileBytes(kind)) {
        Fail(why, "is " + std::to_string(size) + " bytes, more than the " + Limit(kind));
        ::close(fd);
        return std::nullopt;
    }
    // A regular file never blocks; readers that take the descriptor expect blocking reads.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return InputFile(fd, size, kind);
}

InputFile::InputFile(InputFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size), m_kind(other.m_kind) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    // The descriptor held so far is closed before the new one is taken, or it would leak; the
    // check keeps an object assigned to itself from closing its own file.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_kind = other.m_kind;
    }
    return *this;
}

InputFile::~InputFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int InputFile::release() {
    return std::exchange(m_fd, -1);
}

// Reads from the descriptor's current position, so a second call, or one after a read through
// descriptor(), gets only what is left.
std::optional<std::string> InputFile::readAll(std::string* why) {
    if (m_fd < 0)
        return Fail(why, "cannot be read: it is not open");
    const std::uintmax_t limit = MaxFileBytes(m_kind);
    std::string text;
    // The size fstat gave, plus room to notice a file that grew past its limit since.
    text.resize(static_cast<std::size_t>(std::min(m_size, limit) + 1));
    std::size_t have = 0;
    while (true) {
        // A full buffer means there may be more. A file of 100 bytes starts with a buffer of 101,
        // so the read that returns 0 still has room and nothing grows; if 101 bytes arrive, the
        // buffer goes to 101 * 2 + 4096 = 4298, and it is held to limit + 1.
        if (have == text.size()) {
            if (have > limit)
                return Fail(why, "grew past the " + Limit(m_kind));
            text.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(limit + 1, have * 2 + 4096)));
        }
        const ssize_t got = ::read(m_fd, text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Fail(why, std::string("cannot be read: ") + std::strerror(errno));
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    if (have > limit)
        return Fail(why, "grew past the " + Limit(m_kind));
    text.resize(have);
    return text;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file, FileKind kind, std::string* why) {
    std::optional<InputFile> input = InputFile::open(file, kind, why);
    if (!input)
        return std::nullopt;
    return input->readAll(why);
}

} // namespace Corvane::Velomir::Platform
