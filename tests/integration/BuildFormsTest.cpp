// The game built without threads (the browser's build: the decoder, the rewarded-video stand-in and
// the terrain's build work in slices of the frames) plays exactly as the threaded one. Run in one
// build with VELOMIR_OTHER_BUILD naming the other build's velomir, both fly the same levels
// headless: the results agree (all but the run's wall time), and so do the recordings of the mix,
// sample for sample and byte for byte, and their lists of started clips. `./run test` runs it in
// the build without threads against the optimised one; without the variable there is nothing to
// hold a run against.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "integration/VelomirProcess.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using Testing::TempDir;

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples of a WAV file as written, from its data chunk on (the header's peak chunk carries the
// moment the file was written, which no two runs share).
std::string samples(const std::string& wav) {
    // After the RIFF header, chunks: a four-letter name, a little-endian length, the body (even).
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        if (wav.compare(at, 4, "data") == 0)
            return wav.substr(at);
        std::uint32_t length = 0;
        for (std::size_t i = 4; i-- > 0;)
            length = length << 8 | static_cast<unsigned char>(wav[at + 4 + i]);
        at += 8 + length + (length & 1);
    }
    return {};
}

struct Flown {
    nlohmann::json result;
    std::string recording, clips;
};

// `velomir simulate <arguments> --record-audio` with the given executable, in a fresh save folder.
Flown fly(const std::string& binary, const std::string& arguments) {
    TempDir dir;
    const auto wav = dir / "mix.wav";
    Testing::VelomirRun run =
        Testing::runShell(binary + " simulate " + arguments + " --data-dir " + dir.path().string() +
                          " --record-audio " + wav.string() + " 2>/dev/null");
    EXPECT_EQ(run.status, 0) << binary << " simulate " << arguments << "\n" << run.output;
    Flown flown;
    flown.result = nlohmann::json::parse(run.output, nullptr, false);
    if (flown.result.is_object())
        flown.result.erase("wallSeconds");
    flown.recording = samples(contents(wav));
    flown.clips = contents(dir / "mix.json");
    return flown;
}

TEST(BuildForms, LevelsFlownWithAndWithoutThreadsGiveTheSameResultsAndRecordings) {
    const char* other = std::getenv("VELOMIR_OTHER_BUILD");
    if (!other || !*other)
        GTEST_SKIP() << "VELOMIR_OTHER_BUILD names no other build's velomir to hold this one against";
    ASSERT_TRUE(std::filesystem::is_regular_file(other)) << other;
    const char* flights[] = {
        // A level's song streamed and its notes' sounds decoded whole; a failure revived by a
        // rewarded video and the result's video taken, so the video stand-in's reports come too.
        "--level 0 --autoplay --seed 3 --miss-between 10:40 --on-fail revive --take-offer",
        // A practice at a slower pace: the song stretched as it streams, from the middle.
        "--level 2 --autoplay --seed 5 --practice 75 --from 110",
    };
    for (const char* flight : flights) {
        SCOPED_TRACE(flight);
        const Flown here = fly(VELOMIR_BINARY, flight);
        const Flown there = fly(other, flight);
        ASSERT_TRUE(here.result.is_object());
        EXPECT_EQ(here.result, there.result);
        EXPECT_GT(here.recording.size(), 1000000u) << "a level's recording holds its song";
        EXPECT_TRUE(here.recording == there.recording) << "the recordings differ";
        EXPECT_TRUE(here.clips == there.clips) << "the lists of started clips differ";
    }
}

} // namespace
} // namespace Corvane::Velomir
