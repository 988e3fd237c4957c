/*
 * Finds resource files under an ordered list of root folders and reads them whole. The list is
 * shared by the functions here: setRoots replaces it and resolve walks it, so nothing resolves
 * until it holds a root. loadText passes the path that resolve found to one of the two readers,
 * and the form with a limit also logs why a read was refused. Failure is an empty optional, while
 * an empty file gives an empty string.
 */
#include "platform/core/Resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

namespace Corvane::Velomir::Platform::Resources {

namespace {
std::vector<std::filesystem::path>& rootList() {
    static std::vector<std::filesystem::path> list;
    return list;
}

// Compares whole path components, so "a..b" passes while "a/../b" is refused, even though it would
// end up inside the root.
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

// The root order outranks the extension order: with roots A and B and extensions .txt and .sm,
// A/x.sm and even a bare A/x win over B/x.txt. Extensions are appended, not substituted, so
// "song.v2" is tried as "song.v2.txt".
std::optional<std::filesystem::path> resolve(std::string_view path,
                                             std::initializer_list<std::string_view> extensions) {
    if (!isSafeRelative(path))
        return std::nullopt;
    // With an error code the file checks do not throw; a candidate that cannot be examined counts
    // as absent and the search goes on.
    std::error_code ec;
    for (const auto& root : rootList()) {
        for (std::string_view ext : extensions) {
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

std::optional<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Read straight into the string when the size is known, so the file is held once.
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size < (std::uintmax_t{1} << 40)) {
        std::string text(static_cast<std::size_t>(size), '\0');
        in.read(text.data(), static_cast<std::streamsize>(size));
        // The file may have shrunk since its size was taken: if 100 bytes were expected and 80
        // arrived, the 20 padding zeros are cut off here.
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (in.bad())
            return std::nullopt;
        // Reading exactly the expected count does not touch the end of the file, so peek tests for
        // it. Bytes beyond the reported size are gathered below and appended.
        if (in.peek() == std::char_traits<char>::eof())
            return text;
        in.clear();
        std::ostringstream rest;
        rest << in.rdbuf();
        return text + std::move(rest).str();
    }
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(out).str();
}

std::optional<std::string> loadText(std::string_view path) {
    auto file = resolve(path, {".txt", ".sm", ".json", ".bytes"});
    if (!file)
        return std::nullopt;
    return readFile(*file);
}

std::optional<std::string> loadText(std::string_view path, std::uintmax_t maxBytes) {
    auto file = resolve(path, {".txt", ".sm", ".json", ".bytes"});
    if (!file)
        return std::nullopt;
    // Holds the second half of the log sentence, worded to follow the file's name.
    std::string why;
    auto text = readFile(*file, maxBytes, &why);
    if (!text)
        Log::error("The resource " + file->string() + " " + why);
    return text;
}

std::optional<std::string> readFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                    std::string* why) {
    auto fail = [why](std::string text) -> std::optional<std::string> {
        if (why)
            *why = std::move(text);
        return std::nullopt;
    };
    const std::string limit = std::to_string(maxBytes) + " bytes it may have; it is not read";
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A regular file says its size up front: refuse it before reading anything.
    if (!ec && size > maxBytes)
        return fail("is " + std::to_string(size) + " bytes, more than the " + limit);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return fail("cannot be read");
    // Whatever the size said, read no further than one byte past the limit: the file may grow
    // while it is read, and a pipe or a device has no size at all.
    std::string text;
    // A known size is at most maxBytes here, as larger ones have returned; an unknown one reserves
    // 64 KiB at most.
    text.reserve(static_cast<std::size_t>(ec ? std::min<std::uintmax_t>(maxBytes, 1u << 16) : size));
    char buffer[1 << 16];
    while (in) {
        // With maxBytes 10 the first read asks for 11 bytes: a file of 10 stops at its end and is
        // accepted, while an 11th byte proves it too large.
        const std::uintmax_t room = maxBytes + 1 - text.size();
        in.read(buffer, static_cast<std::streamsize>(std::min<std::uintmax_t>(sizeof buffer, room)));
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > maxBytes)
            return fail("is more than the " + limit);
    }
    // The last short read sets the end and fail flags in normal use, so only the bad flag means a
    // read error.
    if (in.bad())
        return fail("cannot be read");
    return text;
}

} // namespace Corvane::Velomir::Platform::Resources
