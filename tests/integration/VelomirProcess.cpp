/*
 * Runs a shell command line through popen, gathers what it prints, and decodes how it ended; the
 * JSON helper builds on this and parses stdout alone.
 */
#include "integration/VelomirProcess.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace Corvane::Velomir::Testing {

VelomirRun runVelomir(const std::string& arguments, Streams streams) {
    return runShell(std::string(VELOMIR_BINARY) + " " + arguments +
                    (streams == Streams::Both ? " 2>&1" : " 2>/dev/null"));
}

VelomirRun runShell(const std::string& command) {
    VelomirRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        run.output += buffer.data();
    int raw = pclose(pipe);
    // pclose gives a wait status, so a raw 256 is exit status 1.
    run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

nlohmann::json simulateVelomir(const std::string& arguments) {
    VelomirRun run = runVelomir("simulate " + arguments, Streams::StdoutOnly);
    EXPECT_EQ(run.status, 0) << arguments << "\n" << run.output;
    // Parsing with exceptions off turns malformed output into a discarded value, which the check
    // below reports.
    auto json = nlohmann::json::parse(run.output, nullptr, false);
    EXPECT_TRUE(json.is_object()) << arguments << "\n" << run.output;
    return json;
}

} // namespace Corvane::Velomir::Testing
