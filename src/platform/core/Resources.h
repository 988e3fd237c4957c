#pragma once
// Authored and generated assets by slash path, without extension ("charts/song0", "piano/piano_40").
// Roots are searched in order; the first file that exists wins.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/FileRead.h"

namespace Corvane::Velomir::Platform::Resources {

void setRoots(std::vector<std::filesystem::path> roots);
const std::vector<std::filesystem::path>& roots();

// The file for a resource path, trying each extension in order (".sm", ".txt", ...) and then the
// path as written. Paths that try to leave the roots ("..", absolute) resolve to nothing.
std::optional<std::filesystem::path> resolve(std::string_view path,
                                             std::initializer_list<std::string_view> extensions);

// A text asset (.txt, .sm, .json, .bytes): its whole content, or nothing when there is none. It is
// read as a file of `kind` (FileRead.h): one that is too large or not a regular file is refused
// with an error in the log.
std::optional<std::string> loadText(std::string_view path, FileKind kind = FileKind::Text);

} // namespace Corvane::Velomir::Platform::Resources
