// Importing the player's own music: real recordings (tests/music/data, from a free game's Debian
// package) through the analysis into stored songs, the refusals, simfiles and the stored layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "music/SongImport.h"
#include "music/SongLibrary.h"
#include "notes/NoteToKeyBoardMap.h"
#include "notes/NoteUtility.h"
#include "notes/SMParseMain.h"
#include "platform/audio/AudioFile.h"
#include "platform/core/FileRead.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Music {
namespace {

namespace fs = std::filesystem;
using Testing::TempDir;

const fs::path kMusic = VELOMIR_TEST_DATA;
const char* const kTracks[] = {"frontiers.ogg", "machine_wars.ogg", "time_to_strike.ogg"};

// GTEST_SKIP returns from the function it stands in, so this is a macro to be used directly in a
// test body; wrapped in a helper function it would leave only the helper and the test would run
// on.
#define SKIP_WITHOUT_ANALYSIS()                                                                              \
    if (!AnalysisAvailable())                                                                                \
    GTEST_SKIP() << "built without the analysis library"

// Binary mode keeps the CRLF line ends, so stored files compare byte for byte. A file that cannot
// be opened reads as an empty string.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the chart back from disk, so the tests judge the note times as stored. One that does not
// parse fails the test and gives an empty list.
std::vector<Notes::SongNote> StoredChart(const fs::path& data, const std::string& id) {
    auto parsed = Notes::SMParseMain::ParseSMChart(ReadText(SongsFolder(data) / id / "chart.sm"));
    EXPECT_TRUE(parsed) << parsed.error;
    return parsed ? parsed.chart->notes : std::vector<Notes::SongNote>{};
}

// What is in songs/ besides finished songs: temporary or half-written folders.
std::vector<std::string> SongsEntries(const fs::path& data) {
    std::vector<std::string> names;
    // With an error code the iterator does not throw: a songs folder that does not exist gives an
    // empty list, which the refusal tests count as nothing left behind.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(SongsFolder(data), error))
        names.push_back(entry.path().filename().string());
    return names;
}

// An onset measure of our own, independent of the analysis: the rise of the log energy of the
// signal's first difference (which stresses attacks) over the 40 ms before, in 128-sample hops.
// A moment is on an audible onset when the largest rise within 30 ms of it is among the top tenth
// of the song's rises. On the three tracks 97 to 100% of the notes are, against 5 to 44% of the
// moments halfway between them.
struct OnsetMeter {
    // Takes the energy of each hop in decibels, then its rise over the mean of the hops just
    // before it, then the threshold from the sorted rises. The signal must fill at least one hop,
    // that is 129 samples.
    explicit OnsetMeter(const MonoSignal& signal) : rate(signal.sampleRate) {
        std::vector<double> energy;
        for (std::size_t at = 1; at + kHop <= signal.samples.size(); at += kHop) {
            // The small start value keeps the logarithm finite in digital silence, where a hop
            // comes out at about -121 dB instead of minus infinity.
            double sum = 1e-10;
            for (std::size_t i = at; i < at + kHop; ++i) {
                const double d = signal.samples[i] - signal.samples[i - 1];
                sum += d * d;
            }
            energy.push_back(10.0 * std::log10(sum / kHop));
        }
        // At 22050 Hz this is 0.04 * 22050 / 128 = 6.89, cut to 6 hops or about 35 ms.
        const std::size_t before = static_cast<std::size_t>(0.04 * rate / kHop);
        for (std::size_t f = 0; f < energy.size(); ++f) {
            double mean = 0.0;
            std::size_t n = 0;
            // Near the start fewer hops are averaged, and the test against `before` stops the
            // unsigned index from wrapping. Hop 0 has none before it, so n stays 0 and its rise is
            // set to 0 rather than divided by zero.
            for (std::size_t g = f >= before ? f - before : 0; g < f; ++g, ++n)
                mean += energy[g];
            rise.push_back(n ? std::max(0.0, energy[f] - mean / static_cast<double>(n)) : 0.0);
        }
        // A copy is sorted because onOnset looks up `rise` by time and needs it in its first
        // order.
        std::vector<double> sorted = rise;
        std::sort(sorted.begin(), sorted.end());
        // With 1000 hops this picks sorted[900], which leaves at most 99 rises above it.
        threshold = sorted[sorted.size() * 9 / 10];
    }
    bool onOnset(double t) const {
        // At 22050 Hz the span is 5 hops, and a moment at 2.5 s falls in hop 430, so hops 425 to
        // 435 are searched. Signed numbers let the lower end go below zero near the start, where
        // the loop clamps it.
        const auto span = static_cast<long>(0.03 * rate / kHop);
        const long centre = static_cast<long>(t * rate / kHop);
        double best = 0.0;
        for (long f = std::max(0L, centre - span); f <= centre + span && f < static_cast<long>(rise.size());
             ++f)
            best = std::max(best, rise[static_cast<std::size_t>(f)]);
        return best > threshold;
    }
    double share(const std::vector<double>& times) const {
        if (times.empty())
            return 0.0;
        const auto on = std::count_if(times.begin(), times.end(), [&](double t) { return onOnset(t); });
        return static_cast<double>(on) / static_cast<double>(times.size());
    }
    static constexpr std::size_t kHop = 128;
    int rate;
    std::vector<double> rise;
    double threshold = 0.0;
};

TEST(SongImportTest, NotesOfRealMusicSitOnAudibleOnsets) {
    SKIP_WITHOUT_ANALYSIS();
    for (const char* track : kTracks) {
        SCOPED_TRACE(track);
        TempDir data;
        ImportResult imported = ImportSong(kMusic / track, Difficulty::Normal, data.path());
        ASSERT_TRUE(imported.song) << imported.refusal;
        std::string why;
        auto signal = ReadMono(kMusic / track, kMaxSongSeconds, why);
        ASSERT_TRUE(signal) << why;
        const OnsetMeter meter(*signal);
        std::vector<double> notes, between;
        const auto chart = StoredChart(data.path(), imported.song->id);
        for (std::size_t i = 0; i < chart.size(); ++i) {
            notes.push_back(chart[i].time);
            if (i + 1 < chart.size())
                between.push_back((chart[i].time + chart[i + 1].time) / 2.0);
        }
        ASSERT_GE(notes.size(), 20u);
        const double onNotes = meter.share(notes), onBetween = meter.share(between);
        std::printf("%s: %zu notes, %.0f%% on audible onsets (%.0f%% of the moments between them)\n", track,
                    notes.size(), 100.0 * onNotes, 100.0 * onBetween);
        EXPECT_GE(onNotes, 0.9);
        // Guards against a meter or a song where nearly every moment counts as an onset: notes at
        // 95% with midpoints at 70% pass the check above but fail here, by a gap of 0.25.
        EXPECT_GE(onNotes - onBetween, 0.4);
    }
}

TEST(SongImportTest, DifficultiesThinTheOnsetsAndKeepTheirSpacing) {
    SKIP_WITHOUT_ANALYSIS();
    std::string why;
    auto signal = ReadMono(kMusic / "machine_wars.ogg", kMaxSongSeconds, why);
    ASSERT_TRUE(signal) << why;
    auto song = AnalyseSong(*signal, why);
    ASSERT_TRUE(song) << why;
    EXPECT_GT(song->tempo, 60.0f);
    EXPECT_LT(song->tempo, 200.0f);
    // Starting from 0 makes the Easy chart prove it is not empty; after that each difficulty must
    // have more notes than the one before.
    std::size_t previous = 0;
    for (Difficulty difficulty : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard}) {
        SCOPED_TRACE(std::string(DifficultyName(difficulty)));
        const SongChart chart = MakeChart(*song, difficulty);
        EXPECT_GT(chart.notes.size(), previous);
        previous = chart.notes.size();
        for (std::size_t i = 0; i < chart.notes.size(); ++i) {
            const ChartNote& n = chart.notes[i];
            EXPECT_GE(n.time, kFirstNoteSeconds);
            EXPECT_LE(n.time + n.length, song->seconds - kLastNoteMargin);
            EXPECT_TRUE(n.length == 0.0 || n.length >= 1.0) << "a hold the note engine flies as a tap";
            EXPECT_GE(n.key, 1);
            EXPECT_LE(n.key, 88);
            if (i > 0) {
                // The gap runs from the end of the earlier note, hold included: a note at 10 s
                // held for 1.5 s leaves the next one no earlier than 11.5 s plus the spacing. The
                // 1e-9 absorbs rounding.
                EXPECT_GE(n.time - (chart.notes[i - 1].time + chart.notes[i - 1].length),
                          MinSpacing(difficulty) - 1e-9);
            }
        }
    }
}

// Clicks on every half second, and from 4 s on every 4 s a tone held for two seconds, A4 and E5 in
// turn: the held tones become long notes that play those pitches, on the sustained strings.
TEST(SongImportTest, HeldPitchesBecomeLongNotesOfThePitchHeard) {
    SKIP_WITHOUT_ANALYSIS();
    MonoSignal signal;
    signal.sampleRate = 22050;
    signal.samples.resize(30 * 22050);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> click(-0.6f, 0.6f);
    for (std::size_t i = 0; i < signal.samples.size(); ++i) {
        const double t = static_cast<double>(i) / signal.sampleRate;
        if (std::fmod(t, 0.5) < 0.01)
            signal.samples[i] += click(random);
        // Numbers the four-second slots: at 9 s `held` is 2, 1 s into its slot, so E5 sounds; slot
        // 0 has only clicks, and odd slots sound A4.
        const int held = static_cast<int>(t / 4.0);
        if (held >= 1 && std::fmod(t, 4.0) < 2.0) {
            const double hz = held % 2 ? 440.0 : 659.255;
            signal.samples[i] += 0.3f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * hz * t));
        }
    }
    std::string why;
    auto song = AnalyseSong(signal, why);
    ASSERT_TRUE(song) << why;
    // The beat tracker may take the pulse at half or twice the pace.
    EXPECT_TRUE(std::abs(song->tempo - 120.0f) < 6.0f || std::abs(song->tempo - 60.0f) < 3.0f) << song->tempo;
    const SongChart chart = MakeChart(*song, Difficulty::Normal);
    auto holder = Notes::NoteToKeyBoardMap::FromJson(HolderJson(chart, "held", "chart"));
    ASSERT_TRUE(holder);
    std::vector<std::string> held;
    for (std::size_t i = 0; i < chart.notes.size(); ++i)
        if (chart.notes[i].length > 0.0) {
            // Rounds the start to the nearest multiple of four seconds: 8.03 s is compared with 8
            // and passes, 8.1 s does not.
            EXPECT_NEAR(chart.notes[i].time, 4.0 * std::round(chart.notes[i].time / 4.0), 0.05);
            EXPECT_GE(chart.notes[i].length, kLongNoteSustain);
            EXPECT_EQ(holder->noteRecords[i].noteSoundType, Notes::NoteSoundType::pitch_string_slow_classic);
            held.push_back(holder->noteRecords[i].note);
        }
    // The tones from 4 s to 24 s (the last one would end in the song's final two seconds).
    EXPECT_EQ(held, (std::vector<std::string>{"a4", "e5", "a4", "e5", "a4", "e5"}));
}

TEST(SongImportTest, ReimportGivesTheSameSongAndChart) {
    SKIP_WITHOUT_ANALYSIS();
    TempDir data, elsewhere;
    const fs::path copy = elsewhere / "renamed copy.ogg";
    fs::copy_file(kMusic / "frontiers.ogg", copy);
    ImportResult first = ImportSong(kMusic / "frontiers.ogg", Difficulty::Hard, data.path());
    ASSERT_TRUE(first.song) << first.refusal;
    const fs::path folder = SongsFolder(data.path()) / first.song->id;
    const std::string chart = ReadText(folder / "chart.sm"), records = ReadText(folder / "records.json");
    ImportResult again = ImportSong(kMusic / "frontiers.ogg", Difficulty::Hard, data.path());
    ASSERT_TRUE(again.song) << again.refusal;
    EXPECT_EQ(again.song->id, first.song->id);
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not two whole
    // files.
    EXPECT_TRUE(ReadText(folder / "chart.sm") == chart) << "the chart changed";
    EXPECT_TRUE(ReadText(folder / "records.json") == records) << "the records changed";
    // Under another name it is still the same song, imported over the first.
    ImportResult renamed = ImportSong(copy, Difficulty::Hard, data.path());
    ASSERT_TRUE(renamed.song) << renamed.refusal;
    EXPECT_EQ(renamed.song->id, first.song->id);
    EXPECT_EQ(renamed.song->title, "renamed copy");
    EXPECT_EQ(SongsEntries(data.path()), std::vector<std::string>{first.song->id});
    // The stored records pair with the stored chart note for note, each with a clip the game has.
    auto holder = Notes::NoteToKeyBoardMap::FromJson(records);
    ASSERT_TRUE(holder);
    // The records were read after the first import and the chart is read after the third, so equal
    // counts also show that importing again kept the number of notes.
    EXPECT_EQ(holder->noteRecords.size(), StoredChart(data.path(), first.song->id).size());
    for (const Notes::NoteRecord& r : holder->noteRecords)
        EXPECT_FALSE(FamilyFolder(r.noteSoundType).empty());
}

// A WAV file of `seconds` of what `sample` gives at 8 kHz.
fs::path WriteWav(const fs::path& file, double seconds, const std::function<float(std::size_t)>& sample) {
    // `sample` is called once for each index in rising order, so a seeded random generator inside
    // it gives the same sequence in each run. 30 seconds make 240000 samples.
    std::vector<float> samples(static_cast<std::size_t>(seconds * 8000.0));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = sample(i);
    EXPECT_TRUE(Platform::writeAudioFile(file, samples, 1, 8000, Platform::AudioFileFormat::Wav16));
    return file;
}

TEST(SongImportTest, SongsTheGameCannotFlyAreRefusedWithTheirReason) {
    SKIP_WITHOUT_ANALYSIS();
    TempDir data, files;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::string why;
    auto music = ReadMono(kMusic / "time_to_strike.ogg", kMaxSongSeconds, why);
    ASSERT_TRUE(music) << why;
    {
        // The inner block closes the stream, so the bytes are written out before the import opens
        // the file.
        std::ofstream garbage(files / "garbage.ogg", std::ios::binary);
        for (int i = 0; i < 4096; ++i)
            garbage.put(static_cast<char>(random()));
    }
    struct Case {
        fs::path file;
        const char* reason;
    } cases[] = {
        {WriteWav(files / "silence.wav", 30.0, [](std::size_t) { return 0.0f; }), "silent"},
        {WriteWav(files / "noise.wav", 30.0, [&](std::size_t) { return noise(random); }), "no beat"},
        {WriteWav(files / "short.wav", 12.0,
                  [&](std::size_t i) {
                      // Takes the nearest earlier sample to bring the music down to 8 kHz.
                      // Multiplying before dividing keeps the ratio: at 22050 Hz index 8000 maps
                      // to 22050, whereas 22050 / 8000 cut to 2 first would give 16000.
                      return music->samples[i * static_cast<std::size_t>(music->sampleRate) / 8000];
                  }),
         "too short"},
        {WriteWav(files / "long.wav", 15.5 * 60.0,
                  [](std::size_t i) { return (i / 4000) % 2 ? 0.3f : 0.0f; }),
         "too long"},
        {files / "garbage.ogg", "cannot be decoded"},
        {files / "missing.ogg", "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        ImportResult result = ImportSong(c.file, Difficulty::Normal, data.path());
        EXPECT_FALSE(result.song);
        EXPECT_NE(result.refusal.find(c.reason), std::string::npos) << result.refusal;
        EXPECT_TRUE(SongsEntries(data.path()).empty()) << "something of a refused song was left";
    }
}

TEST(SongImportTest, SimfileKeepsItsOwnNotesWithThePitchesHeard) {
    SKIP_WITHOUT_ANALYSIS();
    TempDir folder, data;
    fs::copy_file(kMusic / "machine_wars.ogg", folder / "track.ogg");
    // 120 beats a minute: a tap on every beat of measures 2 to 9, and a two-second hold in measure 10.
    std::string sm =
        "#TITLE:Machine Wars (my chart);\r\n#MUSIC:track.ogg;\r\n#OFFSET:0.000000;\r\n"
        "#BPMS:0=120.000;\r\n#NOTES:\r\n     dance-single:\r\n     :\r\n     Easy:\r\n     1:\r\n"
        "     0,0,0,0,0:\r\n0000\r\n0000\r\n0000\r\n0000\r\n,\r\n";
    // A measure lasts 2 s at 120 beats a minute and has four rows here, so a row is 0.5 s. These
    // eight measures hold 32 taps, from 2.0 s to 17.5 s.
    for (int m = 1; m < 9; ++m)
        sm += "1000\r\n0100\r\n0010\r\n0001\r\n,\r\n";
    // The 2 opens the hold at 18 s and the 3 in the same column closes it at the start of the next
    // measure, 20 s, which gives the length of 2 s.
    sm += "2000\r\n0000\r\n0000\r\n0000\r\n,\r\n3000\r\n0000\r\n0000\r\n0000\r\n;\r\n";
    std::ofstream(folder / "chart.sm", std::ios::binary) << sm;
    ImportResult result = ImportSong(folder / "chart.sm", Difficulty::Normal, data.path());
    ASSERT_TRUE(result.song) << result.refusal;
    EXPECT_EQ(result.song->title, "Machine Wars (my chart)");
    EXPECT_EQ(result.song->source, "simfile");
    EXPECT_EQ(result.song->tempo, 120.0f);
    const auto chart = StoredChart(data.path(), result.song->id);
    // The taps from 2.5 s on (the first ones come before the aeroplane has settled) and the hold.
    ASSERT_EQ(chart.size(), 32u);
    // Only the tap at 2.0 s is dropped: 31 taps and one hold remain, and the count of notes
    // includes the hold.
    EXPECT_EQ(result.song->notes, 32);
    EXPECT_EQ(result.song->longNotes, 1);
    EXPECT_NEAR(chart.front().time, 2.5, 0.005);
    EXPECT_NEAR(chart.back().time, 18.0, 0.005);
    EXPECT_NEAR(chart.back().length, 2.0, 0.005);
    // The same audio imported on its own is the same song.
    ImportResult plain = ImportSong(folder / "track.ogg", Difficulty::Normal, data.path());
    ASSERT_TRUE(plain.song) << plain.refusal;
    EXPECT_EQ(plain.song->id, result.song->id);
}

TEST(SongImportTest, SimfileWithoutItsAudioIsRefused) {
    SKIP_WITHOUT_ANALYSIS();
    TempDir folder, data;
    // A file that is not there, an empty name, and a name that leads to the parent folder.
    const char* music[] = {"#MUSIC:gone.ogg;", "#MUSIC:;", "#MUSIC:..;"};
    for (const char* line : music) {
        SCOPED_TRACE(line);
        std::ofstream(folder / "chart.sm", std::ios::binary)
            << std::string(line) + "\r\n#OFFSET:0;\r\n#BPMS:0=120;\r\n#NOTES:\r\n:\r\n1000\r\n0000\r\n;\r\n";
        ImportResult result = ImportSong(folder / "chart.sm", Difficulty::Normal, data.path());
        EXPECT_FALSE(result.song);
        EXPECT_FALSE(result.refusal.empty());
        EXPECT_TRUE(SongsEntries(data.path()).empty());
    }
}

TEST(SongLibraryTest, StoredSongsListByTitleAndShowAMissingAudio) {
    TempDir data, audio;
    // No analysis is needed here because the songs are built by hand. Only a.ogg is created;
    // gone.ogg never is, so the second song stands for one whose audio has disappeared.
    fs::copy_file(kMusic / "frontiers.ogg", audio / "a.ogg");
    auto song = [&](std::string id, std::string title, fs::path file) {
        ImportedSong s;
        s.info.id = std::move(id);
        s.info.title = std::move(title);
        s.info.audio = std::move(file);
        s.info.seconds = 24.0;
        s.chart = "#BPMS:0=120;\r\n#OFFSET:0;\r\n";
        s.records = "{}";
        s.path = {{0.0, 0.5f, 10.0f}};
        return s;
    };
    std::string why;
    // A title is display text: slashes and dots in it make no folder.
    ASSERT_TRUE(StoreSong(data.path(), song("00000000000000bb", "../../Zebra/..", audio / "a.ogg"), why))
        << why;
    ASSERT_TRUE(StoreSong(data.path(), song("00000000000000aa", "Aria", audio / "gone.ogg"), why)) << why;
    // The id names the song's folder, so one with a path in it is refused, unlike such a title.
    EXPECT_FALSE(StoreSong(data.path(), song("../escape", "x", audio / "a.ogg"), why));
    fs::create_directory(SongsFolder(data.path()) / "00000000000000cc"); // damaged: no song.json
    const std::vector<SongInfo> listed = ListSongs(data.path());
    ASSERT_EQ(listed.size(), 2u);
    // A full stop sorts before the letter A, so this title comes first although its id is the
    // greater of the two; the order cannot be that of the ids.
    EXPECT_EQ(listed[0].title, "../../Zebra/..");
    EXPECT_FALSE(listed[0].audioMissing());
    EXPECT_EQ(listed[1].title, "Aria");
    EXPECT_TRUE(listed[1].audioMissing());
    auto loaded = LoadSong(data.path(), "00000000000000bb", why);
    ASSERT_TRUE(loaded) << why;
    ASSERT_EQ(loaded->path.size(), 1u);
    EXPECT_FLOAT_EQ(loaded->path[0].climb, 10.0f);
    EXPECT_FALSE(LoadSong(data.path(), "00000000000000cc", why));
    // Loading must not follow `../` out of the songs folder, even when the rest is the id of a
    // stored song.
    EXPECT_FALSE(LoadSong(data.path(), "../00000000000000bb", why));
}

} // namespace
} // namespace Corvane::Velomir::Music
