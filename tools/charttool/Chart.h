#pragma once
// Turns a score's melody into the two files a song needs in the game: a StepMania chart (when each
// note falls, how long it is held) and the note-record holder (what each chart note sounds like).
#include "charttool/Score.h"

#include <string>
#include <vector>

namespace Corvane::Velomir::Tools {

struct ChartNote {
    double beat = 0;
    double beats = 0; // hold length in beats; 0 for a tap
    int column = 0;
    const ScoreNote* source = nullptr; // into the score the chart was built from; valid while it lives
    bool hold() const { return beats > 0; }
};

struct Chart {
    std::vector<ChartNote> notes; // in chart order: time, then column
    std::string smText;           // CR LF line ends throughout
    std::string recordsJson;
};

inline constexpr int kColumns = 4;
inline constexpr int kBeatsPerChartMeasure = 4; // the game reads every measure as four beats

// resourceName is the chart's resource path in the holder ("charts/song0"); empty gives
// "charts/<score name>". Throws ScoreError when a note cannot be placed on a chart row.
Chart buildChart(const Score& score, const std::string& resourceName = "");

} // namespace Corvane::Velomir::Tools
