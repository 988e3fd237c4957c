#pragma once
// `velomir chart FILE [--records HOLDER.json]`: parses a StepMania chart the way the game does and
// prints it as JSON, so authors can check a chart (and its pairing with a song's note records)
// without starting a level.
#include <optional>
#include <ostream>
#include <string>

namespace Corvane::Velomir::App {

// Prints {"bpm", "offset", "notes": [{"type", "pos", "time", "length"}...]} in time order, or with
// a holder file the paired notes {"notes": [{"time", "note", "noteSoundType", "vol", "length"}...]}.
// A chart or holder that cannot be read or is rejected gives exit status 1 and one line on `err`.
int RunChartCommand(const std::string& file, const std::optional<std::string>& recordsFile, std::ostream& out,
                    std::ostream& err);

} // namespace Corvane::Velomir::App
