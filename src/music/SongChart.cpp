#include "music/SongChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "notes/NoteUtility.h"
#include "notes/SMParseMain.h"

namespace Corvane::Velomir::Music {

using Notes::NoteSoundType;

namespace {
// Rows of each measure that holds a note: a 192nd of a measure is under 5 ms at 120 beats a
// minute, so a note lands where its onset was heard whatever the tempo.
constexpr int kRowsPerMeasure = 192;
// The melody is played back within these keys (C3 to C6): lower is mud, higher shrill, on every
// family the game has.
constexpr int kLowestKey = 28;
constexpr int kHighestKey = 64;
// Beats a phrase: the path turns every four bars of four.
constexpr int kBeatsPerPhrase = 16;
// A beat counts as on an onset when one lies this close.
constexpr double kBeatSnap = 0.07;
constexpr NoteSoundType kLongFamily = NoteSoundType::pitch_string_slow_classic;
constexpr NoteSoundType kKnockFamily = NoteSoundType::knock_average_fast;

} // namespace

int KeyForMidi(float midi) {
    int key = static_cast<int>(std::lround(midi)) - 20; // MIDI 21 is A0, the first key
    while (key < kLowestKey)
        key += 12;
    while (key > kHighestKey)
        key -= 12;
    return key;
}

namespace {
// The onsets each difficulty keeps, in time order, before spacing: the beats (each moved onto an
// onset heard with it), the marked onsets and those that start a held pitch, or all of them.
std::vector<Onset> Candidates(const SongAnalysis& song, Difficulty difficulty) {
    std::vector<Onset> kept;
    if (difficulty == Difficulty::Easy) {
        std::size_t o = 0;
        for (double beat : song.beats) {
            while (o < song.onsets.size() && song.onsets[o].time < beat - kBeatSnap)
                ++o;
            Onset at;
            at.time = beat;
            for (std::size_t k = o; k < song.onsets.size() && song.onsets[k].time <= beat + kBeatSnap; ++k)
                if (at.midi < 0.0f || std::abs(song.onsets[k].time - beat) < std::abs(at.time - beat))
                    at = song.onsets[k];
            kept.push_back(at);
        }
        return kept;
    }
    if (difficulty == Difficulty::Normal) {
        std::vector<float> strengths;
        for (const Onset& o : song.onsets)
            strengths.push_back(o.strength);
        auto mid = strengths.begin() + static_cast<std::ptrdiff_t>(strengths.size() / 2);
        std::nth_element(strengths.begin(), mid, strengths.end());
        const float median = strengths.empty() ? 0.0f : *mid;
        // A held pitch is the melody's, however softly it starts.
        for (const Onset& o : song.onsets)
            if (o.strength >= median || (o.midi > 0.0f && o.sustain >= kLongNoteSustain))
                kept.push_back(o);
        return kept;
    }
    return song.onsets;
}

std::vector<PathTurn> PathOf(const SongAnalysis& song) {
    std::vector<PathTurn> turns;
    const double phrase = kBeatsPerPhrase * 60.0 / song.tempo;
    const double first = song.beats.empty() ? 0.0 : song.beats.front();
    float side = 1.0f;
    for (double t = first; t < song.seconds; t += phrase) {
        // Louder phrases than the song's mean climb, quieter ones come back down (never under the
        // route's clearance, which keeps the rings over the scenery); louder phrases turn harder.
        auto at = [&](double s) {
            const auto i = static_cast<std::size_t>(std::clamp(
                s / SongAnalysis::kLoudnessStep, 0.0, static_cast<double>(song.loudness.size() - 1)));
            return song.loudness.empty() ? song.meanLoudness : song.loudness[i];
        };
        float level = 0.0f;
        int n = 0;
        for (double s = t; s < std::min(song.seconds, t + phrase); s += SongAnalysis::kLoudnessStep, ++n)
            level += at(s);
        level = n > 0 ? level / static_cast<float>(n) : song.meanLoudness;
        const float lift = std::clamp((level - song.meanLoudness) / 6.0f, -1.0f, 1.0f);
        PathTurn turn;
        turn.time = t;
        turn.climb = 25.0f * (lift + 1.0f);
        turn.turn = side * (0.35f + 0.35f * std::abs(lift));
        side = -side;
        turns.push_back(turn);
    }
    return turns;
}
} // namespace

std::optional<Difficulty> DifficultyFromName(std::string_view name) {
    if (name == "easy")
        return Difficulty::Easy;
    if (name == "normal")
        return Difficulty::Normal;
    if (name == "hard")
        return Difficulty::Hard;
    return std::nullopt;
}

std::string_view DifficultyName(Difficulty difficulty) {
    switch (difficulty) {
    case Difficulty::Easy:
        return "easy";
    case Difficulty::Normal:
        return "normal";
    case Difficulty::Hard:
        return "hard";
    }
    return "normal";
}

double MinSpacing(Difficulty difficulty) {
    switch (difficulty) {
    case Difficulty::Easy:
        return 0.6;
    case Difficulty::Normal:
        return 0.35;
    case Difficulty::Hard:
        return 0.22;
    }
    return 0.35;
}

int SongChart::longNotes() const {
    return static_cast<int>(
        std::count_if(notes.begin(), notes.end(), [](const ChartNote& n) { return n.length > 0.0; }));
}

int LookFor(float tempo, float meanLoudness) {
    // Rows: slow, moderate, fast; columns: quiet, loud.
    static constexpr std::array<std::array<int, 2>, 3> kLooks{{{1, 5}, {0, 3}, {7, 9}}};
    const std::size_t pace = tempo < 95.0f ? 0 : tempo <= 135.0f ? 1 : 2;
    const std::size_t energy = meanLoudness < -20.0f ? 0 : 1;
    return kLooks[pace][energy];
}

std::string_view FamilyFolder(NoteSoundType family) {
    switch (family) {
    case NoteSoundType::pitch_pure_piano:
        return "piano";
    case NoteSoundType::pitch_clavichord_electric:
        return "clavichord_electric";
    case NoteSoundType::pitch_knock:
        return "marimba";
    case NoteSoundType::pitch:
        return "bell";
    case NoteSoundType::pitch_string_slow_classic:
        return "strings_slow_classic";
    case NoteSoundType::knock_average_fast:
        return "knock_average_fast";
    default:
        return {};
    }
}

SongChart MakeChart(const SongAnalysis& song, Difficulty difficulty) {
    SongChart chart;
    chart.tempo = song.tempo;
    chart.look = LookFor(song.tempo, song.meanLoudness);
    // Bright, plucked sounds for fast songs, the piano in the middle, the soft marimba for slow ones.
    chart.melody = song.tempo > 135.0f  ? NoteSoundType::pitch_clavichord_electric
                   : song.tempo < 95.0f ? NoteSoundType::pitch_knock
                                        : NoteSoundType::pitch_pure_piano;
    chart.path = PathOf(song);

    const double spacing = MinSpacing(difficulty);
    const double last = song.seconds - kLastNoteMargin;
    double freeFrom = kFirstNoteSeconds;
    int lastKey = -1;
    for (const Onset& o : Candidates(song, difficulty)) {
        if (o.time < freeFrom || o.time > last)
            continue;
        ChartNote note;
        note.time = o.time;
        note.vol = std::clamp(1.0f + o.loudness / 60.0f, 0.6f, 1.0f);
        if (o.midi > 0.0f) {
            note.key = KeyForMidi(o.midi);
            note.family = chart.melody;
            lastKey = note.key;
            if (o.sustain >= kLongNoteSustain && o.time + o.sustain <= last) {
                note.length = std::min(o.sustain, kMaxLongNote);
                note.family = kLongFamily;
            }
        } else if (lastKey > 0) {
            // A beat heard without a clear pitch between pitched ones: the melody's last note again.
            note.key = lastKey;
            note.family = chart.melody;
        } else {
            note.family = kKnockFamily;
        }
        chart.notes.push_back(note);
        freeFrom = note.time + note.length + spacing;
    }
    return chart;
}

namespace {
std::string CleanTitle(std::string_view title) {
    std::string clean;
    for (char c : title)
        if (c != ';' && c != '#' && c != ':' && c != '\\' && static_cast<unsigned char>(c) >= 0x20)
            clean += c;
    return clean;
}
} // namespace

std::string ChartText(const SongChart& chart, std::string_view title, std::string_view musicFile) {
    char tempo[32];
    std::snprintf(tempo, sizeof tempo, "%.3f", static_cast<double>(chart.tempo));
    // The rows are placed on the tempo as the parser will read it back.
    const float readBack = Notes::SMParseMain::ParseInvariantFloat(tempo).value_or(chart.tempo);
    const double measure = 240.0 / static_cast<double>(readBack);
    const double row = measure / kRowsPerMeasure;
    // Each note's head and, for a hold, its tail, as (row index over the whole song, digit).
    std::vector<std::pair<long long, char>> marks;
    for (const ChartNote& n : chart.notes) {
        marks.emplace_back(std::llround(n.time / row), n.length > 0.0 ? '2' : '1');
        if (n.length > 0.0)
            marks.emplace_back(std::llround((n.time + n.length) / row), '3');
    }
    std::sort(marks.begin(), marks.end());
    std::string text;
    auto line = [&](std::string_view s) {
        text += s;
        text += "\r\n";
    };
    line("#TITLE:" + CleanTitle(title) + ";");
    line("#ARTIST:;");
    line("#CREDIT:velomir import;");
    line("#MUSIC:" + CleanTitle(musicFile) + ";");
    line("#OFFSET:0.000000;");
    line(std::string("#BPMS:0=") + tempo + ";");
    line("#STOPS:;");
    line("#NOTES:");
    line("     dance-single:");
    line("     :");
    line("     Medium:");
    line("     5:");
    line("     0.000000,0.000000,0.000000,0.000000,0.000000:");
    const long long lastRow = marks.empty() ? 0 : marks.back().first;
    const long long measures = lastRow / kRowsPerMeasure + 1;
    std::size_t m = 0;
    for (long long measureIndex = 0; measureIndex < measures; ++measureIndex) {
        if (measureIndex > 0)
            line(",");
        const long long begin = measureIndex * kRowsPerMeasure, end = begin + kRowsPerMeasure;
        if (m >= marks.size() || marks[m].first >= end) {
            line("0000");
            continue;
        }
        for (long long r = begin; r < end; ++r) {
            char digits[5] = "0000";
            while (m < marks.size() && marks[m].first == r)
                digits[0] = marks[m++].second;
            line(digits);
        }
    }
    line(";");
    return text;
}

std::string HolderJson(const SongChart& chart, std::string_view name, std::string_view chartResource) {
    nlohmann::ordered_json holder;
    holder["name"] = name;
    holder["smFileObjResoucesName"] = chartResource;
    nlohmann::ordered_json folders = nlohmann::ordered_json::object();
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (const ChartNote& n : chart.notes) {
        const std::string family(Notes::NoteSoundTypeName(n.family));
        folders[family] = FamilyFolder(n.family);
        const bool knock = static_cast<int>(n.family) >= 1 && static_cast<int>(n.family) <= 6;
        records.push_back(
            {{"noteSoundType", family},
             {"note", knock ? std::string("0") : std::string(Notes::NoteUtility::keys[n.key - 1])},
             {"vol", std::round(n.vol * 100.0f) / 100.0f}});
    }
    holder["noteSoundTypePath"] = folders;
    holder["defType"] = Notes::NoteSoundTypeName(chart.melody);
    holder["defNote"] = "c4";
    holder["defVol"] = 1.0;
    holder["noteRecords"] = records;
    return holder.dump(1);
}

} // namespace Corvane::Velomir::Music
