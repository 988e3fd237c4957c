#pragma once
// A song's score: tempo, length, the melody the player's notes play and the harmony the accompaniment
// is arranged from. The chart tool turns the melody into a chart and note records; the content
// generator renders the accompaniment from the chords and sections. Format: tools/README.md.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::Velomir::Tools {

class ScoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScoreNote {
    double beat = 0;   // start, in beats from beat 0
    double beats = 1;  // written duration
    std::string pitch; // pitch-table name
    int key = 0;       // 1..88
    std::string family;
    double vol = 1.0;
};

struct ScoreChord {
    double beat = 0;
    double beats = 4;
    int rootKey = 0;
    std::string quality = "maj";
    std::vector<int> intervals; // semitones above the root
};

struct ScoreSection {
    double beat = 0;
    std::string style;
};

struct Score {
    std::string name;
    std::string title;
    std::string artist;
    std::string arrangement = "band";
    double bpm = 120;
    double offset = 0; // seconds; a chart time is beat time minus this
    int beatsPerMeasure = 4;
    double lengthSeconds = 0;
    std::string family = "pitch";
    std::vector<std::pair<std::string, std::string>> folders; // family -> clip folder, in file order
    std::string defNote = "c4";
    double holdMinSeconds = 1.2;        // melody notes at least this long become holds
    double minGapSeconds = 0.25;        // closest two melody onsets at different times may be
    std::vector<ScoreNote> melody;      // sorted by beat, then key
    std::vector<ScoreChord> chords;     // sorted by beat
    std::vector<ScoreSection> sections; // sorted by beat

    double secondsPerBeat() const { return 60.0 / bpm; }
    double timeOfBeat(double beat) const { return beat * secondsPerBeat() - offset; }
    double lengthBeats() const { return (lengthSeconds + offset) / secondsPerBeat(); }
    // The chord sounding at a beat, or nullptr in a gap.
    const ScoreChord* chordAt(double beat) const;
    // The style of the section a beat falls in ("" before the first section).
    std::string styleAt(double beat) const;
};

// Quality name -> semitones above the root; empty for an unknown name.
std::vector<int> chordIntervals(const std::string& quality);

Score parseScore(const std::string& jsonText, const std::string& fallbackName);
Score loadScore(const std::filesystem::path& file);

} // namespace Corvane::Velomir::Tools
