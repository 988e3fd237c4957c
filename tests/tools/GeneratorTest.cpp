// The content generator, run once into a temporary folder: the files the game loads exist in the
// right format, pitches are right, and the song has its score's length, level and beat.
#include "contentgen/Generator.h"
#include "charttool/Pitch.h"
#include "charttool/Score.h"
#include "contentgen/Audio.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sndfile.h>
#include <sstream>
#include <unistd.h>

namespace {

using namespace Corvane::Velomir::Tools;

const std::filesystem::path kAssets = VELOMIR_SOURCE_ASSETS;

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Magnitude of one frequency over a stretch of a clip (Goertzel on a Hann window).
double magnitudeAt(const std::vector<float>& samples, std::size_t from, std::size_t count, double hz) {
    const double w = kTwoPi * hz / kSampleRate;
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double window = 0.5 - 0.5 * std::cos(kTwoPi * i / count);
        const double s = samples[from + i] * window + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / count;
}

class Generator : public ::testing::Test {
protected:
    static void TearDownTestSuite() {
        if (!s_out.empty()) {
            std::filesystem::remove_all(s_out);
        }
    }

    // Generates the sets a test needs into one temporary folder, each set once per test process.
    static const std::filesystem::path& output(const std::vector<std::string>& sets) {
        if (s_out.empty()) {
            s_out = std::filesystem::temp_directory_path() /
                    ("velomir_contentgen_test_" + std::to_string(getpid()));
            std::filesystem::remove_all(s_out);
        }
        std::vector<std::string> missing;
        for (const auto& set : sets) {
            if (s_done.insert(set).second) {
                missing.push_back(set);
            }
        }
        if (!missing.empty()) {
            std::ostringstream log;
            const GeneratorReport report = generate({s_out, kAssets / "scores", missing, 0}, log);
            s_files.insert(report.files.begin(), report.files.end());
            s_log += log.str();
        }
        return s_out;
    }

    static inline std::filesystem::path s_out;
    static inline std::set<std::string> s_done;
    static inline std::set<std::string> s_files;
    static inline std::string s_log;
};

// Every song score in the assets.
std::vector<std::string> scoreNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kAssets / "scores")) {
        if (entry.path().extension() == ".json") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A key's clip by its resource path: "piano/piano_07".
std::string keyPath(const std::string& family, int key) {
    return family + "/" + family + "_" + (key < 10 ? "0" : "") + std::to_string(key);
}

// The pitched families the songs play, with the peak each is normalised to.
const std::vector<std::pair<std::string, double>> kPitchedFamilies{{"piano", -1.0},
                                                                   {"clavichord_classic", -1.0},
                                                                   {"strings_slow_classic", -4.0},
                                                                   {"strings_fast_classic", -3.0},
                                                                   {"marimba", -2.0}};

TEST_F(Generator, WritesEveryClipTheGameLoads) {
    std::set<std::string> expected{"music/adventures_in_magical.ogg", "music/kashmir.ogg"};
    for (const auto& name : scoreNames()) {
        expected.insert("songs/" + name + ".ogg");
    }
    std::vector<std::string> folders{"bell", "clavichord_electric", "strings_fast_electric",
                                     "strings_slow_electric", "timpani"};
    for (const auto& [family, peak] : kPitchedFamilies) {
        folders.push_back(family);
    }
    for (const auto& folder : folders) {
        for (int key = 1; key <= 88; ++key) {
            expected.insert(keyPath(folder, key) + ".ogg");
        }
    }
    for (const char* knock : {"knock_average_fast", "knock_light_fast", "knock_heavy_fast",
                              "knock_average_slow", "knock_light_slow", "knock_heavy_slow"}) {
        expected.insert(std::string(knock) + "/knock.ogg");
    }
    for (const char* effect : {"SFXPickup", "SFXHit", "SFXCrash", "book1", "book2", "book3", "book4", "book5",
                               "unlock", "miss", "didi", "didi_end", "metronome"}) {
        expected.insert("sfx/" + std::string(effect) + ".wav");
    }
    const auto& out = output(generatorSets());
    EXPECT_EQ(s_files, expected);
    for (const auto& file : expected) {
        SCOPED_TRACE(file);
        const DecodedAudio clip = readAudio(out / file);
        EXPECT_EQ(clip.sampleRate, 44100);
        EXPECT_GT(clip.frames(), 1000u);
        // The sound effects as 16-bit PCM, the notes as Vorbis; both mono. No note decodes near full
        // scale, where the coder's error would clip.
        if (file.ends_with(".wav")) {
            EXPECT_EQ(clip.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
            EXPECT_EQ(clip.channels, 1);
        } else if (!file.starts_with("songs/") && !file.starts_with("music/")) {
            EXPECT_EQ(clip.format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
            EXPECT_EQ(clip.channels, 1);
            EXPECT_LE(measure(clip.samples).peakDb, -0.5);
        }
    }
    // One summary line per set, the song's with its loudness.
    EXPECT_NE(s_log.find("piano: 88 clips"), std::string::npos) << s_log;
    EXPECT_NE(s_log.find("LUFS"), std::string::npos) << s_log;
}

TEST_F(Generator, PitchedKeysSoundAtTheirPitchAndPeakWhereTheirFamilySetsIt) {
    const std::vector<std::pair<int, double>> keys{
        {1, 27.5}, {40, 261.626}, {49, 440.0}, {64, 1046.50}, {88, 4186.01}};
    for (const auto& [family, familyPeak] : kPitchedFamilies) {
        for (const auto& [key, hz] : keys) {
            SCOPED_TRACE(family + " " + std::to_string(key));
            const DecodedAudio clip = readAudio(output({family}) / (keyPath(family, key) + ".ogg"));
            // The render is normalised; its file decodes to within the coder's error of that (below).
            EXPECT_NEAR(measure(renderClip(keyPath(family, key))).peakDb, familyPeak, 0.1);
            // The strongest frequency within a semitone of the key is its own, to a fifth of a semitone
            // (an eleventh of a percent); half the frequency is far weaker, so it is the fundamental.
            const std::size_t from = secondsToFrames(0.1);
            ASSERT_GT(clip.samples.size(), from + secondsToFrames(0.3));
            const std::size_t count = std::min(secondsToFrames(0.8), clip.samples.size() - from);
            double best = 0, bestHz = 0;
            for (double cents = -100; cents <= 100; cents += 2) {
                const double f = hz * std::pow(2.0, cents / 1200.0);
                const double m = magnitudeAt(clip.samples, from, count, f);
                if (m > best) {
                    best = m;
                    bestHz = f;
                }
            }
            EXPECT_NEAR(1200.0 * std::log2(bestHz / hz), 0.0, 5.0) << bestHz;
            EXPECT_LT(magnitudeAt(clip.samples, from, count, hz / 2), 0.1 * best);
        }
    }
}

// The strongest frequency within a semitone of `hz`, over 0.1 .. 0.9 s of a clip.
double strongestNear(const std::vector<float>& samples, double hz) {
    const std::size_t from = secondsToFrames(0.1);
    const std::size_t count = secondsToFrames(0.8);
    double best = 0, bestHz = 0;
    for (double cents = -100; cents <= 100; cents += 2) {
        const double f = hz * std::pow(2.0, cents / 1200.0);
        const double m = magnitudeAt(samples, from, count, f);
        if (m > best) {
            best = m;
            bestHz = f;
        }
    }
    return bestHz;
}

TEST_F(Generator, EveryPitchedFamilyPlaysItsKeyInTune) {
    // Each family over the keys the songs reach (timpani lower, where drums are tuned), so a
    // detuned voice, a wrong ratio or an octave slip shows.
    const std::vector<std::pair<std::string, std::vector<int>>> families{
        {"bell", {28, 40, 52, 64, 76}},
        {"clavichord_electric", {16, 28, 40, 52, 64, 76}},
        {"strings_fast_electric", {28, 40, 52, 64}},
        {"strings_slow_electric", {28, 40, 52, 64}},
        {"timpani", {18, 23, 28, 33, 40}},
    };
    std::vector<std::string> sets;
    for (const auto& [folder, keys] : families) {
        sets.push_back(folder);
    }
    const auto& out = output(sets);
    for (const auto& [folder, keys] : families) {
        for (int key : keys) {
            SCOPED_TRACE(folder + " key " + std::to_string(key));
            const double hz = keyFrequency(key);
            const DecodedAudio clip = readAudio(out / (keyPath(folder, key) + ".ogg"));
            EXPECT_NEAR(measure(renderClip(keyPath(folder, key))).peakDb, -1.0, 0.1);
            const double bestHz = strongestNear(clip.samples, hz);
            EXPECT_NEAR(1200.0 * std::log2(bestHz / hz), 0.0, 5.0) << bestHz;
            const std::size_t from = secondsToFrames(0.1), count = secondsToFrames(0.8);
            EXPECT_LT(magnitudeAt(clip.samples, from, count, hz / 2),
                      0.1 * magnitudeAt(clip.samples, from, count, bestHz))
                << "the key is the fundamental, not an overtone";
        }
    }
}

// How a clip moves: when it first reaches half its loudest (the attack; detuned voices beat, so
// the loudest moment itself says little), how long it stays within 30 dB of that, and how many
// times a second it crosses zero in its first 50 ms (a rough measure of brightness).
struct Shape {
    double attack = 0, ring = 0, crossings = 0;
};

Shape shapeOf(const std::vector<float>& samples) {
    const std::size_t window = secondsToFrames(0.005);
    std::vector<double> envelope;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        double high = 0;
        for (std::size_t i = at; i < at + window; ++i) {
            high = std::max(high, static_cast<double>(std::abs(samples[i])));
        }
        envelope.push_back(high);
    }
    const double peak = *std::max_element(envelope.begin(), envelope.end());
    Shape shape;
    const double step = static_cast<double>(window) / kSampleRate;
    std::size_t first = envelope.size(), last = 0;
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        if (envelope[i] >= 0.5 * peak) {
            first = std::min(first, i);
        }
        if (envelope[i] > peak * dbToGain(-30.0)) {
            last = i;
        }
    }
    shape.attack = static_cast<double>(first) * step;
    shape.ring = static_cast<double>(last + 1) * step;
    std::size_t crossings = 0;
    const std::size_t span = std::min(samples.size(), secondsToFrames(0.05));
    for (std::size_t i = 1; i < span; ++i) {
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    }
    shape.crossings = static_cast<double>(crossings) / (static_cast<double>(span) / kSampleRate);
    return shape;
}

TEST_F(Generator, KnocksAndArticulationsSoundAsTheirNamesSay) {
    const auto& out = output({"knocks", "strings_fast_electric", "strings_slow_electric"});
    const auto knock = [&](const std::string& family) {
        return shapeOf(readAudio(out / family / "knock.ogg").samples);
    };
    // Light is a small high block, average a larger one, heavy a soft kick; slow ones ring on.
    for (const std::string speed : {"fast", "slow"}) {
        SCOPED_TRACE(speed);
        const Shape light = knock("knock_light_" + speed);
        const Shape average = knock("knock_average_" + speed);
        const Shape heavy = knock("knock_heavy_" + speed);
        EXPECT_GT(light.crossings, 1.3 * average.crossings);
        EXPECT_GT(average.crossings, 1.3 * heavy.crossings);
        EXPECT_LT(heavy.crossings, 400.0) << "a kick's body sits low";
        for (const Shape& shape : {light, average, heavy}) {
            EXPECT_LT(shape.attack, 0.01) << "a knock speaks at once";
        }
    }
    for (const std::string weight : {"light", "average", "heavy"}) {
        SCOPED_TRACE(weight);
        EXPECT_GT(knock("knock_" + weight + "_slow").ring, 1.5 * knock("knock_" + weight + "_fast").ring);
    }
    // Fast strings bite at once, slow ones swell in and last long enough to carry a hold.
    for (int key : {28, 52}) {
        SCOPED_TRACE(key);
        const Shape fast = shapeOf(readAudio(out / (keyPath("strings_fast_electric", key) + ".ogg")).samples);
        const Shape slow = shapeOf(readAudio(out / (keyPath("strings_slow_electric", key) + ".ogg")).samples);
        EXPECT_LT(fast.attack, 0.03);
        EXPECT_GT(slow.attack, 0.08);
        EXPECT_GT(slow.ring, 2.0);
    }
}

// The first millisecond in which a clip reaches a tenth of its peak (-20 dB), in seconds.
double onsetOf(const std::vector<float>& samples) {
    double peak = 0;
    for (float s : samples) {
        peak = std::max(peak, static_cast<double>(std::abs(s)));
    }
    const std::size_t step = secondsToFrames(0.001);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) >= 0.1 * peak) {
            return static_cast<double>(i / step * step) / kSampleRate;
        }
    }
    return -1;
}

// The fundamental near a key's frequency, to a tenth of a cent: the strongest frequency within a
// semitone over 0.1 .. 0.9 s (or to the clip's end), found coarse then fine.
double fundamentalNear(const std::vector<float>& samples, double hz) {
    const std::size_t from = secondsToFrames(0.1);
    const std::size_t count = std::min(secondsToFrames(0.8), samples.size() - from);
    double bestCents = 0, best = -1;
    for (double step : {2.0, 0.1}) {
        const double centre = bestCents;
        const double span = step == 2.0 ? 100.0 : 2.0;
        for (double cents = centre - span; cents <= centre + span; cents += step) {
            const double m = magnitudeAt(samples, from, count, hz * std::pow(2.0, cents / 1200.0));
            if (m > best) {
                best = m;
                bestCents = cents;
            }
        }
    }
    return hz * std::pow(2.0, bestCents / 1200.0);
}

// Compressed, a note sounds as its synth rendered it: the file decodes to exactly the rendered
// length, with the same fundamental (to 0.2 %, 3.5 cents; the measure's grain is a tenth of one), the
// same onset (to 2 ms: the coder's pre-echo stays far below a tenth of the peak), the same peak to the
// coder's error (1.1 dB; never nearer full scale than -0.5 dBFS), and the same waveform but for that
// error (15 dB below it) and the trim of a clip that came too near full scale (a gain within 1.2 dB).
// Low, middle and high keys of struck, plucked and sustained families, and knocks.
TEST_F(Generator, CompressedNotesKeepThePitchOnsetLengthAndLevelOfTheirSynth) {
    struct Case {
        std::string family;
        std::vector<int> keys; // none: a knock, unpitched
    };
    const std::vector<Case> cases{
        {"piano", {4, 40, 76}}, {"marimba", {16, 49, 81}}, {"strings_slow_classic", {16, 40, 64}},
        {"timpani", {18, 33}},  {"knock_light_fast", {}},  {"knock_heavy_slow", {}},
    };
    const auto& out = output({"piano", "marimba", "strings_slow_classic", "timpani", "knocks"});
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, double>> clips; // resource path, key frequency (0: none)
        for (int key : c.keys) {
            clips.emplace_back(keyPath(c.family, key), keyFrequency(key));
        }
        if (c.keys.empty()) {
            clips.emplace_back(c.family + "/knock", 0.0);
        }
        for (const auto& [path, hz] : clips) {
            SCOPED_TRACE(path);
            const Mono pcm = renderClip(path);
            ASSERT_FALSE(pcm.empty());
            const DecodedAudio decoded = readAudio(out / (path + ".ogg"));
            ASSERT_EQ(decoded.channels, 1);
            ASSERT_EQ(decoded.sampleRate, kSampleRate) << "played at another rate, every pitch moves";
            EXPECT_EQ(decoded.frames(), pcm.size()) << "the clip keeps its exact length";
            EXPECT_NEAR(onsetOf(decoded.samples), onsetOf(pcm), 0.002);
            const double peakDb = measure(decoded.samples).peakDb;
            EXPECT_NEAR(peakDb, measure(pcm).peakDb, 1.1);
            EXPECT_LE(peakDb, -0.5);
            if (decoded.frames() == pcm.size()) {
                double cross = 0, energy = 0;
                for (std::size_t i = 0; i < pcm.size(); ++i) {
                    cross += static_cast<double>(pcm[i]) * decoded.samples[i];
                    energy += static_cast<double>(pcm[i]) * pcm[i];
                }
                const double gain = cross / energy;
                double error = 0;
                for (std::size_t i = 0; i < pcm.size(); ++i) {
                    const double e = decoded.samples[i] - gain * pcm[i];
                    error += e * e;
                }
                EXPECT_NEAR(gainToDb(gain), 0.0, 1.2);
                EXPECT_GT(10.0 * std::log10(gain * gain * energy / error), 15.0) << "dB of signal over error";
            }
            if (hz > 0) {
                const double rendered = fundamentalNear(pcm, hz);
                EXPECT_NEAR(fundamentalNear(decoded.samples, hz) / rendered, 1.0, 0.002) << rendered << " Hz";
            }
        }
    }
    EXPECT_TRUE(renderClip("piano/piano_89").empty());
    EXPECT_TRUE(renderClip("songs/song0").empty()) << "a song is mixed and mastered, not one render";
}

// A folder generated before keeps no clip in the format it had then: the game tries .wav before
// .ogg, and would play the old file.
TEST_F(Generator, AClipWrittenInANewFormatLeavesNoOldFileBehind) {
    const auto folder = output({}) / "older";
    std::filesystem::create_directories(folder / "knock_light_fast");
    for (const char* name : {"knock.wav", "knock.flac", "other.wav"}) {
        std::ofstream(folder / "knock_light_fast" / name) << "RIFF";
    }
    std::ostringstream log;
    generate({folder, kAssets / "scores", {"knocks"}, 1}, log);
    EXPECT_TRUE(std::filesystem::exists(folder / "knock_light_fast/knock.ogg"));
    EXPECT_FALSE(std::filesystem::exists(folder / "knock_light_fast/knock.wav"));
    EXPECT_FALSE(std::filesystem::exists(folder / "knock_light_fast/knock.flac"));
    EXPECT_TRUE(std::filesystem::exists(folder / "knock_light_fast/other.wav"))
        << "only the clip's own old files";
}

TEST_F(Generator, SongHasTheScoresLengthHeadroomAndBeat) {
    const Score score = loadScore(kAssets / "scores/song0.json");
    const DecodedAudio song = readAudio(output({"songs"}) / "songs/song0.ogg");
    ASSERT_EQ(song.channels, 2);
    EXPECT_EQ(song.format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    EXPECT_NEAR(static_cast<double>(song.frames()) / song.sampleRate, score.lengthSeconds, 0.01);

    Stereo stereo(song.frames());
    for (std::size_t i = 0; i < song.frames(); ++i) {
        stereo.left[i] = song.samples[2 * i];
        stereo.right[i] = song.samples[2 * i + 1];
    }
    EXPECT_LT(measure(stereo).peakDb, -1.0);
    EXPECT_NEAR(integratedLoudness(stereo), -16.0, 1.0);

    // The beat: onsets (rises of the short-time energy) repeat strongest at one beat's period,
    // within the range of tempos a listener might tap.
    const std::size_t hop = 256;
    std::vector<double> onset;
    double previous = 0;
    for (std::size_t at = 0; at + hop <= song.frames(); at += hop) {
        double energy = 1e-9;
        for (std::size_t i = at; i < at + hop; ++i) {
            energy += stereo.left[i] * stereo.left[i] + stereo.right[i] * stereo.right[i];
        }
        const double level = std::log(energy);
        onset.push_back(std::max(0.0, level - previous));
        previous = level;
    }
    const double framesPerSecond = static_cast<double>(kSampleRate) / hop;
    double best = 0, bestLag = 0;
    for (auto lag = static_cast<std::size_t>(0.4 * framesPerSecond); lag <= 1.0 * framesPerSecond; ++lag) {
        double sum = 0;
        for (std::size_t i = lag; i < onset.size(); ++i) {
            sum += onset[i] * onset[i - lag];
        }
        if (sum > best) {
            best = sum;
            bestLag = lag / framesPerSecond;
        }
    }
    EXPECT_NEAR(bestLag, score.secondsPerBeat(), 0.01);
}

TEST_F(Generator, EverySongHasItsScoresLengthAndLoudness) {
    for (const auto& name : scoreNames()) {
        SCOPED_TRACE(name);
        const Score score = loadScore(kAssets / "scores" / (name + ".json"));
        const DecodedAudio song = readAudio(output({"songs"}) / ("songs/" + name + ".ogg"));
        ASSERT_EQ(song.channels, 2);
        EXPECT_NEAR(static_cast<double>(song.frames()) / song.sampleRate, score.lengthSeconds, 0.01);
        Stereo stereo(song.frames());
        for (std::size_t i = 0; i < song.frames(); ++i) {
            stereo.left[i] = song.samples[2 * i];
            stereo.right[i] = song.samples[2 * i + 1];
        }
        EXPECT_LT(measure(stereo).peakDb, -1.0);
        EXPECT_NEAR(integratedLoudness(stereo), -16.0, 1.0);
    }
}

TEST_F(Generator, OutputDependsOnNothingButTheCode) {
    const auto& out = output({"knocks", "sfx"});
    const auto again = out / "again";
    std::ostringstream log;
    const GeneratorReport report = generate({again, kAssets / "scores", {"knocks", "sfx"}, 1}, log);
    EXPECT_EQ(report.files.size(), 19u);
    for (const auto& file : report.files) {
        EXPECT_TRUE(slurp(again / file) == slurp(out / file)) << file;
    }
    EXPECT_THROW(generate({again, kAssets / "scores", {"kazoo"}, 1}, log), std::runtime_error);
}

// The menu loops: whole bars at their tempo, at menu loudness under the ceiling, and the end running
// into the start without a jump (the tails of the last bar are folded onto the first).
TEST_F(Generator, MenuLoopsAreWholeBarsAndJoinWithoutAJump) {
    struct Case {
        const char* name;
        double bpm;
        int bars;
    };
    const auto& out = output({"music"});
    for (Case c : {Case{"adventures_in_magical", 112.0, 16}, Case{"kashmir", 84.0, 16}}) {
        SCOPED_TRACE(c.name);
        const DecodedAudio music = readAudio(out / "music" / (std::string(c.name) + ".ogg"));
        ASSERT_EQ(music.channels, 2);
        const double seconds = static_cast<double>(music.frames()) / music.sampleRate;
        EXPECT_NEAR(seconds, c.bars * 4 * 60.0 / c.bpm, 0.01);
        Stereo stereo(music.frames());
        double biggestStep = 0.0;
        for (std::size_t i = 0; i < music.frames(); ++i) {
            stereo.left[i] = music.samples[2 * i];
            stereo.right[i] = music.samples[2 * i + 1];
            if (i > 0)
                biggestStep =
                    std::max(biggestStep, static_cast<double>(std::abs(stereo.left[i] - stereo.left[i - 1])));
        }
        EXPECT_NEAR(integratedLoudness(stereo), -18.0, 1.0);
        EXPECT_LT(measure(stereo).peakDb, -1.0);
        // Sound right at the seam: the loop does not start or end in silence.
        EXPECT_GT(std::abs(stereo.left.front()) + std::abs(stereo.left.back()), 1e-4);
        const double seam = std::abs(stereo.left.front() - stereo.left.back());
        EXPECT_LT(seam, 0.5 * biggestStep) << "a click where the loop starts over";
    }
}

} // namespace
