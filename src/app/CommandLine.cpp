/*
 * Builds the CLI11 validators that hold command-line values to their rules. PlainDecimal checks
 * the spelling, Parse converts, and Refusing joins a yes-or-no test to its wording; CLI11 takes
 * the string a validator returns as the error, an empty one as acceptance. The path validators ask
 * the file system instead, so they judge what is there while the command line is parsed.
 * RefuseEmptyValues then walks the finished tree of commands and adds its check to the options
 * already there.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>

#include "platform/core/FileWrite.h"

namespace Corvane::Velomir::App {

namespace {

// Compares the characters directly: std::isdigit is undefined for a negative char, which a byte of
// UTF-8 text can be.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal as a person writes it: an optional minus, digits and, where fractions are allowed, a
// point followed by digits. The library parsers would also take "0x10", "1e3", "inf" or "nan".
bool PlainDecimal(std::string_view text, bool fraction) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    // No digit after the sign: refuses "", "-" and ".5" alike.
    if (i == digits)
        return false;
    if (fraction && i < text.size() && text[i] == '.') {
        // Steps over the point first, so "5." leaves i equal to decimals and is refused.
        const std::size_t decimals = ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        if (i == decimals)
            return false;
    }
    return i == text.size();
}

template <class T> std::optional<T> Parse(const std::string& text) {
    // For whole-number types the point is not allowed either, so "1.0" is refused rather than cut
    // to 1.
    if (!PlainDecimal(text, std::is_floating_point_v<T>))
        return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A well-spelled number can still be too large for T: "9223372036854775808" is one past the
    // int64 range and comes back with an error code.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Keeps six significant digits without trailing zeros: 0.5 shows as "0.5" and 30.0 as "30".
std::string Shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

CLI::Validator Refusing(std::function<bool(const std::string&)> accepts, std::string rule, std::string name) {
    return CLI::Validator(
        [accepts = std::move(accepts), rule = std::move(rule)](std::string& text) -> std::string {
            if (accepts(text))
                return {};
            return "must be " + rule + ", not \"" + text + "\"";
        },
        std::move(name));
}

} // namespace

std::optional<double> DecimalNumber(const std::string& text) {
    return Parse<double>(text);
}

CLI::Validator WholeNumber(std::int64_t lo, std::int64_t hi, const std::string& what) {
    // With 0, 500 and "milliseconds" this reads "a whole number of milliseconds from 0 to 500".
    const std::string rule = "a whole number" + (what.empty() ? "" : " of " + what) + " from " +
                             std::to_string(lo) + " to " + std::to_string(hi);
    return Refusing(
        [lo, hi](const std::string& text) {
            std::optional<std::int64_t> value = Parse<std::int64_t>(text);
            return value && *value >= lo && *value <= hi;
        },
        rule, std::to_string(lo) + ".." + std::to_string(hi));
}

CLI::Validator SeedNumber() {
    // Not even a minus: the number parser would wrap "-1" silently to 2^64 - 1.
    return Refusing(
        [](const std::string& text) { return !text.starts_with('-') && Parse<std::uint64_t>(text); },
        "a whole number from 0 to 18446744073709551615", "0..2^64-1");
}

CLI::Validator Seconds(double lo, std::optional<double> hi, bool aboveLo) {
    std::string rule =
        hi ? "a number of seconds from " + Shown(lo) + " to " + Shown(*hi)
           : "a finite number of seconds" + (aboveLo ? " above " + Shown(lo) : ", " + Shown(lo) + " or more");
    return Refusing(
        [lo, hi, aboveLo](const std::string& text) {
            std::optional<double> value = Parse<double>(text);
            return value && std::isfinite(*value) && (aboveLo ? *value > lo : *value >= lo) &&
                   (!hi || *value <= *hi);
        },
        rule, "SECONDS");
}

CLI::Validator OutputFilePath() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text.empty())
                return {}; // the rule for every option says so
            if (std::optional<std::string> problem = Platform::OutputPathProblem(text))
                return "\"" + text + "\" " + *problem +
                       "; a file is written there only when it names a "
                       "regular file or nothing yet";
            return {};
        },
        "FILE");
}

CLI::Validator OutputFolderPath() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            struct stat info {};
            // A failed stat counts as nothing there yet and is accepted. stat follows symbolic
            // links, so a link to a folder passes too.
            if (::stat(text.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
                return "\"" + text + "\" exists and is not a folder";
            return {};
        },
        "DIR");
}

void RefuseEmptyValues(CLI::App& app) {
    const CLI::Validator notEmpty(
        [](std::string& text) -> std::string { return text.empty() ? "must not be empty" : ""; }, "");
    for (CLI::Option* option : app.get_options())
        if (option->get_items_expected_max() > 0)
            option->check(notEmpty);
    // The filter that accepts everything matters: without one, CLI11 returns the subcommands
    // already parsed, and none are before parsing.
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
        RefuseEmptyValues(*sub);
}

} // namespace Corvane::Velomir::App
