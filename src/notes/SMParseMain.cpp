#include "notes/SMParseMain.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "notes/NoteLine.h"
#include "platform/core/Log.h"

namespace Corvane::Velomir::Notes {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The regular-expression class \s: space, tab, line feed, vertical tab, form feed, carriage return.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The class [\d,\s] of the note block.
bool IsBlockChar(char c) {
    return IsDigit(c) || c == ',' || IsSpace(c);
}

// "<prefix>(.+);\r\n": the dot stops at CR and LF, so the group is the rest of the line and has to
// end in ";" right before a CR LF; the greedy group then backs off exactly that one ";". When one
// occurrence of the prefix fails, every later one on the same line fails the same way (same line
// end, shorter group), so the search resumes at the line end.
std::optional<std::string_view> FindLineValue(std::string_view text, std::string_view prefix) {
    std::size_t from = 0;
    while (true) {
        std::size_t start = text.find(prefix, from);
        if (start == npos)
            return std::nullopt;
        std::size_t value = start + prefix.size();
        std::size_t lineEnd = text.find_first_of("\r\n", value);
        if (lineEnd == npos)
            return std::nullopt;
        if (text[lineEnd] == '\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == '\n' &&
            lineEnd >= value + 2 && text[lineEnd - 1] == ';')
            return text.substr(value, lineEnd - 1 - value);
        from = lineEnd;
    }
}

// Shortened and escaped for a one-line message.
std::string Quote(std::string_view text) {
    constexpr std::size_t k_maxShown = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < k_maxShown; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            static constexpr char k_hex[] = "0123456789abcdef";
            out += "\\x";
            out += k_hex[c >> 4];
            out += k_hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > k_maxShown)
        out += "...";
    out += '"';
    return out;
}

std::string Shown(float value) {
    std::array<char, 32> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string ShownSeconds(double value) {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.6g", value);
    return buffer.data();
}

// The 1-based line of the text on which `part` (a view into it) begins.
std::size_t LineOf(std::string_view text, std::string_view part) {
    const std::size_t at = static_cast<std::size_t>(part.data() - text.data());
    return static_cast<std::size_t>(
               std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
           1;
}

struct PendingHold {
    std::size_t note;
    std::size_t measure;
    std::size_t row;
};

} // namespace

std::optional<std::string_view> SMParseMain::FindTempo(std::string_view text) {
    return FindLineValue(text, "#BPMS:0=");
}

std::optional<std::string_view> SMParseMain::FindOffset(std::string_view text) {
    return FindLineValue(text, "#OFFSET:");
}

// ":\r\n([\d,\s]+)\r\n;": the group runs greedily over the whole run of block characters after
// ":\r\n". CR and LF are block characters and ";" is not, so the only way to finish is for the run
// to end in CR LF and be followed by ";"; the group is the run minus that CR LF. A ":" cannot lie
// inside a run, so a failed candidate lets the search resume at the run's end.
std::optional<std::string_view> SMParseMain::FindNoteBlock(std::string_view text) {
    std::size_t from = 0;
    while (true) {
        std::size_t start = text.find(":\r\n", from);
        if (start == npos)
            return std::nullopt;
        std::size_t group = start + 3;
        std::size_t end = group;
        while (end < text.size() && IsBlockChar(text[end]))
            ++end;
        if (end < text.size() && text[end] == ';' && end >= group + 3 && text[end - 2] == '\r' &&
            text[end - 1] == '\n')
            return text.substr(group, end - 2 - group);
        from = end;
    }
}

std::optional<std::string> SMParseMain::SkippedNoteData(std::string_view text,
                                                        std::optional<std::string_view> block) {
    // The first section's data: after the last ":" of its header fields, up to the ";" that ends it.
    const std::size_t section = text.find("#NOTES:");
    if (section == npos)
        return std::nullopt;
    const std::size_t close = text.find(';', section);
    const std::size_t end = close == npos ? text.size() : close;
    const std::size_t start = text.rfind(':', end - 1) + 1;
    const std::string_view data = text.substr(start, end - start);
    if (block && block->data() >= data.data() && block->data() + block->size() <= data.data() + data.size())
        return std::nullopt;

    std::string why;
    const auto stray = std::find_if(data.begin(), data.end(), [](char c) { return !IsBlockChar(c); });
    if (stray != data.end()) {
        const std::string_view at = data.substr(static_cast<std::size_t>(stray - data.begin()));
        why = "line " + std::to_string(LineOf(text, at)) + " holds " + Quote(at.substr(0, 1)) +
              ", which is not a digit, a comma or white space";
    } else if (close == npos) {
        why = "it has no closing \";\"";
    } else if (!data.starts_with("\r\n") || !data.ends_with("\r\n") || data.size() < 4) {
        why = "its rows and its closing \";\" on line " + std::to_string(LineOf(text, text.substr(close))) +
              " do not stand on lines of their own";
    } else {
        return std::nullopt;
    }
    const std::string read =
        block ? "the notes are read from line " + std::to_string(LineOf(text, *block)) + " instead"
              : "the chart has no notes";
    return "the note data of the first #NOTES section (line " +
           std::to_string(LineOf(text, text.substr(section))) + ") is passed over: " + why + "; " + read;
}

std::optional<float> SMParseMain::ParseInvariantFloat(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);

    // Check the whole syntax first: the library parser would also take "inf", "nan" and a prefix.
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t integerStart = i;
    while (i < n && IsDigit(text[i]))
        ++i;
    const std::size_t integerDigits = i - integerStart;
    std::size_t fractionStart = i;
    std::size_t fractionDigits = 0;
    if (i < n && text[i] == '.') {
        fractionStart = ++i;
        while (i < n && IsDigit(text[i]))
            ++i;
        fractionDigits = i - fractionStart;
    }
    if (integerDigits + fractionDigits == 0)
        return std::nullopt;
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        const std::size_t exponentStart = i;
        while (i < n && IsDigit(text[i])) {
            if (exponent < 1'000'000'000'000'000)
                exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i == exponentStart)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;

    // The library parser takes "-" but not "+".
    std::string_view number = text.front() == '+' ? text.substr(1) : text;
    float value = 0.0f;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc() && ptr == number.data() + number.size())
        return value;
    if (ec != std::errc::result_out_of_range)
        return std::nullopt;

    // Out of range: tell overflow from underflow by the decimal magnitude of the first significant
    // digit, then round the way a correctly rounding parser does (to infinity or to zero).
    long long magnitude = 0;
    bool found = false;
    for (std::size_t k = 0; k < integerDigits && !found; ++k)
        if (text[integerStart + k] != '0') {
            magnitude = static_cast<long long>(integerDigits - k) - 1;
            found = true;
        }
    for (std::size_t k = 0; k < fractionDigits && !found; ++k)
        if (text[fractionStart + k] != '0') {
            magnitude = -static_cast<long long>(k) - 1;
            found = true;
        }
    if (!found)
        return negative ? -0.0f : 0.0f;
    const float result = magnitude + exponent >= 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    return negative ? -result : result;
}

SMParseResult SMParseMain::ParseSMChart(std::string_view text) {
    auto reject = [](std::string why) {
        SMParseResult result;
        result.error = std::move(why);
        return result;
    };

    if (text.size() > k_maxChartBytes)
        return reject("the chart is " + std::to_string(text.size()) + " bytes, more than the " +
                      std::to_string(k_maxChartBytes) + " bytes a song's chart may have");

    auto tempoText = FindTempo(text);
    if (!tempoText)
        return reject("no tempo line (\"#BPMS:0=<beats per minute>;\" followed by CR LF)");
    auto tempo = ParseInvariantFloat(*tempoText);
    if (!tempo)
        return reject("tempo is not a number: " + Quote(*tempoText));
    // A zero, negative or infinite tempo gives measures of no or infinite length, and so note times
    // that are not numbers; no song can be played from it.
    if (!std::isfinite(*tempo) || *tempo <= 0.0f)
        return reject("tempo must be a positive finite number of beats per minute, not " + Shown(*tempo));

    auto offsetText = FindOffset(text);
    if (!offsetText)
        return reject("no offset line (\"#OFFSET:<seconds>;\" followed by CR LF)");
    auto offset = ParseInvariantFloat(*offsetText);
    if (!offset)
        return reject("offset is not a number: " + Quote(*offsetText));
    if (!std::isfinite(*offset))
        return reject("offset must be a finite number of seconds, not " + Shown(*offset));

    // No note block is no error: it reads as one empty measure. A block that does not match may be
    // left out on purpose, so the chart keeps that meaning; the author is told which line to mend.
    const std::optional<std::string_view> found = FindNoteBlock(text);
    std::string warning = SkippedNoteData(text, found).value_or("");
    std::string_view block = found.value_or(std::string_view{});

    SMChart chart;
    chart.bpm = *tempo;
    chart.offset = *offset;
    // Four beats to the measure whatever the rows say.
    const double measureLength = (60.0 / static_cast<double>(*tempo)) * 4.0;
    const double offsetSeconds = static_cast<double>(*offset);

    // A row takes at least five characters (four digits and a separator).
    chart.notes.reserve(block.size() / 5);
    std::array<std::vector<PendingHold>, 4> pending;
    std::size_t measure = 0;
    std::size_t pieceStart = 0;
    while (true) {
        std::size_t pieceEnd = block.find(',', pieceStart);
        if (pieceEnd == npos)
            pieceEnd = block.size();
        const std::string_view piece = block.substr(pieceStart, pieceEnd - pieceStart);

        // Every maximal run of digits is a row; count them first, the row spacing depends on it.
        std::size_t rows = 0;
        for (std::size_t i = 0; i < piece.size();) {
            if (!IsDigit(piece[i])) {
                ++i;
                continue;
            }
            std::size_t runEnd = i;
            while (runEnd < piece.size() && IsDigit(piece[runEnd]))
                ++runEnd;
            if (runEnd - i < 4)
                return reject("measure " + std::to_string(measure) + " (counting from 0), row " +
                              std::to_string(rows) + " has " + std::to_string(runEnd - i) +
                              " digits; a row needs one per column (4)");
            ++rows;
            i = runEnd;
        }

        std::size_t row = 0;
        for (std::size_t i = 0; i < piece.size();) {
            if (!IsDigit(piece[i])) {
                ++i;
                continue;
            }
            NoteLine line;
            line.a = piece[i] - '0';
            line.b = piece[i + 1] - '0';
            line.c = piece[i + 2] - '0';
            line.d = piece[i + 3] - '0';
            line.time = static_cast<double>(measure) * measureLength +
                        static_cast<double>(row) * (measureLength / static_cast<double>(rows)) -
                        offsetSeconds;
            if (!(std::abs(line.time) <= k_maxNoteSeconds)) {
                // Say which line to mend: the offset when it alone is out of bounds, else the tempo
                // whose measures are too long.
                const bool offsetAtFault = std::abs(offsetSeconds) > k_maxNoteSeconds / 2.0;
                const std::string_view field = offsetAtFault ? *offsetText : *tempoText;
                return reject("measure " + std::to_string(measure) + " (counting from 0), row " +
                              std::to_string(row) + " would fall at " + ShownSeconds(line.time) +
                              " s, beyond a day from the song's start; check the " +
                              (offsetAtFault ? "offset" : "tempo") + " on line " +
                              std::to_string(LineOf(text, field)) + " (" + Quote(field) + ")");
            }
            while (i < piece.size() && IsDigit(piece[i]))
                ++i;

            for (int pos = 0; pos < 4; ++pos) {
                const std::int32_t digit = line.Column(pos);
                auto& open = pending[static_cast<std::size_t>(pos)];
                if (digit == 0)
                    continue;
                if (digit == 3) {
                    // A tail ends every hold still open in its column.
                    for (const PendingHold& head : open) {
                        SongNote& note = chart.notes[head.note];
                        note.length = line.time - note.time;
                    }
                    open.clear();
                    continue;
                }
                if (digit == 2) {
                    open.push_back({chart.notes.size(), measure, row});
                    chart.notes.emplace_back(2, line.time, pos, 0.0);
                } else {
                    chart.notes.emplace_back(digit == 1 ? 1 : 0, line.time, pos, 0.0);
                }
            }
            ++row;
        }

        if (pieceEnd == block.size())
            break;
        pieceStart = pieceEnd + 1;
        ++measure;
    }

    for (int pos = 0; pos < 4; ++pos)
        if (!pending[static_cast<std::size_t>(pos)].empty()) {
            const PendingHold& head = pending[static_cast<std::size_t>(pos)].front();
            return reject("hold in column " + std::to_string(pos) + " at measure " +
                          std::to_string(head.measure) + " (counting from 0), row " +
                          std::to_string(head.row) + " has no tail (3) after it in its column");
        }

    // Rows come in time order unless the block is odd, so the sort is usually a check. Stable, so
    // the notes of one row keep their column order.
    auto earlier = [](const SongNote& x, const SongNote& y) { return x.time < y.time; };
    if (!std::is_sorted(chart.notes.begin(), chart.notes.end(), earlier))
        std::stable_sort(chart.notes.begin(), chart.notes.end(), earlier);

    SMParseResult result;
    result.chart = std::move(chart);
    result.warning = std::move(warning);
    return result;
}

std::optional<std::vector<SongNote>> SMParseMain::ParseSM(std::string_view text) {
    SMParseResult result = ParseSMChart(text);
    if (!result.chart) {
        Platform::Log::error("Chart rejected: " + result.error);
        return std::nullopt;
    }
    if (!result.warning.empty())
        Platform::Log::warning("Chart: " + result.warning);
    return std::move(result.chart->notes);
}

} // namespace Corvane::Velomir::Notes
