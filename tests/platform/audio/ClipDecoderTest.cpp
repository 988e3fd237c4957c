#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

#include "AudioTestSupport.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/ClipDecoder.h"
#include "platform/audio/ClipStream.h"
#include "support/WaitFor.h"

namespace Corvane::Velomir::Platform {
namespace {

using namespace AudioTesting;

using Storage = AudioClip::Storage;

// A stereo tone in a file of the test's folder.
std::filesystem::path writeTone(const Testing::TempDir& dir, const std::string& name, double seconds,
                                AudioFileFormat format) {
    constexpr int kRate = 44100;
    const auto path = dir / name;
    const int frames = static_cast<int>(seconds * kRate);
    EXPECT_TRUE(writeAudioFile(path, sine(frames, 2, kRate, 330.0, 0.4f), 2, kRate, format));
    return path;
}

bool hasFrames(const ClipStream& stream) {
    std::int64_t begin = 0, end = 0;
    stream.window(begin, end);
    return end > stream.first();
}

bool full(const ClipStream& stream) {
    std::int64_t begin = 0, end = 0;
    stream.window(begin, end);
    return end - begin == stream.capacity();
}

class ClipDecoderTest : public ClipFilesTest {};

// A stream let go of while the decoding thread fills it is gone with its owner's hold: the turn in
// progress ends first, nothing fills or reads it after (a sanitizer build sees any touch), and the
// streams still held go on being filled.
TEST_F(ClipDecoderTest, AStreamLetGoOfMidTurnIsNotTouchedAfter) {
    // Stretched, so that filling a window keeps the decoding thread busy for a good while.
    auto clip = AudioClip::openFile(writeTone(root, "song.wav", 12.0, AudioFileFormat::Wav16), 0.5,
                                    Storage::Streamed);
    ASSERT_TRUE(clip);
    const long held = clip.use_count();
    // A full window's turn costs nothing: with `kept` full, the thread spends its time on `dropped`.
    auto kept = std::make_unique<ClipStream>(clip, 0, false);
    ClipDecoder::stream(*kept);
    ASSERT_TRUE(waitForDecoder([&] { return full(*kept); })) << "the decoder filled nothing";
    auto dropped = std::make_unique<ClipStream>(clip, 0, false);
    ClipDecoder::stream(*dropped);
    ASSERT_TRUE(waitForDecoder([&] { return hasFrames(*dropped); }));
    ASSERT_FALSE(full(*dropped)) << "let go of while its window is still being filled";
    dropped.reset();
    EXPECT_EQ(clip.use_count(), held + 1) << "nothing but the kept stream holds the clip any more";
    kept->releaseBefore(kept->capacity() / 2);
    EXPECT_TRUE(waitForDecoder([&] { return full(*kept); })) << "the other stream is still served";
    kept.reset();
    EXPECT_EQ(clip.use_count(), held);
    EXPECT_FALSE(log.contains(LogLevel::Warning, "song.wav"));
}

// Shutting the audio down while the decoding thread is at work: when the audio system has gone, the
// thread has finished what it was doing and let go of every clip, so it reads no file, and writes no
// line, after what it served is gone. A table of what the thread is busy with at that moment.
class AudioShutdownTest : public ::testing::Test {
protected:
    LogCapture log;
    Testing::TempDir dir;

    using Clips = std::vector<std::shared_ptr<const AudioClip>>;
    using Marks = std::vector<std::unique_ptr<ClipStream>>;
    struct Busy {
        const char* what;
        Clips clips;
        // Starts the work on the clips; true once the thread is surely in the middle of it.
        std::function<bool(Engine&, const Clips&, Marks&)> begin;
    };

    static Clips opened(const std::filesystem::path& path, double speed, Storage storage, int count) {
        Clips clips;
        for (int i = 0; i < count; ++i)
            clips.push_back(AudioClip::openFile(path, speed, storage));
        return clips;
    }
    static void playAll(Engine& engine, const Clips& clips) {
        for (const auto& clip : clips) {
            auto& source = engine.createObject("Source").addComponent<AudioSource>();
            source.setClip(clip);
            source.play();
        }
    }
};

TEST_F(AudioShutdownTest, TheDecodingThreadIsDoneWithEverythingWhenTheAudioHasGone) {
    const auto ogg = writeTone(dir, "hit.ogg", 6.0, AudioFileFormat::OggVorbis);
    const auto wav = writeTone(dir, "song.wav", 12.0, AudioFileFormat::Wav16);
    const std::vector<Busy> cases = {
        // Whole decodes, one after another: once the first is done the thread is on the next.
        {"decoding clips whole", opened(ogg, 1.0, Storage::Whole, 4),
         [](Engine& engine, const Clips& clips, Marks&) {
             playAll(engine, clips);
             return waitForDecoder([&] { return clips.front()->decoded(); });
         }},
        // The windows of three streamed voices, stretched (slow to fill): the thread takes its turns
        // in the order the streams came, so once a stream made after theirs has frames, it is going
        // round all of them.
        {"filling the voices' streams", opened(wav, 0.5, Storage::Streamed, 3),
         [](Engine& engine, const Clips& clips, Marks& marks) {
             playAll(engine, clips);
             marks.push_back(std::make_unique<ClipStream>(clips.front(), 0, false));
             ClipDecoder::stream(*marks.back());
             return waitForDecoder([&] { return hasFrames(*marks.back()); });
         }},
    };

    for (const Busy& busy : cases) {
        SCOPED_TRACE(busy.what);
        for (const auto& clip : busy.clips)
            ASSERT_TRUE(clip);
        Marks marks;
        {
            Engine engine;
            AudioSystemOptions options;
            options.captureFile = dir / "mix.wav"; // heard, so its clips are decoded
            engine.addSubsystem<AudioSystem>(engine, options);
            ASSERT_TRUE(busy.begin(engine, busy.clips, marks)) << "the decoding thread never got going";
            marks.clear();
        }
        for (const auto& clip : busy.clips)
            EXPECT_EQ(clip.use_count(), 1) << "the decoding thread still holds a clip";
    }
    EXPECT_FALSE(log.contains(LogLevel::Warning, "Could not"));
}

} // namespace
} // namespace Corvane::Velomir::Platform
