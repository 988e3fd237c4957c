#pragma once
// Writing sound files: a streaming WAV writer (the headless device records what it mixed with it)
// and a one-call writer for whole buffers (tests, the content generator).
#include <filesystem>
#include <span>

struct sf_private_tag;

namespace Corvane::Velomir::Platform {

enum class AudioFileFormat { WavFloat, Wav16, Flac16, OggVorbis };

class AudioFileWriter {
public:
    AudioFileWriter() = default;
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;
    ~AudioFileWriter();

    // False (and a warning) when the file cannot be created.
    bool open(const std::filesystem::path& file, int channels, int sampleRate,
              AudioFileFormat format = AudioFileFormat::WavFloat);
    bool isOpen() const { return m_file != nullptr; }
    // Interleaved frames.
    void write(std::span<const float> interleaved);
    // Pushes everything written so far to the disk, so a reader sees a complete file.
    void flush();
    void close();

private:
    sf_private_tag* m_file = nullptr;
    int m_channels = 0;
};

// Writes a whole buffer of interleaved frames; false (and a warning) when it cannot.
bool writeAudioFile(const std::filesystem::path& file, std::span<const float> interleaved, int channels,
                    int sampleRate, AudioFileFormat format = AudioFileFormat::WavFloat);

} // namespace Corvane::Velomir::Platform
