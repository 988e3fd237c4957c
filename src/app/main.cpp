#include <string>
#include <vector>

#include "app/App.h"
#include "platform/host/Host.h"

namespace Host = Corvane::Velomir::Platform::Host;

int main(int argc, char** argv) {
    // In the browser the page's query string is the command line; `simulate` is the one subcommand
    // a page runs.
    std::vector<std::string> line = Host::CommandLine(argc, argv, {"simulate"});
    std::vector<char*> args;
    for (std::string& word : line)
        args.push_back(word.data());
    args.push_back(nullptr);
    const int status = Corvane::Velomir::App::Main(static_cast<int>(line.size()), args.data());
    Host::Ended(status);
    return status;
}
