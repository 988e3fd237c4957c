/*
 * Writes sound files to disk, loads them back and checks the name, layout, length and samples they
 * give, or that a bad file is refused with a warning. AudioClips finds a clip by a path without
 * its extension and caches it, while AudioClip opens or decodes a file given by its full path. A
 * file can open with its layout and still fail later, when its samples are decoded. The fixture's
 * tests share the folder root and the captured log, which loops clear before a case whose warning
 * they check.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "AudioTestSupport.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/ClipDecoder.h"
#include "platform/core/Resources.h"
#include "platform/subsystems/StandardSubsystems.h"

namespace Corvane::Velomir::Platform {
namespace {

using namespace AudioTesting;
using namespace std::string_literals;

class AudioClipTest : public ClipFilesTest {
protected:
    // Creates the parent folder first, because ofstream makes no folders and would write nothing
    // without one. Binary mode keeps bytes such as "\r\n" as given on every platform, and the
    // temporary stream closes at the end of the statement, so the file is complete before a test
    // loads it.
    void writeBytes(const std::string& file, const std::string& bytes) {
        std::filesystem::create_directories((root / file).parent_path());
        std::ofstream(root / file, std::ios::binary) << bytes;
    }
};

// One file format with the error it may show. Clips keep 16 bits, so even a float file is off by
// up to half a step, 1/65536 or about 1.5e-5, just under its 2e-5. Vorbis is lossy and needs far
// more room.
struct FormatCase {
    const char* label;
    const char* extension;
    AudioFileFormat format;
    float tolerance; // largest difference from the written samples
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormatCase; without it a failing case is printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.label;
}

// The fixture already brings in testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class AudioClipFormatTest : public AudioClipTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AudioClipFormatTest, DecodesNameLayoutAndSamples) {
    const FormatCase& c = GetParam();
    // 22050 frames at 44100 Hz last exactly 0.5 s, which is why the length below can be compared
    // without a tolerance.
    const int rate = 44100, frames = 22050;
    std::vector<float> written = sine(frames, 2, rate, 440.0, 0.5f);
    std::filesystem::create_directories(root / "piano");
    ASSERT_TRUE(
        writeAudioFile(root / (std::string("piano/piano_40") + c.extension), written, 2, rate, c.format));

    auto clip = AudioClips::load("piano/piano_40");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "piano_40");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), rate);
    ASSERT_EQ(clip->frames(), frames);
    EXPECT_DOUBLE_EQ(clip->length(), 0.5);
    ASSERT_TRUE(clip->decodeNow());
    float worst = 0.0f;
    // The samples are interleaved: with two channels, index 5 is frame 2 (5 / 2), channel 1 (5 %
    // 2).
    for (std::size_t i = 0; i < written.size(); ++i)
        worst =
            std::max(worst, std::abs(clip->sample(static_cast<std::int64_t>(i / 2), static_cast<int>(i % 2)) -
                                     written[i]));
    EXPECT_LT(worst, c.tolerance);
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioClipFormatTest,
                         ::testing::Values(FormatCase{"WavFloat", ".wav", AudioFileFormat::WavFloat, 2e-5f},
                                           FormatCase{"Wav16", ".wav", AudioFileFormat::Wav16, 1e-4f},
                                           FormatCase{"Flac16", ".flac", AudioFileFormat::Flac16, 1e-4f},
                                           FormatCase{"OggVorbis", ".ogg", AudioFileFormat::OggVorbis,
                                                      0.05f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AudioClipTest, ResolvesWavBeforeFlacBeforeOgg) {
    // The three files differ in their rate, so the rate tells which one was loaded.
    auto write = [&](const char* ext, int rate, AudioFileFormat format) {
        ASSERT_TRUE(writeAudioFile(root / (std::string("knock") + ext), sine(rate / 10, 1, rate, 300.0, 0.5f),
                                   1, rate, format));
    };
    write(".ogg", 44100, AudioFileFormat::OggVorbis);
    write(".flac", 32000, AudioFileFormat::Flac16);
    EXPECT_EQ(AudioClips::load("knock")->sampleRate(), 32000);
    // The cache would answer the next load of "knock" with the FLAC clip already loaded, so it is
    // emptied before the WAV file is looked for.
    AudioClips::clear();
    write(".wav", 22050, AudioFileFormat::Wav16);
    EXPECT_EQ(AudioClips::load("knock")->sampleRate(), 22050);
}

// An Ogg Vorbis clip's layout and length come from its pages' headers, without libsndfile's
// decoder: they must be what a decode of the whole file gives, whatever the channels, rate and
// length (a last page nearly empty or full, a stream of a single page). A file cut short, or with
// bytes after its last page, is read by libsndfile as it always was, with the same answer.
TEST_F(AudioClipTest, AVorbisClipOpensWithTheLayoutAndLengthItDecodesTo) {
    // The steps after the loop depend on this table: "longer" is read back to be cut and extended,
    // and cases[3] and cases[4] are picked by index as the one-page and the long stream. Keep
    // their places when adding cases.
    struct Case {
        const char* name;
        int channels, rate, frames;
    } cases[] = {
        {"mono", 1, 44100, 90481}, {"stereo", 2, 48000, 22050},  {"odd", 1, 22050, 12345},
        {"tiny", 2, 44100, 300},   {"longer", 1, 44100, 441000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = root / (std::string(c.name) + ".ogg");
        ASSERT_TRUE(writeAudioFile(path, sine(c.frames, c.channels, c.rate, 523.0, 0.5f), c.channels, c.rate,
                                   AudioFileFormat::OggVorbis));
        auto opened = AudioClip::openFile(path);
        auto decoded = AudioClip::decodeFile(path);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(opened->channels(), c.channels);
        EXPECT_EQ(opened->sampleRate(), c.rate);
        EXPECT_EQ(opened->frames(), c.frames);
        EXPECT_EQ(decoded->frames(), c.frames);
    }
    const auto bytesOf = [&](const char* name) {
        std::ifstream in(root / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string whole = bytesOf("longer.ogg");
    // What remains of a cut file depends on where its pages end, so no fixed count is expected
    // here, just the same one from opening and from decoding. The extra bytes begin with a page's
    // "OggS" mark, so finding that mark is not enough to take them for a page.
    for (const auto& [name, bytes] : {std::pair{"cut.ogg"s, whole.substr(0, whole.size() * 2 / 3)},
                                      std::pair{"trailing.ogg"s, whole + "OggS and then not a page"}}) {
        SCOPED_TRACE(name);
        writeBytes(name, bytes);
        auto opened = AudioClip::openFile(root / name);
        auto decoded = AudioClip::decodeFile(root / name);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(opened->frames(), decoded->frames());
    }
    // The decoder is not set up to open a clip: one whose codebooks are damaged opens with its
    // length (a long stream and a one-page one alike), and fails only when decoded, with a word.
    for (const Case& c : {cases[3], cases[4]}) {
        SCOPED_TRACE(c.name);
        std::string bytes = bytesOf((std::string(c.name) + ".ogg").c_str());
        // A Vorbis setup header starts with the byte 5 and the word "vorbis", seven bytes in all,
        // so setup + 7 is the first byte of its content, where the codebooks begin. Inverting it
        // spoils the decoder's setup but leaves alone the stream's layout and its last page, from
        // which the length comes.
        const std::size_t setup = bytes.find("\x05vorbis");
        ASSERT_NE(setup, std::string::npos);
        bytes[setup + 7] = static_cast<char>(~bytes[setup + 7]);
        writeBytes("damaged.ogg", bytes);
        log.clear();
        auto clip = AudioClip::openFile(root / "damaged.ogg");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->frames(), c.frames);
        EXPECT_FALSE(clip->decodeNow());
        EXPECT_TRUE(clip->failed());
        EXPECT_TRUE(log.contains(LogLevel::Warning, "damaged.ogg"));
    }
}

TEST_F(AudioClipTest, MissingClipGivesNothingAndLogsNothing) {
    // The file exists so that "../real", "/real" and "real/" have something to hit if such paths
    // were resolved loosely. It is empty, and an attempt to load it would leave a warning, so the
    // empty log also shows that it was not tried.
    writeBytes("real.wav", "");
    for (const char* path : {"nothing", "piano/piano_99", "", "../real", "/real", "real/"})
        EXPECT_FALSE(AudioClips::load(path)) << path;
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AudioClipTest, CorruptFileGivesNothingAndAWarning) {
    // The s suffix keeps the zero bytes; as a plain literal the text would end at the first one,
    // after five characters. "data" needs its own literal, since its "da" would be read as further
    // digits of the \x00 before it.
    std::string wavHeaderOnly = "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                                "\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00"
                                "data\x00\x00\x00\x00"s;
    std::string zeroChannels = wavHeaderOnly;
    // Byte 22 is the low byte of a WAV file's channel count, whose high byte is already zero, so 1
    // becomes 0.
    zeroChannels[22] = '\0';
    struct Case {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"empty.wav", ""},
        {"noise.wav", std::string(4096, '\x5a')},
        {"text.ogg", "this is not a sound\r\n"},
        {"riff.wav", "RIFF\xff\xff\xff\xffWAVEfmt "},
        {"silent.wav", wavHeaderOnly},
        {"nochannels.wav", zeroChannels},
        {"flac.flac", "fLaC\x00\x00\x00\x22"s + std::string(64, '\x01')},
        {"ogg.ogg", "OggS\x00\x02"s + std::string(200, '\x07')},
    };
    for (const Case& c : cases) {
        log.clear();
        writeBytes(c.file, c.bytes);
        std::string path = std::filesystem::path(c.file).stem().string();
        EXPECT_FALSE(AudioClips::load(path)) << c.file;
        EXPECT_TRUE(log.contains(LogLevel::Warning, c.file)) << c.file;
    }
}

TEST_F(AudioClipTest, TruncatedFileKeepsTheFramesItHas) {
    ASSERT_TRUE(writeAudioFile(root / "cut.wav", sine(1000, 1, 48000, 500.0, 0.5f), 1, 48000,
                               AudioFileFormat::Wav16));
    // 44 bytes of header and 600 mono frames of two bytes make 1244 bytes, while the header still
    // promises 1000 frames.
    std::filesystem::resize_file(root / "cut.wav", 44 + 2 * 600);
    auto clip = AudioClips::load("cut");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 600);
}

TEST_F(AudioClipTest, CacheSharesClipsUntilNothingHoldsThem) {
    for (const char* name : {"a", "b"})
        ASSERT_TRUE(
            writeAudioFile(root / (std::string(name) + ".wav"), sine(480, 1, 48000, 500.0, 0.5f), 1, 48000));
    auto a = AudioClips::load("a");
    EXPECT_EQ(AudioClips::load("a"), a) << "a second load shares the first";
    {
        // The engine has its own scope so that the source and its voices are gone before the final
        // count of the cache.
        Engine engine;
        addStandardSubsystems(engine, {.audio = AudioSystemOptions{}});
        auto& source = engine.createObject("S").addComponent<AudioSource>(AudioClips::load("b"));
        source.playOneShot(AudioClips::load("a"));
        // From here the test holds no handle to a; the voice playing it is what keeps it from
        // being unloaded.
        a.reset();
        EXPECT_EQ(AudioClips::unloadUnused(), 0u) << "b is on a source, a on a playing voice";
        // The clip is 480 frames at 48000 Hz, 10 ms, so the one-shot is over within these two
        // frames.
        engine.runFrames(2);
        ClipDecoder::waitIdle(); // the decoding thread holds a clip while it decodes it
        EXPECT_EQ(AudioClips::unloadUnused(), 1u) << "the one-shot ended and gave a back";
        EXPECT_EQ(AudioClips::cachedCount(), 1u);
        source.setClip(nullptr);
        EXPECT_EQ(AudioClips::unloadUnused(), 1u);
    }
    EXPECT_EQ(AudioClips::cachedCount(), 0u);
    EXPECT_TRUE(AudioClips::load("a")) << "an unloaded clip loads again";
}

// The fuzzer's seeds must decode; the inputs it once broke the loader with must decode to a sane
// clip or be refused with a warning.
TEST(AudioClipFuzzFindings, SeedsDecodeAndFindingsAreHandled) {
    LogCapture log;
    const std::filesystem::path root =
        (std::filesystem::path(VELOMIR_TEST_DATA) / "../../../fuzz").lexically_normal();
    int replayed = 0;
    for (const char* folder : {"corpus/audio", "regressions/audio"}) {
        // A folder may be absent, but the count at the end fails the test if nothing was replayed
        // at all.
        if (!std::filesystem::is_directory(root / folder))
            continue;
        const bool seeds = std::string_view(folder).starts_with("corpus");
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            SCOPED_TRACE(entry.path().string());
            log.clear();
            auto clip = AudioClip::decodeFile(entry.path());
            // A seed enters this branch even without a clip, so that the assertion fails; a
            // finding enters it just when it decoded.
            if (seeds || clip) {
                ASSERT_TRUE(clip);
                ASSERT_EQ(clip->pcm().size(), static_cast<std::size_t>(clip->frames() * clip->channels()));
            } else {
                EXPECT_TRUE(log.contains(LogLevel::Warning, entry.path().filename().string()));
            }
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

TEST(AudioClipLayout, ImpossibleLayoutsMakeNoClip) {
    EXPECT_TRUE(AudioClip::fromSamples("ok", 2, 48000, {0.1f, 0.2f}));
    EXPECT_FALSE(AudioClip::fromSamples("none", 1, 48000, {}));
    EXPECT_FALSE(AudioClip::fromSamples("ragged", 2, 48000, {0.1f, 0.2f, 0.3f}));
    EXPECT_FALSE(AudioClip::fromSamples("nochannels", 0, 48000, {0.1f}));
    EXPECT_FALSE(AudioClip::fromSamples("norate", 1, 0, {0.1f}));
    // Samples are stored in steps of 1/32768 from -32768 to 32767. So 0.5 (16384 steps) and -1 are
    // exact, while 1e20 is clipped to 32767/32768, one step short of 1.
    auto clip = AudioClip::fromSamples("wild", 1, 48000, {std::nanf(""), INFINITY, 0.5f, 1e20f, -3.0f});
    ASSERT_TRUE(clip);
    // Stored in 16 bits: full scale is one step short of 1.
    EXPECT_EQ(clip->sample(0, 0), 0.0f) << "non-finite samples become silence";
    EXPECT_EQ(clip->sample(1, 0), 0.0f);
    EXPECT_EQ(clip->sample(2, 0), 0.5f);
    EXPECT_NEAR(clip->sample(3, 0), 1.0f, 1.0f / 32768.0f) << "beyond full scale is clipped";
    EXPECT_EQ(clip->sample(4, 0), -1.0f);
}

} // namespace
} // namespace Corvane::Velomir::Platform
