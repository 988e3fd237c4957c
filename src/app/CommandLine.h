#pragma once
// The rules every option of the command line follows, shared by the game's options and the
// subcommands': a value is never empty, a number is written in decimal (no "0x10", "1e3", "inf" or
// "nan") and lies in its option's range, and a file the run writes names a regular file or nothing
// yet. A value that breaks one is refused with a message that names the option (CLI11 puts its
// name first) and what it accepts.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace Corvane::Velomir::App {

// A whole number from `lo` to `hi`, written in decimal digits with an optional minus; `what` is
// what the message calls it ("milliseconds").
CLI::Validator WholeNumber(std::int64_t lo, std::int64_t hi, const std::string& what = "");
// The same for the full range of a seed, 0 to 2^64 - 1.
CLI::Validator SeedNumber();
// A finite decimal number (digits with an optional point and minus) of at least `lo`, and at most
// `hi` when given.
CLI::Validator Seconds(double lo, std::optional<double> hi = std::nullopt, bool aboveLo = false);
// A path the run writes a file to: a regular file (replaced) or nothing yet (platform/core/FileWrite.h).
CLI::Validator OutputFilePath();
// A folder the run writes files into: a folder, or nothing yet (it is made).
CLI::Validator OutputFolderPath();

// A number written in plain decimal (an optional minus, digits, an optional point with digits);
// nothing for anything else.
std::optional<double> DecimalNumber(const std::string& text);

// Gives every option of `app` and of its subcommands that takes a value the rule that it is not
// empty. Run once every option has been added.
void RefuseEmptyValues(CLI::App& app);

} // namespace Corvane::Velomir::App
