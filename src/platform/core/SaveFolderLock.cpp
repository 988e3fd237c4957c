#include "platform/core/SaveFolderLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/core/WallClock.h"

namespace Corvane::Velomir::Platform {

namespace {

// How often a waiting run looks again whether the folder is free.
constexpr double kPollSeconds = 0.05;

bool tryLock(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

std::filesystem::path SaveFolderLock::lockFile(const std::filesystem::path& folder) {
    return folder / "velomir.lock";
}

SaveFolderLock SaveFolderLock::take(const std::filesystem::path& folder, double waitSeconds) {
    SaveFolderLock lock;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = lockFile(folder);
    // Not inherited by anything the game starts, so the lock ends with this process.
    lock.m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock.m_fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        // A folder we may not write: an existing lock file still locks (flock needs no write).
        lock.m_fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock.m_fd < 0) {
        lock.m_problem = "the lock file " + file.string() + " cannot be opened: " + std::strerror(errno);
        return lock;
    }
    // Bounded twice over: by the wall clock, and by the number of looks should that clock stand.
    const double deadline = WallClock::current().seconds() + std::max(0.0, waitSeconds);
    const long looks = static_cast<long>(std::ceil(std::max(0.0, waitSeconds) / kPollSeconds));
    for (long look = 0;; ++look) {
        if (tryLock(lock.m_fd)) {
            lock.m_state = State::Held;
            return lock;
        }
        if (errno != EWOULDBLOCK) {
            lock.m_problem = "the lock file " + file.string() + " cannot be locked: " + std::strerror(errno);
            ::close(lock.m_fd);
            lock.m_fd = -1;
            return lock;
        }
        if (look >= looks || WallClock::current().seconds() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::duration<double>(kPollSeconds));
    }
    ::close(lock.m_fd);
    lock.m_fd = -1;
    lock.m_state = State::Busy;
    return lock;
}

SaveFolderLock::SaveFolderLock(SaveFolderLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_state(other.m_state), m_problem(std::move(other.m_problem)) {}

SaveFolderLock& SaveFolderLock::operator=(SaveFolderLock&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_state = other.m_state;
        m_problem = std::move(other.m_problem);
    }
    return *this;
}

SaveFolderLock::~SaveFolderLock() {
    // Closing the last descriptor of the file lets go of the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace Corvane::Velomir::Platform
