/*
 * Writes a file under a temporary name and renames it into place once all its bytes are on the
 * disk. The calls run open, then write as often as needed, then commit; discard, which the
 * destructor and open also call, drops whatever was not committed. An m_fd of -1 means that no
 * file is in progress. The first error is kept in m_failure, which stops later writes and makes
 * commit remove the temporary file, so a caller may check commit alone.
 */
#include "platform/core/FileWrite.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane::Velomir::Platform {

namespace {

bool Fail(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
    return false;
}

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

std::optional<std::string> OutputPathProblem(const std::filesystem::path& file) {
    if (file.empty())
        return "is empty";
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt; // nothing there yet (or a folder on the way that the writer makes)
    if (S_ISREG(info.st_mode))
        return std::nullopt;
    if (S_ISDIR(info.st_mode))
        return "is a folder, not a regular file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "is a device, not a regular file";
    if (S_ISFIFO(info.st_mode))
        return "is a FIFO, not a regular file";
    return "exists and is not a regular file";
}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::open(const std::filesystem::path& file, std::string* why) {
    discard();
    if (std::optional<std::string> problem = OutputPathProblem(file))
        return Fail(why, *problem);
    // A name of its own per process and file, hidden beside the file: the rename stays within one
    // file system, and nothing a reader looks for shows a half-written file.
    static std::atomic<unsigned> counter{0};
    // For shot.png in process 4711 the first name is ".shot.png.part-4711-0"; the counter keeps
    // two files open at once in one process apart.
    const std::string name = "." + file.filename().string() + ".part-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1));
    std::filesystem::path temporary = file.parent_path() / name;
    int fd = -1;
    // With O_EXCL a leftover file of the same name makes the open fail instead of being written
    // over.
    do
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Fail(why, SystemError("cannot be created"));
    m_file = file;
    m_temporary = std::move(temporary);
    m_fd = fd;
    m_failure.clear();
    return true;
}

bool OutputFile::write(std::span<const std::byte> bytes) {
    if (m_fd < 0)
        return false;
    if (!m_failure.empty())
        return false;
    const std::byte* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as a failure too, since trying again without progress could loop
        // forever.
        if (written <= 0) {
            m_failure =
                written < 0 ? SystemError("cannot be written") : "cannot be written: the disk took nothing";
            return false;
        }
        // A write may take only part: if 4 of 10 bytes go out, the next round starts at the fifth
        // with 6 left.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Only the first reason is kept, since later errors tend to follow from it.
void OutputFile::fail(std::string why) {
    if (m_failure.empty())
        m_failure = std::move(why);
}

bool OutputFile::commit(std::string* why) {
    if (m_fd < 0)
        return Fail(why, "cannot be written: it is not open");
    // A full disk may show only when the data reaches it: at the flush, or even at the close.
    if (m_failure.empty() && ::fsync(m_fd) != 0)
        m_failure = SystemError("cannot be written");
    // The close runs even after an earlier failure, so that the descriptor is not leaked; its own
    // error counts only when there is none yet.
    if (::close(m_fd) != 0 && m_failure.empty())
        m_failure = SystemError("cannot be written");
    // From here the object counts as closed, so the destructor neither closes the descriptor again
    // nor unlinks the temporary name.
    m_fd = -1;
    if (m_failure.empty() && ::rename(m_temporary.c_str(), m_file.c_str()) != 0)
        m_failure = SystemError("cannot be put in place");
    if (!m_failure.empty()) {
        ::unlink(m_temporary.c_str());
        return Fail(why, m_failure);
    }
    return true;
}

void OutputFile::discard() {
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(m_temporary.c_str());
    m_fd = -1;
}

bool WriteFileWhole(const std::filesystem::path& file, std::span<const std::byte> bytes, std::string* why) {
    OutputFile out;
    if (!out.open(file, why))
        return false;
    // The result can be ignored: a failed write stays in m_failure, and commit returns it with its
    // reason.
    out.write(bytes);
    return out.commit(why);
}

bool WriteFileWhole(const std::filesystem::path& file, std::string_view text, std::string* why) {
    return WriteFileWhole(file, std::as_bytes(std::span(text.data(), text.size())), why);
}

} // namespace Corvane::Velomir::Platform
