/*
 * Turns slash paths into files under one process-wide list of roots and reads text assets whole.
 * setRoots replaces that list, and until it has been called every lookup finds nothing. loadText
 * goes through resolve, which turns down a path that fails isSafeRelative before it looks at the
 * disk.
 */
#include "platform/core/Resources.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace Corvane::Velomir::Platform::Resources {

namespace {
std::vector<std::filesystem::path>& rootList() {
    static std::vector<std::filesystem::path> list;
    return list;
}

// Compares whole path components, so "a/../b" is refused while "a..b" passes.
bool isSafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos)
        return false;
    std::filesystem::path p{std::string(path)};
    for (const auto& part : p)
        if (part == "..")
            return false;
    return true;
}
} // namespace

void setRoots(std::vector<std::filesystem::path> roots) {
    rootList() = std::move(roots);
}

const std::vector<std::filesystem::path>& roots() {
    return rootList();
}

std::optional<std::filesystem::path> resolve(std::string_view path,
                                             std::initializer_list<std::string_view> extensions) {
    if (!isSafeRelative(path))
        return std::nullopt;
    std::error_code ec;
    // Roots form the outer loop, so "song0.json" in the first root beats "song0.txt" in the
    // second.
    for (const auto& root : rootList()) {
        for (std::string_view ext : extensions) {
            // The extension is appended, not substituted: "a.b" is tried as "a.b.txt".
            std::filesystem::path candidate = root / (std::string(path) + std::string(ext));
            if (std::filesystem::is_regular_file(candidate, ec))
                return candidate;
        }
        std::filesystem::path exact = root / std::string(path);
        if (std::filesystem::is_regular_file(exact, ec))
            return exact;
    }
    return std::nullopt;
}

std::optional<std::string> loadText(std::string_view path, FileKind kind) {
    auto file = resolve(path, {".txt", ".sm", ".json", ".bytes"});
    if (!file)
        return std::nullopt;
    std::string why;
    auto text = ReadFile(*file, kind, &why);
    // An unresolved path has already returned without a log line; only a failed read is reported.
    if (!text)
        Log::error("The resource " + file->string() + " " + why);
    return text;
}

} // namespace Corvane::Velomir::Platform::Resources
