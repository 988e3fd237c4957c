#include "contentgen/Generator.h"

#include "charttool/Pitch.h"
#include "charttool/Score.h"
#include "contentgen/Audio.h"
#include "contentgen/Bell.h"
#include "contentgen/BowedStrings.h"
#include "contentgen/Clavichord.h"
#include "contentgen/Effects.h"
#include "contentgen/ElectricClavichord.h"
#include "contentgen/Marimba.h"
#include "contentgen/MenuMusic.h"
#include "contentgen/Percussion.h"
#include "contentgen/Piano.h"
#include "contentgen/Song.h"
#include "contentgen/SynthStrings.h"
#include "contentgen/Timpani.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace Corvane::Velomir::Tools {

namespace {

// A family with one clip per key: "<folder>/<folder>_NN". Further instruments (clavichords, strings,
// marimba, timpani, bell) slot in here with their own synth.
struct PitchedFamily {
    // Serves as the set name a caller can ask for, as the output folder and as the file name
    // prefix.
    std::string folder;
    Mono (*render)(int key);
    double peakDb;
};

// The table is built once and lives until the program ends. Jobs keep references to its elements,
// so it must stay a static that nobody modifies.
const std::vector<PitchedFamily>& pitchedFamilies() {
    static const std::vector<PitchedFamily> families{
        {"piano", &renderPianoKey, -1.0},
        {"clavichord_classic", &renderClavichordKey, -1.0},
        {"strings_slow_classic", &renderStringSlowKey, -4.0},
        {"strings_fast_classic", &renderStringFastKey, -3.0},
        {"marimba", &renderMarimbaKey, -2.0},
        {"bell", &renderBellKey, -1.0},
        {"clavichord_electric", &renderElectricClavichordKey, -1.0},
        {"strings_fast_electric", &renderSynthStringFastKey, -1.0},
        {"strings_slow_electric", &renderSynthStringSlowKey, -1.0},
        {"timpani", &renderTimpaniKey, -1.0},
    };
    return families;
}

struct Outcome {
    Level level;
    double loudness = 0;
    double seconds = 0;       // clip length
    std::uintmax_t bytes = 0; // the file's size
};

struct Job {
    std::string set;
    std::string file; // relative to the output folder
    // Runs on whichever worker claims the job, after plan has returned, so it must not refer to
    // plan's local variables.
    std::function<Outcome(const std::filesystem::path&)> run;
};

// Note samples are what the download is made of: Ogg Vorbis at this quality keeps their pitch, onset
// and length (tests/tools holds them to the PCM) at a twelfth of 16-bit WAV. The sound effects
// stay WAV: together they weigh under a megabyte, and one of them is a seamless loop.
constexpr double kNoteQuality = 0.4;

// A clip synthesised whole and written as it comes: a key of a pitched family, a knock, an effect.
struct ClipSource {
    std::string set;
    std::string path; // resource path (no extension)
    double peakDb;    // where its sample peak sits
    bool compressed;  // Ogg Vorbis, else 16-bit WAV
    std::function<Mono()> render;

    Mono normalised() const {
        Mono clip = render();
        normalizePeak(clip, peakDb);
        return clip;
    }
};

// Pads to two digits so that file names sort in key order: 7 gives "07" and 88 gives "88".
std::string twoDigits(int n) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

std::vector<ClipSource> clipSources(const std::function<bool(const std::string&)>& wanted) {
    std::vector<ClipSource> sources;
    for (const auto& family : pitchedFamilies()) {
        if (!wanted(family.folder)) {
            continue;
        }
        for (int key = 1; key <= kKeyCount; ++key) {
            sources.push_back({family.folder, family.folder + "/" + family.folder + "_" + twoDigits(key),
                               family.peakDb, true, [&family, key] { return family.render(key); }});
        }
    }
    if (wanted("knocks")) {
        for (const auto& family : knockFamilies()) {
            sources.push_back(
                {"knocks", family + "/knock", -1.0, true, [family] { return renderKnock(family); }});
        }
    }
    if (wanted("sfx")) {
        for (const auto& effect : effects()) {
            sources.push_back({"sfx", "sfx/" + effect.name, effect.peakDb, false,
                               [effect] { return renderEffect(effect.name); }});
        }
    }
    return sources;
}

Outcome writeClip(const std::filesystem::path& file, const ClipSource& source) {
    Mono clip = source.normalised();
    if (!source.compressed) {
        writeWav(file, clip);
        return {measure(clip), 0, static_cast<double>(clip.size()) / kSampleRate};
    }
    // The coder's error moves a sharp peak by up to a decibel either way (a third of one for most
    // clips), which at the -1 dBFS most families sit at can reach full scale: a clip that decodes
    // above the ceiling is trimmed, with half a decibel to spare, and encoded again.
    constexpr double kCeilingDb = -0.5;
    Level decoded;
    for (int pass = 0;; ++pass) {
        writeOgg(file, clip, kNoteQuality);
        decoded = measure(readAudio(file).samples);
        if (decoded.peakDb <= kCeilingDb || pass == 3) {
            break;
        }
        const auto trim = static_cast<float>(dbToGain(kCeilingDb - 0.5 - decoded.peakDb));
        for (float& s : clip) {
            s *= trim;
        }
    }
    return {decoded, 0, static_cast<double>(clip.size()) / kSampleRate};
}

// A clip whose format changed leaves its old file in an output folder written before, and the game
// would find that one first (it tries .wav, .flac, then .ogg): only the new one may stay.
void removeOtherFormats(const std::filesystem::path& file) {
    for (const char* extension : {".wav", ".flac", ".ogg"}) {
        if (file.extension() != extension) {
            std::filesystem::path other = file;
            std::filesystem::remove(other.replace_extension(extension));
        }
    }
}

std::vector<Job> plan(const GeneratorOptions& options) {
    const auto& sets = generatorSets();
    for (const auto& name : options.only) {
        if (std::find(sets.begin(), sets.end(), name) == sets.end()) {
            throw std::runtime_error("unknown set \"" + name + "\"");
        }
    }
    const auto wanted = [&](const std::string& set) {
        return options.only.empty() ||
               std::find(options.only.begin(), options.only.end(), set) != options.only.end();
    };
    std::vector<Job> jobs;
    // Songs take longest; they start first so the short clips fill the other threads around them.
    if (wanted("songs")) {
        std::vector<std::filesystem::path> scores;
        if (std::filesystem::is_directory(options.scoresDir)) {
            for (const auto& entry : std::filesystem::directory_iterator(options.scoresDir)) {
                if (entry.path().extension() == ".json") {
                    scores.push_back(entry.path());
                }
            }
        }
        std::sort(scores.begin(), scores.end());
        for (const auto& path : scores) {
            const Score score = loadScore(path); // fail before any work starts
            jobs.push_back(
                {"songs", "songs/" + score.name + ".ogg", [score](const std::filesystem::path& file) {
                     writeOgg(file, renderSong(score), 0.5);
                     // Measure what the game will hear: the decoded stream.
                     const DecodedAudio decoded = readAudio(file);
                     Stereo song(decoded.frames());
                     for (std::size_t i = 0; i < song.frames(); ++i) {
                         song.left[i] = decoded.samples[2 * i];
                         song.right[i] = decoded.samples[2 * i + 1];
                     }
                     return Outcome{measure(song), integratedLoudness(song),
                                    static_cast<double>(song.frames()) / kSampleRate};
                 }});
        }
    }
    if (wanted("music")) {
        for (const auto& track : menuTracks()) {
            jobs.push_back({"music", "music/" + track + ".ogg", [track](const std::filesystem::path& file) {
                                writeOgg(file, renderMenuTrack(track), 0.5);
                                const DecodedAudio decoded = readAudio(file);
                                Stereo music(decoded.frames());
                                for (std::size_t i = 0; i < music.frames(); ++i) {
                                    music.left[i] = decoded.samples[2 * i];
                                    music.right[i] = decoded.samples[2 * i + 1];
                                }
                                return Outcome{measure(music), integratedLoudness(music),
                                               static_cast<double>(music.frames()) / kSampleRate};
                            }});
        }
    }
    for (auto& source : clipSources(wanted)) {
        const std::string file = source.path + (source.compressed ? ".ogg" : ".wav");
        jobs.push_back({source.set, file, [source = std::move(source)](const std::filesystem::path& path) {
                            return writeClip(path, source);
                        }});
    }
    return jobs;
}

// The pattern must contain exactly two floating-point conversions. Text beyond 63 characters is
// cut off.
std::string format(const char* pattern, double a, double b) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

std::string megabytes(std::uintmax_t bytes) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(bytes) / 1e6);
    return buffer;
}

void summarise(const std::vector<Job>& jobs, const std::vector<Outcome>& outcomes, std::ostream& log) {
    std::map<std::string, std::vector<std::size_t>> bySet;
    std::vector<std::string> order;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (!bySet.count(jobs[i].set)) {
            order.push_back(jobs[i].set);
        }
        bySet[jobs[i].set].push_back(i);
    }
    for (const auto& set : order) {
        const auto& members = bySet[set];
        if (set == "songs" || set == "music") {
            for (std::size_t i : members) {
                const Outcome& o = outcomes[i];
                char line[256];
                std::snprintf(line, sizeof line, "%s: %.2f s, %.1f LUFS, RMS %.1f dBFS, peak %.2f dBFS",
                              jobs[i].file.c_str(), o.seconds, o.loudness, o.level.rmsDb, o.level.peakDb);
                log << line << ", " << megabytes(o.bytes) << " MB\n";
            }
            continue;
        }
        double peakLow = 1e9, peakHigh = -1e9, rmsLow = 1e9, rmsHigh = -1e9, lengthLow = 1e9, lengthHigh = 0;
        std::uintmax_t bytes = 0;
        for (std::size_t i : members) {
            const Outcome& o = outcomes[i];
            peakLow = std::min(peakLow, o.level.peakDb);
            peakHigh = std::max(peakHigh, o.level.peakDb);
            rmsLow = std::min(rmsLow, o.level.rmsDb);
            rmsHigh = std::max(rmsHigh, o.level.rmsDb);
            lengthLow = std::min(lengthLow, o.seconds);
            lengthHigh = std::max(lengthHigh, o.seconds);
            bytes += o.bytes;
        }
        log << set << ": " << members.size() << " clips, peak " << format("%.1f..%.1f", peakLow, peakHigh)
            << " dBFS, RMS " << format("%.1f..%.1f", rmsLow, rmsHigh) << " dBFS, "
            << format("%.2f..%.2f", lengthLow, lengthHigh) << " s, " << megabytes(bytes) << " MB\n";
    }
}

} // namespace

// plan validates names against this list. A new pitched family appears here by itself, but any
// other new set needs both an entry here and a branch in plan.
std::vector<std::string> generatorSets() {
    std::vector<std::string> sets;
    for (const auto& family : pitchedFamilies()) {
        sets.push_back(family.folder);
    }
    sets.insert(sets.end(), {"knocks", "sfx", "songs", "music"});
    return sets;
}

Mono renderClip(std::string_view resourcePath) {
    for (const auto& source : clipSources([](const std::string&) { return true; })) {
        if (source.path == resourcePath) {
            return source.normalised();
        }
    }
    return {};
}

GeneratorReport generate(const GeneratorOptions& options, std::ostream& log) {
    const auto started = std::chrono::steady_clock::now();
    const std::vector<Job> jobs = plan(options);
    std::vector<Outcome> outcomes(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    const auto worker = [&] {
        for (std::size_t i = next++; i < jobs.size() && !failed; i = next++) {
            try {
                const std::filesystem::path file = options.outDir / jobs[i].file;
                removeOtherFormats(file);
                outcomes[i] = jobs[i].run(file);
                outcomes[i].bytes = std::filesystem::file_size(file);
            } catch (...) {
                std::lock_guard lock(errorMutex);
                if (!error) {
                    error = std::current_exception();
                }
                failed = true;
            }
        }
    };
    unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(1, jobs.size())));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    worker();
    for (auto& thread : pool) {
        thread.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    summarise(jobs, outcomes, log);
    GeneratorReport report;
    for (const auto& job : jobs) {
        report.files.push_back(job.file);
    }
    std::sort(report.files.begin(), report.files.end());
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

} // namespace Corvane::Velomir::Tools
