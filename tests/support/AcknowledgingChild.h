#pragma once
// A forked child process that acknowledges its progress through a pipe, for the tests that kill a
// writer: the parent waits for acknowledgements (with a deadline, see WaitFor.h), kills the child
// when it chooses, and then has every acknowledgement the child made before it died.
#include <chrono>
#include <functional>
#include <sys/types.h>

#include "support/WaitFor.h"

namespace Corvane::Velomir::Testing {

class AcknowledgingChild {
public:
    // Called by the child once what it reports is done (the write returned): the parent may then
    // count on it.
    using Acknowledge = std::function<void(int value)>;

    // Forks; the child runs `body` and exits with the status it returns, without running the
    // parent's destructors or test harness.
    explicit AcknowledgingChild(const std::function<int(const Acknowledge&)>& body);
    // A child still running is killed.
    ~AcknowledgingChild();
    AcknowledgingChild(const AcknowledgingChild&) = delete;
    AcknowledgingChild& operator=(const AcknowledgingChild&) = delete;

    // Whether the fork succeeded.
    bool started() const { return m_pid > 0; }
    // Waits until the child has acknowledged `count` values in all; false when it ended first or
    // the deadline passed.
    bool waitForAcknowledgements(int count, std::chrono::steady_clock::duration deadline = kPatience);
    // Kills the child (SIGKILL), waits for it and reads what it acknowledged before it died; returns
    // its wait status.
    int kill();

    // How many values it has acknowledged so far (as read), and the latest (-1: none yet).
    int acknowledged() const { return m_count; }
    int last() const { return m_last; }

private:
    // Reads what is in the pipe, waiting at most `timeout` for something; false at its end.
    bool readAvailable(int timeoutMs);

    pid_t m_pid = -1;
    int m_read = -1;
    int m_count = 0;
    int m_last = -1;
    int m_status = 0;
    // The bytes of a value split across two reads.
    unsigned char m_partial[sizeof(int)] = {};
    std::size_t m_partialBytes = 0;
};

} // namespace Corvane::Velomir::Testing
