#pragma once
// The one way the game and its tools read a file from outside the program: assets, charts, note
// records, journals, scores, sound files, the analytics record. Regular files only: a FIFO, a
// device or a folder is refused before anything is read from it (the path is opened without
// blocking and looked at with fstat, so a pipe nobody writes to cannot hang the reader), and every
// kind of file has a size it may not pass (a file that grows while it is read is cut off one byte
// past it), so a path to /dev/zero or a runaway file cannot fill the memory.
//
// This file depends on nothing but the system: the build tools compile it on its own.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Corvane::Velomir::Platform {

// What a file is read as, and so how large it may be.
enum class FileKind {
    Chart,       // a StepMania chart
    NoteRecords, // a song's note records (JSON)
    Journal,     // a flight's input journal
    Audio,       // a sound file: a song, a note's sample, a recording
    Text,        // any other text asset or data file: tables, settings, scores, the event record
};

// The largest file of each kind, in bytes. Generous: the longest song's chart is a few tens of
// kilobytes and its records a few hundred; a journal of an hour's flight is a few megabytes; a
// song of ten minutes decoded to 32-bit float WAV is about 230 MB.
constexpr std::uintmax_t MaxFileBytes(FileKind kind) {
    switch (kind) {
    case FileKind::Chart:
        return std::uintmax_t{4} << 20;
    case FileKind::NoteRecords:
        return std::uintmax_t{16} << 20;
    case FileKind::Journal:
        return std::uintmax_t{64} << 20;
    case FileKind::Audio:
        return std::uintmax_t{1} << 30;
    case FileKind::Text:
        return std::uintmax_t{64} << 20;
    }
    return 0;
}

// "a chart", "note records", ...: for messages.
const char* FileKindName(FileKind kind);

// A regular file open for reading, of at most its kind's size when it was opened.
class InputFile {
public:
    // The file, or nothing with `why` saying what is wrong ("is a FIFO, not a regular file; it is
    // not read", "cannot be opened: No such file or directory", "is 9 bytes, more than ...").
    static std::optional<InputFile> open(const std::filesystem::path& file, FileKind kind,
                                         std::string* why = nullptr);

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    int descriptor() const { return m_fd; }
    // The size fstat gave when the file was opened.
    std::uintmax_t size() const { return m_size; }
    // Hands the descriptor to a reader that closes it itself (libsndfile); this file then holds none.
    int release();

    // The whole content, read no further than one byte past the kind's size.
    std::optional<std::string> readAll(std::string* why = nullptr);

private:
    InputFile(int fd, std::uintmax_t size, FileKind kind) : m_fd(fd), m_size(size), m_kind(kind) {}
    int m_fd = -1;
    std::uintmax_t m_size = 0;
    FileKind m_kind = FileKind::Text;
};

// A whole file of the kind given; nothing (with `why` when given) when it is refused or cannot be
// read.
std::optional<std::string> ReadFile(const std::filesystem::path& file, FileKind kind,
                                    std::string* why = nullptr);

} // namespace Corvane::Velomir::Platform
