#pragma once
// Writing sound files: a streaming WAV writer (the headless device records what it mixed with it)
// and a one-call writer for whole buffers (tests, the content generator). Both write whole or not at
// all (platform/core/FileWrite.h): the file appears under its name only once it is complete.
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/core/FileWrite.h"

struct sf_private_tag;

namespace Corvane::Velomir::Platform {

enum class AudioFileFormat { WavFloat, Wav16, Flac16, OggVorbis };

class AudioFileWriter {
public:
    AudioFileWriter() = default;
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;
    ~AudioFileWriter();

    // False (and an error) when the file cannot be created; close() then reports the failure.
    bool open(const std::filesystem::path& file, int channels, int sampleRate,
              AudioFileFormat format = AudioFileFormat::WavFloat);
    bool isOpen() const { return m_file != nullptr; }
    // Interleaved frames. A write the disk does not take is logged once; the file is then not kept.
    void write(std::span<const float> interleaved);
    // Brings the file's header up to date, so that it reads as complete so far, and returns where
    // it can be read: its temporary name while it is written, its own once it is closed.
    std::filesystem::path flush();
    // Finishes the file and puts it in place: true when it was written whole (or none was opened),
    // false (with an error in the log) when the open, a write or the close failed, and then no file
    // is left under its name.
    bool close();

private:
    sf_private_tag* m_file = nullptr;
    int m_channels = 0;
    std::filesystem::path m_path;
    OutputFile m_out;
    bool m_failed = false;
};

// Writes a whole buffer of interleaved frames; false (and an error) when it cannot.
bool writeAudioFile(const std::filesystem::path& file, std::span<const float> interleaved, int channels,
                    int sampleRate, AudioFileFormat format = AudioFileFormat::WavFloat);

// The title a sound file's tags give (Vorbis comments, ID3, RIFF INFO), trimmed; nothing when it
// has none or cannot be opened.
std::optional<std::string> readAudioTitle(const std::filesystem::path& file);

} // namespace Corvane::Velomir::Platform
