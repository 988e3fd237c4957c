/*
 * Turns a query string into command-line words in one pass. Pairs are cut off the front at each
 * `&`, split at their first `=`, and only then percent-decoded, so an encoded `&` or `=` stays
 * part of its name or value. Subcommand words and options gather in two lists, joined at the end.
 */
#include "platform/host/PageOptions.h"

#include <algorithm>

namespace Corvane::Velomir::Platform::Host {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decoding as browsers write a query; a `%` not followed by two hex digits stays as it is.
std::string Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            // `%2B` gives 2 * 16 + 11 = 43, a plus sign; skipping both digits keeps that result
            // from being read again as a space.
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}
} // namespace

std::vector<std::string> OptionsFromQuery(std::string_view query,
                                          const std::vector<std::string>& subcommands) {
    if (!query.empty() && query.front() == '?')
        query.remove_prefix(1);
    std::vector<std::string> words, options;
    while (!query.empty()) {
        // With no `&` left, find gives npos, which min cuts to the query's size: the last pair
        // runs to the end, and the clamp below keeps remove_prefix within bounds.
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        if (pair.empty())
            continue;
        const std::size_t equals = pair.find('=');
        const std::string name = Decode(pair.substr(0, equals));
        if (equals == std::string_view::npos) {
            if (std::find(subcommands.begin(), subcommands.end(), name) != subcommands.end())
                words.push_back(name);
            else
                options.push_back("--" + name);
        } else {
            options.push_back("--" + name);
            options.push_back(Decode(pair.substr(equals + 1)));
        }
    }
    words.insert(words.end(), options.begin(), options.end());
    return words;
}

} // namespace Corvane::Velomir::Platform::Host
