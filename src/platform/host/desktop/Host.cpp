/*
 * Answers the host calls from the process itself; those with nothing to do on the desktop are
 * empty.
 */
#include "platform/host/Host.h"

#include "platform/core/SaveWrites.h"

namespace Corvane::Velomir::Platform::Host {

std::vector<std::string> CommandLine(int argc, char** argv, const std::vector<std::string>&) {
    return std::vector<std::string>(argv, argv + argc);
}

void EndFrame() {}

bool WaitForKeptSaves(double) {
    // Reads the present state without waiting, so the time limit goes unused.
    return SaveWritesKept();
}

std::string DataFolder() {
    return {};
}

void OptionsRefused(const std::string&) {}

void Ended(int) {}

} // namespace Corvane::Velomir::Platform::Host
