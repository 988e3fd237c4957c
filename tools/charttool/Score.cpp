/*
 * Turns score JSON into a checked Score and answers harmony and style queries on it. loadScore
 * reads the file and hands its text to parseScore, which fills the scalar settings first because
 * the melody and chord readers use the score's family and measure length as they go. The readers
 * append in file order; the lists are then sorted, and validate runs last because its gap check
 * compares neighbouring notes. Bad content surfaces as ScoreError, with loadScore adding the file
 * name. chordAt and styleAt rely on the sorted lists.
 */
#include "charttool/Score.h"

#include "charttool/Pitch.h"
#include "platform/core/FileRead.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace Corvane::Velomir::Tools {

namespace {

using nlohmann::json;

// Tolerance for rounding in summed positions, used on beats as well as on seconds. Triplet lengths
// such as 1/3 have no exact binary value, so onsets meant to coincide can differ in the last
// digits.
constexpr double kEpsilon = 1e-9;

// Only a missing key takes the fallback. A key that is present with another type, null included,
// is an error, so a mistyped setting can't silently become the default.
double number(const json& object, const char* key, double fallback) {
    if (!object.contains(key)) {
        return fallback;
    }
    if (!object.at(key).is_number()) {
        throw ScoreError(std::string("\"") + key + "\" must be a number");
    }
    return object.at(key).get<double>();
}

// Also rejects an object that is not a JSON object, since contains is false for those; the section
// loop in parseScore depends on this.
double requiredNumber(const json& object, const char* key, const std::string& where) {
    if (!object.contains(key) || !object.at(key).is_number()) {
        throw ScoreError(where + ": \"" + key + "\" must be a number");
    }
    return object.at(key).get<double>();
}

std::string text(const json& object, const char* key, const std::string& fallback) {
    if (!object.contains(key)) {
        return fallback;
    }
    if (!object.at(key).is_string()) {
        throw ScoreError(std::string("\"") + key + "\" must be a string");
    }
    return object.at(key).get<std::string>();
}

// A duration written as a decimal ("1.5") or a fraction ("1/3", for triplets).
double parseBeats(const std::string& token, const std::string& where) {
    // std::stod throws its own exceptions on text that doesn't start with a number or is out of
    // range. The blank ScoreErrors below join them in the one handler, which writes the real
    // message with the place and the token.
    try {
        std::size_t used = 0;
        const auto slash = token.find('/');
        double value = 0;
        if (slash == std::string::npos) {
            value = std::stod(token, &used);
            // stod stops at the first character it can't use, so "1.5x" would pass as 1.5 without
            // this comparison.
            if (used != token.size()) {
                throw ScoreError("");
            }
        } else {
            const std::string numerator = token.substr(0, slash);
            const std::string denominator = token.substr(slash + 1);
            std::size_t usedDen = 0;
            value = std::stod(numerator, &used) / std::stod(denominator, &usedDen);
            // Both halves must be used up: in "1/2/3" the denominator text is "2/3", of which stod
            // reads one character, so the token is refused.
            if (used != numerator.size() || usedDen != denominator.size()) {
                throw ScoreError("");
            }
        }
        // Written as a negation so that NaN fails too; the finite test catches a zero denominator,
        // as 1/0 gives infinity.
        if (!(value > 0) || !std::isfinite(value)) {
            throw ScoreError("");
        }
        return value;
    } catch (const std::exception&) {
        throw ScoreError(where + ": bad duration \"" + token + "\"");
    }
}

// The name must be valid before transposing and the key still on the keyboard afterwards: c4 is
// key 40 and moves to 52 with a transpose of 12, while c8, key 88, can't go up at all.
int parseKey(const std::string& name, int transpose, const std::string& where) {
    const auto key = keyOf(name);
    if (!key) {
        throw ScoreError(where + ": \"" + name + "\" is not a pitch name (a0..c8, flats as \"b3f\")");
    }
    const int moved = *key + transpose;
    if (moved < 1 || moved > kKeyCount) {
        throw ScoreError(where + ": \"" + name + "\" transposed leaves the keyboard");
    }
    return moved;
}

// Splits on whitespace only, so a bar line needs spaces around it; "c4|" stays one token and later
// fails as a pitch name.
std::vector<std::string> tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string token;
    while (in >> token) {
        out.push_back(token);
    }
    return out;
}

// Bars are a check on the writer's counting and take no time. The distance is taken to the nearer
// boundary, because a rounded sum may land just below one: 3.9999999 in a four-beat measure leaves
// a remainder of 3.9999999 but is only 0.0000001 from beat 4.
void checkBar(double position, int beatsPerMeasure, const std::string& where) {
    const double inMeasure = std::fmod(position, beatsPerMeasure);
    if (std::min(inMeasure, beatsPerMeasure - inMeasure) > 1e-6) {
        throw ScoreError(where + ": bar line at beat " + std::to_string(position) +
                         " is not on a measure boundary");
    }
}

// Accepts either a phrase of many notes or a single note with pitch and beats. Family, volume and
// transpose are read once and apply to the whole item. For example, "c4:1.5 r:0.5 d4:2 | e4" from
// beat 8 in four-beat measures puts c4 at 8, d4 at 10 and e4 at 12, with the bar line checked at
// 12.
void readMelodyItem(const json& item, std::size_t index, Score& score) {
    const std::string where = "melody[" + std::to_string(index) + "]";
    if (!item.is_object()) {
        throw ScoreError(where + " must be an object");
    }
    const std::string family = text(item, "family", score.family);
    const double vol = number(item, "vol", 1.0);
    const int transpose = static_cast<int>(number(item, "transpose", 0));
    double position = requiredNumber(item, "beat", where);
    if (item.contains("phrase")) {
        const std::string phrase = text(item, "phrase", "");
        for (const auto& token : tokens(phrase)) {
            if (token == "|") {
                checkBar(position, score.beatsPerMeasure, where);
                continue;
            }
            // Without a colon, find gives npos and substr returns the whole token, so a bare pitch
            // or rest lasts one beat.
            const auto colon = token.find(':');
            const std::string head = token.substr(0, colon);
            const double beats =
                colon == std::string::npos ? 1.0 : parseBeats(token.substr(colon + 1), where);
            // A rest adds no note but still moves the position on, which is how gaps are written.
            if (head != "r") {
                const int key = parseKey(head, transpose, where);
                // The name is rebuilt from the transposed key so that pitch and key agree; storing
                // the written name would leave them apart after a transpose.
                score.melody.push_back({position, beats, keyName(key), key, family, vol});
            }
            position += beats;
        }
        return;
    }
    const double beats = requiredNumber(item, "beats", where);
    if (!(beats > 0)) {
        throw ScoreError(where + ": \"beats\" must be positive");
    }
    const int key = parseKey(text(item, "pitch", ""), transpose, where);
    score.melody.push_back({position, beats, keyName(key), key, family, vol});
}

// Resolves the quality to intervals here, so a stored chord has a non-empty interval list and an
// unknown quality stops the load. Roots are full pitch names with an octave and are not
// transposed.
void addChord(Score& score, double beat, double beats, const std::string& root, const std::string& quality,
              const std::string& where) {
    ScoreChord chord;
    chord.beat = beat;
    chord.beats = beats;
    chord.rootKey = parseKey(root, 0, where);
    chord.quality = quality;
    chord.intervals = chordIntervals(quality);
    if (chord.intervals.empty()) {
        throw ScoreError(where + ": unknown chord quality \"" + quality + "\"");
    }
    score.chords.push_back(chord);
}

// Mirrors the melody reader: a progression string or a single chord. In a progression a token
// without a length fills a measure, and one without a dash is major, so "a3-min:2" is a minor
// chord on a3 for two beats and "c3" a major one for a whole measure.
void readChordItem(const json& item, std::size_t index, Score& score) {
    const std::string where = "chords[" + std::to_string(index) + "]";
    if (!item.is_object()) {
        throw ScoreError(where + " must be an object");
    }
    double position = requiredNumber(item, "beat", where);
    if (item.contains("progression")) {
        for (const auto& token : tokens(text(item, "progression", ""))) {
            if (token == "|") {
                checkBar(position, score.beatsPerMeasure, where);
                continue;
            }
            const auto colon = token.find(':');
            const std::string head = token.substr(0, colon);
            const double beats = colon == std::string::npos ? score.beatsPerMeasure
                                                            : parseBeats(token.substr(colon + 1), where);
            const auto dash = head.find('-');
            const std::string quality = dash == std::string::npos ? "maj" : head.substr(dash + 1);
            addChord(score, position, beats, head.substr(0, dash), quality, where);
            position += beats;
        }
        return;
    }
    addChord(score, position, requiredNumber(item, "beats", where), text(item, "root", ""),
             text(item, "quality", "maj"), where);
}

// Needs the melody sorted by beat. The folder list is checked on its own first, so a misspelt
// family there is reported even if no note uses it.
void validate(const Score& score) {
    for (const auto& [family, folder] : score.folders) {
        if (!isFamily(family)) {
            throw ScoreError("folders: unknown note family \"" + family + "\"");
        }
    }
    const auto folderOf = [&](const std::string& family) -> std::string {
        for (const auto& [name, folder] : score.folders) {
            if (name == family) {
                return folder;
            }
        }
        return "";
    };
    // Far enough before any real onset that the first note passes the gap check.
    double lastOnset = -1e9;
    for (const auto& note : score.melody) {
        const std::string at = "melody note " + note.pitch + " at beat " + std::to_string(note.beat);
        if (!isFamily(note.family)) {
            throw ScoreError(at + ": unknown note family \"" + note.family + "\"");
        }
        if (folderOf(note.family).empty()) {
            throw ScoreError(at + ": family \"" + note.family + "\" has no folder");
        }
        if (note.vol < 0 || note.vol > 1) {
            throw ScoreError(at + ": vol must be within 0..1");
        }
        const double onset = score.timeOfBeat(note.beat);
        const double gap = onset - lastOnset;
        // Notes struck together have a gap of about zero and are allowed; only a gap between zero
        // and the minimum fails. At 120 bpm with a 0.25 s minimum, half a beat is 0.25 s and
        // passes, while a third of a beat is about 0.167 s and fails.
        if (gap > kEpsilon && gap < score.minGapSeconds - kEpsilon) {
            throw ScoreError(at + ": only " + std::to_string(gap) + " s after the previous note");
        }
        // The tolerance lets a last note end exactly with the song.
        if (onset + note.beats * score.secondsPerBeat() > score.lengthSeconds + kEpsilon) {
            throw ScoreError(at + ": ends after the song");
        }
        lastOnset = onset;
    }
}

} // namespace

// The match is exact, capitals included. Intervals may pass the octave: the 14 in add9 is twelve
// semitones plus two.
std::vector<int> chordIntervals(const std::string& quality) {
    static const std::map<std::string, std::vector<int>> table{
        {"maj", {0, 4, 7}},      {"min", {0, 3, 7}},      {"7", {0, 4, 7, 10}}, {"maj7", {0, 4, 7, 11}},
        {"min7", {0, 3, 7, 10}}, {"sus2", {0, 2, 7}},     {"sus4", {0, 5, 7}},  {"dim", {0, 3, 6}},
        {"aug", {0, 4, 8}},      {"add9", {0, 4, 7, 14}}, {"5", {0, 7}},
    };
    const auto found = table.find(quality);
    return found == table.end() ? std::vector<int>{} : found->second;
}

// A chord covers its start but not its end, so with chords at 0 and 4 of four beats each, beat 4
// belongs to the second. The scan keeps the last match, so a later chord wins an overlap. The
// pointer is into the chords vector and is lost if that is changed.
const ScoreChord* Score::chordAt(double beat) const {
    const ScoreChord* found = nullptr;
    for (const auto& chord : chords) {
        if (chord.beat <= beat + kEpsilon && beat < chord.beat + chord.beats - kEpsilon) {
            found = &chord;
        }
    }
    return found;
}

// A section has no end of its own; it holds until the next one starts, so the last section begun
// by this beat wins. That is only right while the list is sorted.
std::string Score::styleAt(double beat) const {
    std::string style;
    for (const auto& section : sections) {
        if (section.beat <= beat + kEpsilon) {
            style = section.style;
        }
    }
    return style;
}

Score parseScore(const std::string& jsonText, const std::string& fallbackName) {
    json root;
    try {
        root = json::parse(jsonText);
    } catch (const json::parse_error& error) {
        throw ScoreError(std::string("not valid JSON: ") + error.what());
    }
    if (!root.is_object()) {
        throw ScoreError("the score must be a JSON object");
    }
    Score score;
    try {
        score.name = text(root, "name", fallbackName);
        // The title falls back to the name, so the name has to be read first.
        score.title = text(root, "title", score.name);
        score.artist = text(root, "artist", "");
        score.arrangement = text(root, "arrangement", score.arrangement);
        score.bpm = number(root, "bpm", 0);
        score.offset = number(root, "offset", 0);
        score.beatsPerMeasure = static_cast<int>(number(root, "beatsPerMeasure", 4));
        score.lengthSeconds = number(root, "lengthSeconds", 0);
        score.family = text(root, "family", score.family);
        score.defNote = text(root, "defNote", score.defNote);
        score.holdMinSeconds = number(root, "holdMinSeconds", score.holdMinSeconds);
        score.minGapSeconds = number(root, "minGapSeconds", score.minGapSeconds);
    } catch (const json::exception& error) {
        throw ScoreError(error.what());
    }
    // bpm and length were read with a fallback of 0, which makes them required here. This must
    // come before the lists are read, as bar checks divide by the measure length and beat times by
    // bpm.
    if (!(score.bpm > 0) || !(score.lengthSeconds > 0) || score.beatsPerMeasure <= 0) {
        throw ScoreError("\"bpm\", \"lengthSeconds\" and \"beatsPerMeasure\" must be positive");
    }
    if (score.name.empty()) {
        throw ScoreError("the score has no name");
    }
    if (root.contains("folders")) {
        if (!root.at("folders").is_object()) {
            throw ScoreError("\"folders\" must map family names to folders");
        }
        for (const auto& [family, folder] : root.at("folders").items()) {
            if (!folder.is_string()) {
                throw ScoreError("folders: \"" + family + "\" must be a string");
            }
            score.folders.emplace_back(family, folder.get<std::string>());
        }
    }
    // A missing list counts as an empty one, but a value of another type is refused. The result is
    // a copy.
    const auto list = [&](const char* key) {
        if (!root.contains(key)) {
            return json::array();
        }
        if (!root.at(key).is_array()) {
            throw ScoreError(std::string("\"") + key + "\" must be an array");
        }
        return root.at(key);
    };
    const json melody = list("melody");
    for (std::size_t i = 0; i < melody.size(); ++i) {
        readMelodyItem(melody[i], i, score);
    }
    const json chords = list("chords");
    for (std::size_t i = 0; i < chords.size(); ++i) {
        readChordItem(chords[i], i, score);
    }
    const json sections = list("sections");
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::string where = "sections[" + std::to_string(i) + "]";
        // Braced initialisers are evaluated left to right, so the beat check rejects a non-object
        // entry before its style is read.
        score.sections.push_back(
            {requiredNumber(sections[i], "beat", where), text(sections[i], "style", "")});
    }
    // Onsets within the tolerance count as equal and are ordered by key, so rounding in a phrase
    // can't decide the order of notes struck together.
    std::stable_sort(score.melody.begin(), score.melody.end(), [](const ScoreNote& a, const ScoreNote& b) {
        return a.beat < b.beat - kEpsilon || (std::abs(a.beat - b.beat) <= kEpsilon && a.key < b.key);
    });
    // Stable, so chords that start on the same beat keep file order and chordAt picks the one
    // written later; the section sort does the same for styleAt.
    std::stable_sort(score.chords.begin(), score.chords.end(),
                     [](const ScoreChord& a, const ScoreChord& b) { return a.beat < b.beat; });
    std::stable_sort(score.sections.begin(), score.sections.end(),
                     [](const ScoreSection& a, const ScoreSection& b) { return a.beat < b.beat; });
    validate(score);
    return score;
}

Score loadScore(const std::filesystem::path& file) {
    std::string why;
    const std::optional<std::string> content = Platform::ReadFile(file, Platform::FileKind::Text, &why);
    if (!content) {
        throw ScoreError(file.string() + " " + why);
    }
    try {
        // The file name without its extension stands in for a missing name, so song5.json becomes
        // "song5".
        return parseScore(*content, file.stem().string());
    } catch (const ScoreError& error) {
        throw ScoreError(file.filename().string() + ": " + error.what());
    }
}

} // namespace Corvane::Velomir::Tools
