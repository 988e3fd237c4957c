/*
 * Turns one file into a stored song. ImportSong leads: it settles which audio file to use, names
 * the song by a hash of that file's bytes, reduces the audio to one channel, has it analysed and
 * builds a chart from what was heard, or from a simfile's own notes with heard pitches laid on
 * them. The chart is then written as text and records, parsed back as a check, and only after that
 * handed to StoreSong. A stage that fails ends the import with its reason in the refusal, before
 * anything reaches the songs folder.
 */
#include "music/SongImport.h"

#include <algorithm>
#include <cmath>

#include "notes/SMParseMain.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/ClipReader.h"
#include "platform/core/FileRead.h"

namespace Corvane::Velomir::Music {

namespace fs = std::filesystem;

namespace {
// An onset within this of a simfile's note gives it its pitch.
constexpr double kPitchNear = 0.08;

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char can give for bytes past 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The value of a simfile's "#TAG:value;" header line, trimmed; empty when there is none.
std::string SimfileTag(const std::string& text, std::string_view tag) {
    const std::string key = "#" + std::string(tag) + ":";
    const auto at = text.find(key);
    if (at == std::string::npos)
        return {};
    const auto begin = at + key.size();
    // The value ends at a semicolon or a line break, whichever comes first, so a tag without its
    // semicolon does not swallow the next header. "#TITLE: Dawn ;" gives "Dawn".
    const auto end = text.find_first_of(";\r\n", begin);
    std::string value = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const auto first = value.find_first_not_of(" \t");
    const auto last = value.find_last_not_of(" \t");
    // A value of blanks only has no first character, and substr at npos would throw.
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

// What an import works from. A set chart means the notes are the simfile's; an empty title is
// filled in later by ImportSong.
struct Source {
    fs::path audio;
    std::string title;
    std::optional<Notes::SMChart> chart; // a simfile's
};

std::optional<Source> SimfileSource(const fs::path& file, std::string& why) {
    std::string readWhy;
    auto text = Platform::ReadFile(file, Platform::FileKind::Chart, &readWhy);
    if (!text) {
        why = "the simfile " + readWhy;
        return std::nullopt;
    }
    Notes::SMParseResult parsed = Notes::SMParseMain::ParseSMChart(*text);
    if (!parsed) {
        why = "its chart is refused: " + parsed.error;
        return std::nullopt;
    }
    if (parsed.chart->notes.empty()) {
        why = "its chart has no notes";
        return std::nullopt;
    }
    const std::string music = SimfileTag(*text, "MUSIC");
    // The audio lies beside the simfile: only its file name is taken.
    const fs::path name = fs::path(music).filename();
    if (music.empty() || name.empty() || name == "." || name == "..") {
        why = "its #MUSIC names no audio file";
        return std::nullopt;
    }
    Source source;
    source.audio = file.parent_path() / name;
    source.title = SimfileTag(*text, "TITLE");
    source.chart = std::move(*parsed.chart);
    return source;
}

// Relies on the chart's notes being in time order, since each is compared only with the last one
// kept. Key and family stay at their defaults until ChartFromSimfile sets them.
std::vector<ChartNote> SimfileNotes(const Notes::SMChart& chart) {
    std::vector<ChartNote> notes;
    for (const Notes::SongNote& n : chart.notes) {
        // A chord is one ring: its first column stands for it.
        if (!notes.empty() && std::abs(notes.back().time - n.time) < 1e-6)
            continue;
        ChartNote note;
        note.time = n.time;
        note.length = n.length;
        notes.push_back(note);
    }
    return notes;
}
} // namespace

std::optional<MonoSignal> ReadMono(const fs::path& file, double maxSeconds, std::string& why) {
    using Platform::AudioClip;
    std::shared_ptr<const AudioClip> header = AudioClip::openFile(file, 1.0, AudioClip::Storage::Streamed);
    if (!header) {
        why = "it cannot be decoded as audio";
        return std::nullopt;
    }
    if (header->length() > maxSeconds) {
        why = "it is too long to fly (" + std::to_string(static_cast<int>(header->length() / 60.0)) +
              " minutes; a song may last 15 minutes at most)";
        return std::nullopt;
    }
    std::string error;
    auto reader = Platform::ClipReader::open(file, header->channels(), header->sampleRate(), header->frames(),
                                             1.0, 0, error);
    if (!reader) {
        why = "it cannot be decoded as audio (" + error + ")";
        return std::nullopt;
    }
    MonoSignal mono;
    mono.sampleRate = header->sampleRate();
    mono.samples.reserve(static_cast<std::size_t>(header->frames()));
    const int channels = header->channels();
    std::vector<std::int16_t> chunk(static_cast<std::size_t>(16384 * channels));
    // One factor both averages the channels and scales to full scale: stereo samples 1000 and 3000
    // sum to 4000, and dividing by twice kFullScale gives 2000 of full scale.
    const float scale = 1.0f / (AudioClip::kFullScale * static_cast<float>(channels));
    for (;;) {
        const std::int64_t got = reader->read(chunk.data(), 16384);
        for (std::int64_t f = 0; f < got; ++f) {
            int sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += chunk[static_cast<std::size_t>(f * channels + c)];
            mono.samples.push_back(static_cast<float>(sum) * scale);
        }
        // A short count means the end of the file or a decoding failure; the check after the loop
        // tells them apart, so that a song cut off by an error is not taken for a whole one.
        if (got < 16384)
            break;
    }
    if (reader->failed()) {
        why = "it cannot be decoded as audio (" + reader->error() + ")";
        return std::nullopt;
    }
    return mono;
}

SongChart ChartFromSimfile(const SongAnalysis& song, const std::vector<ChartNote>& notes, float tempo,
                           Difficulty difficulty) {
    // The analysed chart gives the look, the melody's family and the path; the notes are the simfile's.
    SongChart chart = MakeChart(song, difficulty);
    // Set after MakeChart, so the look and the melody's family still follow the tempo heard, while
    // the rows will be laid on the simfile's.
    chart.tempo = tempo;
    chart.notes.clear();
    const double spacing = MinSpacing(difficulty);
    double freeFrom = kFirstNoteSeconds;
    // Key 40 is middle C (MIDI 60 less 20), for notes that come before any heard pitch.
    int lastKey = 40;
    for (ChartNote note : notes) {
        // The tail counts too: in a song of 100 s a hold from 96 to 99 s is dropped, while a
        // single note at 97 s stays.
        if (note.time < freeFrom || note.time + note.length > song.seconds - kLastNoteMargin)
            continue;
        // The nearest pitched onset wins, and the first found on a tie. With onsets at 9.95 and
        // 10.02 s, a note at 10.00 s takes its key from the second.
        const Onset* near = nullptr;
        for (const Onset& o : song.onsets)
            if (o.midi > 0.0f && std::abs(o.time - note.time) <= kPitchNear &&
                (!near || std::abs(o.time - note.time) < std::abs(near->time - note.time)))
                near = &o;
        if (near)
            lastKey = KeyForMidi(near->midi);
        // With no pitch near, the note repeats the key of the last one that had it.
        note.key = lastKey;
        // Holds under a second are single notes to the note engine; keep them as its chart has them.
        note.family = note.length >= 1.0 ? Notes::NoteSoundType::pitch_string_slow_classic : chart.melody;
        chart.notes.push_back(note);
        // At Normal a 1.5 s hold from 10.0 s frees the next note from 11.85 s. Only kept notes
        // move this limit, so a dropped one costs its successors nothing.
        freeFrom = note.time + note.length + spacing;
    }
    return chart;
}

ImportResult ImportSong(const fs::path& file, Difficulty difficulty, const fs::path& dataDir,
                        const AnalysisControl& control) {
    ImportResult result;
    if (!AnalysisAvailable()) {
        result.refusal = kCannotImport;
        return result;
    }
    Source source;
    if (Lower(file.extension().string()) == ".sm") {
        auto simfile = SimfileSource(file, result.refusal);
        if (!simfile)
            return result;
        source = std::move(*simfile);
    } else {
        source.audio = file;
    }
    std::string why;
    auto bytes = Platform::ReadFile(source.audio, Platform::FileKind::Audio, &why);
    if (!bytes) {
        result.refusal = "the audio file " + source.audio.string() + " " + why;
        return result;
    }
    // The id depends on the audio's bytes alone, so importing the same audio again, at another
    // difficulty or through a simfile, replaces the earlier import.
    const std::string id = SongIdOf(*bytes);
    // ReadMono opens the file itself, so the encoded bytes can go before the decoded samples fill
    // memory.
    bytes.reset();
    auto mono = ReadMono(source.audio, kMaxSongSeconds, result.refusal);
    if (!mono)
        return result;
    auto song = AnalyseSong(*mono, result.refusal, control);
    if (!song)
        return result;
    // Ten minutes at 44100 Hz are over 100 MB of floats, no longer needed once analysed.
    mono.reset();

    SongChart chart =
        source.chart ? ChartFromSimfile(*song, SimfileNotes(*source.chart), source.chart->bpm, difficulty)
                     : MakeChart(*song, difficulty);
    // The opening wait and closing margin can leave no room: a song of 4 s would need notes after
    // 2.5 s and before 2 s.
    if (chart.notes.empty()) {
        result.refusal = "it has no beat the game can fly";
        return result;
    }
    if (source.title.empty())
        source.title = Platform::readAudioTitle(source.audio).value_or(source.audio.stem().string());

    ImportedSong stored;
    std::error_code error;
    // An absolute path still finds the audio when the program is started from another directory;
    // if it cannot be worked out, the path stays as given.
    fs::path audio = fs::absolute(source.audio, error);
    stored.info.id = id;
    stored.info.title = source.title;
    stored.info.audio = error ? source.audio : audio.lexically_normal();
    stored.info.seconds = song->seconds;
    stored.info.tempo = chart.tempo;
    stored.info.notes = static_cast<int>(chart.notes.size());
    stored.info.longNotes = chart.longNotes();
    stored.info.difficulty = std::string(DifficultyName(difficulty));
    stored.info.look = chart.look;
    stored.info.source = source.chart ? "simfile" : "audio";
    stored.chart = ChartText(chart, source.title, source.audio.filename().string());
    stored.records = HolderJson(chart, id, "chart");
    stored.path = chart.path;
    // The chart must read back to the notes it was made from, or the records would pair with the
    // wrong ones.
    Notes::SMParseResult check = Notes::SMParseMain::ParseSMChart(stored.chart);
    if (!check || check.chart->notes.size() != chart.notes.size()) {
        result.refusal =
            "its chart did not read back (" + (check ? std::string("note count") : check.error) + ")";
        return result;
    }
    if (!StoreSong(dataDir, stored, result.refusal))
        return result;
    // Set only once StoreSong has succeeded, so a filled song means its folder is in place.
    result.song = stored.info;
    return result;
}

} // namespace Corvane::Velomir::Music
