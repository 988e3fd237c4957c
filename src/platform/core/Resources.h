#pragma once
// Authored and generated assets by slash path, without extension ("charts/song0", "piano/piano_40").
// Roots are searched in order; the first file that exists wins.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Velomir::Platform::Resources {

void setRoots(std::vector<std::filesystem::path> roots);
const std::vector<std::filesystem::path>& roots();

// The file for a resource path, trying each extension in order (".sm", ".txt", ...) and then the
// path as written. Paths that try to leave the roots ("..", absolute) resolve to nothing.
std::optional<std::filesystem::path> resolve(std::string_view path,
                                             std::initializer_list<std::string_view> extensions);

// A text asset (.txt, .sm, .json, .bytes): its whole content, or nothing when there is none.
std::optional<std::string> loadText(std::string_view path);
// The same, refusing (with an error in the log) a file larger than `maxBytes` before reading it.
std::optional<std::string> loadText(std::string_view path, std::uintmax_t maxBytes);

// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& file);
// Reads a file of at most `maxBytes`. A larger one, or one that never ends (a pipe, a device), is
// refused after reading no more than `maxBytes` + 1 bytes; `why` then says what was wrong.
std::optional<std::string> readFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                    std::string* why = nullptr);

} // namespace Corvane::Velomir::Platform::Resources
