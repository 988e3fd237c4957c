#pragma once
// Writing a file whole or not at all. What the game writes for a player or a script (screenshots,
// plots, recordings and their clip lists) goes to a temporary name beside the file; every write, the
// flush to the disk and the close are checked, and only a file written completely is renamed over
// the one asked for. A full disk therefore leaves the old file (or none) instead of a truncated one,
// and the caller learns that it failed.
//
// The rule for the path asked for: it may name a regular file, which is replaced, or nothing yet;
// a path that exists and is not a regular file (a device such as /dev/full, a FIFO, a folder) is
// refused, since renaming over it would replace the device or the folder rather than write to it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Corvane::Velomir::Platform {

// Why `file` cannot be written under the rule above ("is a device, not a regular file"); nothing
// when it may be.
std::optional<std::string> OutputPathProblem(const std::filesystem::path& file);

// A file being written under a temporary name. Nothing of it shows under its own name until
// commit() succeeds; destroyed uncommitted, the temporary file is removed.
class OutputFile {
public:
    // False (with `why`) when the path is refused or the temporary file cannot be made.
    bool open(const std::filesystem::path& file, std::string* why = nullptr);
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    bool isOpen() const { return m_fd >= 0; }
    // The temporary file's descriptor, for writers that write through one (libsndfile).
    int descriptor() const { return m_fd; }
    // Where the file is being written until it is committed.
    const std::filesystem::path& temporaryPath() const { return m_temporary; }
    // Appends the bytes; false (remembered until commit) when they could not all be written.
    bool write(std::span<const std::byte> bytes);
    bool write(std::string_view text) { return write(std::as_bytes(std::span(text.data(), text.size()))); }
    // Marks the file as failed by a writer that used the descriptor itself.
    void fail(std::string why);
    // Flushes, closes and renames the file into place; false (with `why`) when any write, the flush,
    // the close or the rename failed, and then nothing is left under either name.
    bool commit(std::string* why = nullptr);
    // Drops the file unwritten.
    void discard();

private:
    std::filesystem::path m_file;
    std::filesystem::path m_temporary;
    int m_fd = -1;
    std::string m_failure;
};

// The whole of `bytes` as `file`, as above.
bool WriteFileWhole(const std::filesystem::path& file, std::span<const std::byte> bytes,
                    std::string* why = nullptr);
bool WriteFileWhole(const std::filesystem::path& file, std::string_view text, std::string* why = nullptr);

} // namespace Corvane::Velomir::Platform
