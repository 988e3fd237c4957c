/*
 * Writes interleaved float frames to sound files through libsndfile. open() creates the file and
 * remembers the channel count, write() turns sample counts into frames with it, flush() makes a
 * growing file readable, and close() finishes it. The writer owns the one open handle;
 * writeAudioFile() runs the whole sequence for one buffer.
 */
#include "platform/audio/AudioFile.h"

#include <sndfile.h>
#include <string>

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
    // An earlier file is finished first, so reopening does not leak its handle.
    close();
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = sndfileFormat(format);
    m_file = sf_open(file.string().c_str(), SFM_WRITE, &info);
    if (!m_file) {
        // With no handle to ask, a null argument makes libsndfile report the open that just
        // failed.
        Log::warning("Could not write audio file " + file.string() + ": " + sf_strerror(nullptr));
        return false;
    }
    // Integer formats clip instead of wrapping when a mix goes beyond full scale.
    sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    m_channels = channels;
    return true;
}

void AudioFileWriter::write(std::span<const float> interleaved) {
    // 960 samples in two channels are 480 frames; the handle test also keeps an unopened writer
    // from dividing by zero channels.
    if (m_file && !interleaved.empty())
        sf_writef_float(m_file, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / m_channels));
}

void AudioFileWriter::flush() {
    if (!m_file)
        return;
    // The header carries the data length; without this a reader would see an empty file.
    sf_command(m_file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    sf_write_sync(m_file);
}

void AudioFileWriter::close() {
    if (m_file)
        sf_close(m_file);
    // Cleared so that a second close(), such as the destructor's, does nothing.
    m_file = nullptr;
}

bool writeAudioFile(const std::filesystem::path& file, std::span<const float> interleaved, int channels,
                    int sampleRate, AudioFileFormat format) {
    AudioFileWriter writer;
    if (!writer.open(file, channels, sampleRate, format))
        return false;
    writer.write(interleaved);
    writer.close();
    return true;
}

} // namespace Corvane::Velomir::Platform
