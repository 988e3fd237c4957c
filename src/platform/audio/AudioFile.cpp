/*
 * Streams interleaved float samples through libsndfile into an output file that keeps a temporary
 * name until the whole of it is known to be good. A writer goes through open(), then write() as
 * often as needed, then close(), and the failure flag they share decides there between putting the
 * file in place and discarding it. writeAudioFile() runs that sequence for one buffer;
 * readAudioTitle() stands apart and reads a tag from an existing file.
 */
#include "platform/audio/AudioFile.h"

#include <sndfile.h>
#include <string>

#include "platform/core/FileRead.h"
#include "platform/core/Log.h"

namespace Corvane::Velomir::Platform {

namespace {
int sndfileFormat(AudioFileFormat format) {
    switch (format) {
    case AudioFileFormat::WavFloat:
        return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    case AudioFileFormat::Wav16:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case AudioFileFormat::Flac16:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFileFormat::OggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    }
    return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}
} // namespace

AudioFileWriter::~AudioFileWriter() {
    close();
}

bool AudioFileWriter::open(const std::filesystem::path& file, int channels, int sampleRate,
                           AudioFileFormat format) {
    close();
    m_path = file;
    // Set before anything can go wrong, so both early returns below leave a failure for close() to
    // report; it is cleared once the libsndfile handle is ready.
    m_failed = true;
    std::string why;
    if (!m_out.open(file, &why)) {
        Log::error("Cannot write the audio file " + file.string() + ": it " + why);
        return false;
    }
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = sndfileFormat(format);
    // The descriptor stays the output file's: it checks the flush and the close itself.
    m_file = sf_open_fd(m_out.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!m_file) {
        Log::error("Cannot write the audio file " + file.string() + ": " + sf_strerror(nullptr));
        m_out.discard();
        return false;
    }
    // Integer formats clip instead of wrapping when a mix goes beyond full scale.
    sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    m_channels = channels;
    m_failed = false;
    return true;
}

void AudioFileWriter::write(std::span<const float> interleaved) {
    if (!m_file || m_failed || interleaved.empty())
        return;
    // Whole frames only: 7 floats in stereo make 3 frames, and the last float is left out.
    const auto frames = static_cast<sf_count_t>(interleaved.size() / m_channels);
    if (sf_writef_float(m_file, interleaved.data(), frames) != frames) {
        m_failed = true;
        Log::error("Cannot write the audio file " + m_path.string() + ": " + sf_strerror(m_file) +
                   "; it is not kept");
    }
}

std::filesystem::path AudioFileWriter::flush() {
    if (!m_file)
        return m_path;
    // The header carries the data length; without this a reader would see an empty file.
    sf_command(m_file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    sf_write_sync(m_file);
    return m_out.temporaryPath();
}

bool AudioFileWriter::close() {
    if (!m_file) {
        // Without a handle, a set flag means that open() failed. Reporting it clears it, so a
        // second close() returns true.
        const bool failed = m_failed;
        m_failed = false;
        return !failed;
    }
    // Closing writes the header's final lengths.
    if (sf_close(m_file) != 0 && !m_failed) {
        // sf_close() stands first in the condition, so the handle is released even after a failed
        // write; m_failed just keeps a second error out of the log.
        m_failed = true;
        Log::error("Cannot finish the audio file " + m_path.string() + "; it is not kept");
    }
    m_file = nullptr;
    const bool failed = m_failed;
    m_failed = false;
    if (failed) {
        m_out.discard();
        return false;
    }
    std::string why;
    if (!m_out.commit(&why)) {
        Log::error("Cannot write the audio file " + m_path.string() + ": it " + why);
        return false;
    }
    return true;
}

bool writeAudioFile(const std::filesystem::path& file, std::span<const float> interleaved, int channels,
                    int sampleRate, AudioFileFormat format) {
    AudioFileWriter writer;
    if (!writer.open(file, channels, sampleRate, format))
        return writer.close();
    writer.write(interleaved);
    return writer.close();
}

std::optional<std::string> readAudioTitle(const std::filesystem::path& file) {
    std::optional<InputFile> input = InputFile::open(file, FileKind::Audio);
    if (!input)
        return std::nullopt;
    SF_INFO info{};
    SNDFILE* sf = sf_open_fd(input->release(), SFM_READ, &info, SF_TRUE);
    if (!sf)
        return std::nullopt;
    std::optional<std::string> title;
    if (const char* tag = sf_get_string(sf, SF_STR_TITLE)) {
        // Copied because the tag's memory belongs to the handle closed below. With two blanks
        // before "Night" and one after, first is 2 and last is 6, which gives 5 characters; blanks
        // alone give no title.
        std::string text(tag);
        const auto first = text.find_first_not_of(" \t\r\n");
        const auto last = text.find_last_not_of(" \t\r\n");
        if (first != std::string::npos)
            title = text.substr(first, last - first + 1);
    }
    sf_close(sf);
    return title;
}

} // namespace Corvane::Velomir::Platform
