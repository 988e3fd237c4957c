#pragma once

#include <string>
#include <vector>

// What differs between the hosts the game runs on: the desktop (a process with its own command
// line, a window that shows each frame when it is swapped, a data folder of the user's) and the
// browser (a page whose query string carries the options, a canvas the browser shows only once the
// game hands control back, a data folder kept in IndexedDB). One implementation of these is built:
// platform/host/desktop or platform/host/web. Only the app calls them.
namespace Corvane::Velomir::Platform::Host {

// The run's command line, the program's name first: the process's own arguments on the desktop, the
// page's query string made into the same options in the browser (OptionsFromQuery). `subcommands`
// are the words that stand for themselves rather than for an option.
std::vector<std::string> CommandLine(int argc, char** argv, const std::vector<std::string>& subcommands);

// The end of a presented frame. The desktop has shown it already (the swap did); the browser shows
// a frame only once the game hands control back, so there this returns at the page's next
// animation frame.
void EndFrame();

// Waits (showing frames, where the host has them to show) until every write the game kept so far is
// where it outlives the page, for at most `seconds`; whether it is. At once on the desktop, where a
// file written whole is kept.
bool WaitForKeptSaves(double seconds);

// The save folder when the command line names none; empty where the host has no folder of its own
// (the desktop's follows the user's data folder).
std::string DataFolder();

// The command line refused the run's options with this message (already on standard error).
void OptionsRefused(const std::string& message);

// The run is over with this exit status.
void Ended(int status);

} // namespace Corvane::Velomir::Platform::Host
