#pragma once
// From what was heard in a song (SongAnalysis.h) to what the game flies: the notes of a chart at
// one difficulty, each with the piano key and sound family that play its pitch back, the chart
// and its note records in the game's own formats, the turns and climbs of its flight path and the
// level look that suits it. Plain data; no aubio, so a build without it reads imported songs too.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/SongAnalysis.h"
#include "notes/NoteSoundType.h"

namespace Corvane::Velomir::Music {

enum class Difficulty { Easy, Normal, Hard };
std::optional<Difficulty> DifficultyFromName(std::string_view name);
std::string_view DifficultyName(Difficulty difficulty);

// The shortest gap between two notes at each difficulty, in seconds. The note engine judges one
// note a frame and swings its placement point between notes; below a fifth of a second a player's
// aeroplane cannot get from one ring to the next.
double MinSpacing(Difficulty difficulty);
// No note before the aeroplane is in the air and settled, none in the song's last moments.
inline constexpr double kFirstNoteSeconds = 2.5;
inline constexpr double kLastNoteMargin = 2.0;
// A pitch held at least this long becomes a long note (the note engine flies 1 s or more as one),
// no longer than kMaxLongNote: a trail is laid from its head's placement, 3 s ahead, and one longer
// than that would not be whole when its head is reached.
inline constexpr double kLongNoteSustain = 1.2;
inline constexpr double kMaxLongNote = 2.7;

struct ChartNote {
    double time = 0.0;
    double length = 0.0; // 0 for a single note
    Notes::NoteSoundType family = Notes::NoteSoundType::pitch;
    int key = 40; // 1..88 in the pitch table; unused for a knock
    float vol = 1.0f;
};

// A turn of the flight path at a phrase boundary: `turn` radians of heading over the phrase (the
// sign is the side), `climb` metres over the route's clearance it flies the phrase at (0 to 50).
struct PathTurn {
    double time = 0.0;
    float turn = 0.0f;
    float climb = 0.0f;
};

struct SongChart {
    float tempo = 120.0f;
    std::vector<ChartNote> notes;
    // The pitched family of the melody and the folder of its clips; long notes take sustained strings.
    Notes::NoteSoundType melody = Notes::NoteSoundType::pitch_pure_piano;
    std::vector<PathTurn> path;
    // The level (0..9) whose sky, light and ground colours the song is flown over.
    int look = 0;
    int longNotes() const;
};

// The chart of a song at a difficulty. Every note lies at least MinSpacing after the previous one's
// end, so the chart is flyable by construction.
SongChart MakeChart(const SongAnalysis& song, Difficulty difficulty);

// The look chosen by the song's tempo and loudness: calm songs over quiet evening levels, fast and
// loud ones over the bright open ones.
int LookFor(float tempo, float meanLoudness);

// The chart as a StepMania text (CR LF) that the game's chart parser reads back to the same notes
// (within a 192nd of a measure); `title` is cleaned of the format's separators.
std::string ChartText(const SongChart& chart, std::string_view title, std::string_view musicFile);
// The note records in the song-holder format (notes/NoteToKeyBoardMap), the n-th for the n-th note;
// `chartResource` names the chart.
std::string HolderJson(const SongChart& chart, std::string_view name, std::string_view chartResource);

// The piano key (1..88) that plays a MIDI pitch back, moved by octaves into the range the melody is
// played in (C3 to C6).
int KeyForMidi(float midi);

// The folder of a family's clips as the content generator names them; empty for a family it has none of.
std::string_view FamilyFolder(Notes::NoteSoundType family);

} // namespace Corvane::Velomir::Music
