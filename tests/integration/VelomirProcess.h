#pragma once
// The integration tests' one way to run the real velomir executable as a player or a script would.
#include <nlohmann/json.hpp>
#include <string>

namespace Corvane::Velomir::Testing {

struct VelomirRun {
    // The exit status; -1 when the process could not be started or did not exit normally.
    int status = -1;
    std::string output;
};

// Which of the process's streams `output` collects.
enum class Streams { Both, StdoutOnly };

// Runs `velomir <arguments>` (the shell splits them) and waits for it to end.
VelomirRun runVelomir(const std::string& arguments, Streams streams = Streams::Both);

// Runs a whole shell command line (which names the executable itself) and waits for it to end.
VelomirRun runShell(const std::string& command);

// Runs `velomir simulate <arguments>` and returns the result it printed; a failing status or output
// that is not one JSON object fails the calling test (the object is then empty or discarded).
nlohmann::json simulateVelomir(const std::string& arguments);

} // namespace Corvane::Velomir::Testing
