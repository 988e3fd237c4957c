/*
 * Forks a child that reports int values through a pipe and collects them in the parent. Both
 * waitForAcknowledgements and kill read through readAvailable, which keeps the count, the latest
 * value and any half-read value between calls. kill ends the child, empties the pipe and closes
 * it, so a later wait can succeed only on values already counted.
 */
#include "support/AcknowledgingChild.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Corvane::Velomir::Testing {

AcknowledgingChild::AcknowledgingChild(const std::function<int(const Acknowledge&)>& body) {
    int fds[2];
    if (pipe(fds) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        close(fds[0]);
        const int out = fds[1];
        Acknowledge acknowledge = [out](int value) {
            if (write(out, &value, sizeof value) != static_cast<ssize_t>(sizeof value))
                _exit(1);
        };
        try {
            _exit(body(acknowledge));
        } catch (...) {
            // _exit also ends the child on an exception, which must not unwind into its copy of
            // the parent's stack.
            _exit(125);
        }
    }
    // The parent drops its write end, or its reads would never meet an end of file after the
    // child's death.
    close(fds[1]);
    if (m_pid < 0)
        close(fds[0]);
    else
        m_read = fds[0];
}

AcknowledgingChild::~AcknowledgingChild() {
    if (m_pid > 0)
        kill();
    if (m_read >= 0)
        close(m_read);
}

bool AcknowledgingChild::readAvailable(int timeoutMs) {
    if (m_read < 0)
        return false;
    pollfd ready{m_read, POLLIN, 0};
    const int polled = poll(&ready, 1, timeoutMs);
    // A timeout or an interrupted poll returns true, as the pipe is still open; callers watch the
    // clock.
    if (polled <= 0)
        return polled == 0 || errno == EINTR;
    unsigned char buffer[4096];
    const ssize_t got = read(m_read, buffer, sizeof buffer);
    if (got < 0)
        return errno == EINTR;
    if (got == 0)
        return false;
    for (ssize_t i = 0; i < got; ++i) {
        // With a 4-byte int, 6 bytes complete one value and leave 2 in m_partial for the next
        // read.
        m_partial[m_partialBytes++] = buffer[i];
        if (m_partialBytes == sizeof(int)) {
            std::memcpy(&m_last, m_partial, sizeof(int));
            ++m_count;
            m_partialBytes = 0;
        }
    }
    return true;
}

bool AcknowledgingChild::waitForAcknowledgements(int count, std::chrono::steady_clock::duration deadline) {
    using namespace std::chrono;
    const auto giveUp = steady_clock::now() + deadline;
    while (m_count < count) {
        const auto left = duration_cast<milliseconds>(giveUp - steady_clock::now()).count();
        if (left <= 0 || !readAvailable(static_cast<int>(std::min<long long>(left, 1000))))
            return false;
    }
    return true;
}

int AcknowledgingChild::kill() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        while (waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
        }
        // Clearing the pid keeps a second kill() or the destructor from signalling a reused
        // process number.
        m_pid = -1;
    }
    // The child is gone, and with it the pipe's only writer: what is left ends in an end of file.
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < giveUp && readAvailable(1000)) {
    }
    if (m_read >= 0) {
        close(m_read);
        m_read = -1;
    }
    return m_status;
}

} // namespace Corvane::Velomir::Testing
