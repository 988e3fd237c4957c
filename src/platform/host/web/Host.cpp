#include "platform/host/Host.h"

#include <cstdlib>

#include "platform/core/SaveWrites.h"
#include "platform/core/WallClock.h"
#include "platform/host/PageOptions.h"
#include "platform/host/web/WebSave.h"

// The page's side of the host (HostLibrary.js).
extern "C" {
char* velomir_page_query();
void velomir_wait_frame();
void velomir_page_refused(const char* message);
void velomir_page_ended(int status);
}

namespace Corvane::Velomir::Platform::Host {

std::vector<std::string> CommandLine(int argc, char** argv, const std::vector<std::string>& subcommands) {
    std::vector<std::string> line{argc > 0 ? argv[0] : "velomir"};
    char* query = velomir_page_query();
    std::vector<std::string> options = OptionsFromQuery(query, subcommands);
    std::free(query);
    line.insert(line.end(), options.begin(), options.end());
    return line;
}

void EndFrame() {
    velomir_wait_frame();
}

namespace {
// Loaded from IndexedDB before the game starts; from the first write on, what the game keeps is
// copied back (made when the data folder is first asked for, before the preference store opens,
// so it hears every write).
WebSave& Save() {
    static WebSave save;
    return save;
}
} // namespace

bool WaitForKeptSaves(double seconds) {
    const double until = WallClock::current().seconds() + seconds;
    while (!SaveWritesKept() && !Save().problem() && WallClock::current().seconds() < until)
        velomir_wait_frame();
    return SaveWritesKept();
}

std::string DataFolder() {
    Save();
    return WebSave::kFolder;
}

void OptionsRefused(const std::string& message) {
    velomir_page_refused(message.c_str());
}

void Ended(int status) {
    velomir_page_ended(status);
}

} // namespace Corvane::Velomir::Platform::Host
