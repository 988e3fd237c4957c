// The melody of a well-flown level keeps time. Level 0 flown by the autoplay pilot and recorded
// with --record-audio: every hit's sound is found in the recorded mix (not taken from the list of
// started clips) and its onset, less its note's time on the song, is the same for every note to
// within a millisecond. Level 0's notes fall on whole frames of the headless loop, so a sound
// started at the moment of judging would keep time there too; level 4's do not, and its chords
// and soft attacks make onsets hard to pick out of the mix, so there the list of started clips
// (which the audio tests hold to the mix) shows the same, against up to a frame of wobble for a
// start at the moment of judging. Both distances are printed for comparison.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "integration/VelomirProcess.h"
#include "platform/audio/AudioClip.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using Platform::AudioClip;
using Testing::TempDir;

// Every clip file of the game's assets by its name (the file's stem).
std::map<std::string, std::filesystem::path> clipFiles() {
    std::map<std::string, std::filesystem::path> files;
    for (const char* root : {VELOMIR_GENERATED_ASSETS, VELOMIR_SOURCE_ASSETS}) {
        if (!std::filesystem::is_directory(root))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".wav" || ext == ".flac" || ext == ".ogg"))
                files.emplace(entry.path().stem().string(), entry.path());
        }
    }
    return files;
}

// The first channel of a clip as the mixer plays it from mixer frame `start` at `rate` (linear
// interpolation between the clip's frames), for mixer frames [from, from + count).
std::vector<double> asMixed(const AudioClip& clip, std::int64_t start, int rate, std::int64_t from,
                            std::int64_t count) {
    std::vector<double> out(static_cast<std::size_t>(count), 0.0);
    const double step = static_cast<double>(clip.sampleRate()) / rate;
    const std::int64_t last = clip.frames() - 1;
    for (std::int64_t j = 0; j < count; ++j) {
        const std::int64_t m = from + j - start;
        if (m < 0)
            continue;
        const double position = static_cast<double>(m) * step;
        const auto i0 = static_cast<std::int64_t>(position);
        if (i0 > last)
            break;
        const std::int64_t i1 = std::min(i0 + 1, last);
        const double frac = position - static_cast<double>(i0);
        out[static_cast<std::size_t>(j)] =
            clip.sample(i0, 0) + (clip.sample(i1, 0) - clip.sample(i0, 0)) * frac;
    }
    return out;
}

// Where the hit's clip starts in the recording, searched over [first, last]: the start whose
// clip, together with the song at some level, explains the recording around it best (least
// squares over a fixed stretch). Other sounds still ringing there only add noise.
std::int64_t findOnset(const AudioClip& mix, const std::vector<double>& song, std::int64_t windowFrom,
                       const AudioClip& hit, int rate, std::int64_t first, std::int64_t last) {
    const auto length = static_cast<std::int64_t>(song.size());
    std::vector<double> x(song.size());
    for (std::int64_t j = 0; j < length; ++j)
        x[static_cast<std::size_t>(j)] = windowFrom + j < mix.frames() ? mix.sample(windowFrom + j, 0) : 0.0;
    const std::vector<double> h = asMixed(hit, 0, rate, 0, length);
    double ss = 0.0, sx = 0.0;
    for (std::int64_t j = 0; j < length; ++j) {
        ss += song[j] * song[j];
        sx += song[j] * x[j];
    }
    double best = -1.0;
    std::int64_t bestAt = first;
    for (std::int64_t d = first; d <= last; ++d) {
        const std::int64_t offset = d - windowFrom;
        double hx = 0.0, hs = 0.0, hh = 0.0;
        for (std::int64_t j = std::max<std::int64_t>(offset, 0); j < length; ++j) {
            const double v = h[static_cast<std::size_t>(j - offset)];
            hx += v * x[j];
            hs += v * song[j];
            hh += v * v;
        }
        // The energy of the recording that song and clip together explain.
        const double det = ss * hh - hs * hs;
        const double explained = det > 1e-12 ? (hh * sx * sx - 2.0 * hs * sx * hx + ss * hx * hx) / det
                                             : (hh > 0.0 ? hx * hx / hh : 0.0);
        if (explained > best) {
            best = explained;
            bestAt = d;
        }
    }
    return bestAt;
}

struct Spread {
    double min = 1e300, max = -1e300;
    void add(double v) {
        min = std::min(min, v);
        max = std::max(max, v);
    }
    double width() const { return max - min; }
};

struct Flight {
    nlohmann::json result;
    nlohmann::json list;
    int rate = 0;
    std::optional<std::int64_t> songStart;
};

// Flies the level with the autoplay pilot, recording into `dir`.
Flight flyAndRecord(int level, const TempDir& dir) {
    Flight flight;
    flight.result = Testing::simulateVelomir("--level " + std::to_string(level) +
                                             " --autoplay --seed 3 --data-dir " + dir.path().string() +
                                             " --record-audio " + (dir.path() / "flight.wav").string());
    std::ifstream listFile(dir.path() / "flight.json");
    EXPECT_TRUE(listFile) << "the list of started clips is written beside the recording";
    if (!listFile)
        return flight;
    flight.list = nlohmann::json::parse(listFile);
    flight.rate = flight.list["sampleRate"].get<int>();
    const std::string songName = "song" + std::to_string(level);
    for (const auto& clip : flight.list["clips"])
        if (clip["clip"] == songName && !clip.contains("note"))
            flight.songStart = clip["sample"].get<std::int64_t>();
    return flight;
}

TEST(NoteSoundTiming, EveryHitOfLevel0SoundsAtTheSameDistanceFromItsNote) {
    const std::string songName = "song0";
    TempDir dir;
    const Flight flight = flyAndRecord(0, dir);
    ASSERT_EQ(flight.result["grade"], "SSS") << flight.result.dump();
    const nlohmann::json& list = flight.list;
    const nlohmann::json& result = flight.result;
    const int rate = flight.rate;
    const std::optional<std::int64_t> songStart = flight.songStart;
    auto mix = AudioClip::decodeFile(dir.path() / "flight.wav");
    ASSERT_TRUE(mix);
    ASSERT_EQ(mix->sampleRate(), rate);

    const auto files = clipFiles();
    ASSERT_TRUE(songStart) << "the song's start is in the list";
    ASSERT_TRUE(files.contains(songName));
    auto song = AudioClip::decodeFile(files.at(songName));
    ASSERT_TRUE(song);

    std::map<std::string, std::shared_ptr<const AudioClip>> hits;
    Spread found, judged;
    int notes = 0;
    const std::int64_t window = rate / 20;
    for (const auto& clip : list["clips"]) {
        if (!clip.contains("note"))
            continue;
        const std::string name = clip["clip"];
        SCOPED_TRACE(name + " for note " + clip["note"].dump());
        if (!hits.contains(name)) {
            ASSERT_TRUE(files.contains(name));
            hits[name] = AudioClip::decodeFile(files.at(name));
            ASSERT_TRUE(hits[name]);
        }
        // The note's time as a frame of the recording, by the song's own start.
        const double due = static_cast<double>(*songStart) + clip["noteTime"].get<double>() * rate;
        const auto judgedAt = clip["judgedSample"].get<std::int64_t>();
        const std::int64_t from = judgedAt - rate / 100;
        const std::int64_t first = judgedAt - rate / 1000, last = judgedAt + rate / 20;
        const std::vector<double> songPart = asMixed(*song, *songStart, rate, from, last - from + window);
        const std::int64_t onset = findOnset(*mix, songPart, from, *hits[name], rate, first, last);
        EXPECT_NEAR(onset, clip["sample"].get<std::int64_t>(), rate / 2000)
            << "the list says where the recording has it";
        found.add((static_cast<double>(onset) - due) * 1000.0 / rate);
        judged.add((static_cast<double>(judgedAt) - due) * 1000.0 / rate);
        ++notes;
    }
    EXPECT_GT(notes, 150) << "the pilot hits the level's notes";
    EXPECT_EQ(notes, result["maxHits"].get<int>()) << "every single note's hit sounds once";
    EXPECT_LE(found.width(), 1.0) << "hit onsets after their notes: " << found.min << " to " << found.max
                                  << " ms";
    EXPECT_GE(found.min, 0.0) << "no hit sounds before its note";
    std::printf(
        "[ timing ] level 0, %d hits: onset - note time %.3f to %.3f ms (spread %.3f ms); started at the "
        "moment of judging: %.3f to %.3f ms (spread %.3f ms)\n",
        notes, found.min, found.max, found.width(), judged.min, judged.max, judged.width());
}

TEST(NoteSoundTiming, HitsOffTheFrameGridKeepTheirDistanceToo) {
    TempDir dir;
    const Flight flight = flyAndRecord(4, dir);
    ASSERT_EQ(flight.result["grade"], "SSS") << flight.result.dump();
    ASSERT_TRUE(flight.songStart);
    Spread started, judged;
    int notes = 0;
    for (const auto& clip : flight.list["clips"]) {
        if (!clip.contains("note"))
            continue;
        const double due =
            static_cast<double>(*flight.songStart) + clip["noteTime"].get<double>() * flight.rate;
        started.add((clip["sample"].get<double>() - due) * 1000.0 / flight.rate);
        judged.add((clip["judgedSample"].get<double>() - due) * 1000.0 / flight.rate);
        ++notes;
    }
    EXPECT_EQ(notes, flight.result["maxHits"].get<int>());
    EXPECT_LE(started.width(), 1.0) << started.min << " to " << started.max << " ms";
    EXPECT_GT(judged.width(), 5.0) << "this level's notes fall between frames";
    std::printf("[ timing ] level 4, %d hits: start - note time %.3f to %.3f ms (spread %.3f ms); at the "
                "moment of judging: %.3f to %.3f ms (spread %.3f ms)\n",
                notes, started.min, started.max, started.width(), judged.min, judged.max, judged.width());
}

} // namespace
} // namespace Corvane::Velomir
