#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Velomir::Platform::Host {

// A page's query string as command-line options, in its order: `name=value` is `--name value`, a
// bare `name` is the flag `--name`, and a bare name among `subcommands` is that word itself, moved
// to the front where a subcommand must stand (`?level=0&simulate` is `simulate --level 0`). Names
// and values are percent-decoded, `+` being a space; an empty value stays empty, for the command
// line to refuse as it refuses `--name ""`. A leading `?` is ignored.
std::vector<std::string> OptionsFromQuery(std::string_view query,
                                          const std::vector<std::string>& subcommands);

} // namespace Corvane::Velomir::Platform::Host
