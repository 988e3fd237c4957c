/*
 * Prints a chart as one JSON object: its raw notes with tempo and offset, or, when a records file
 * is named, the notes paired with those records. Inputs are read and parsed before a writer is
 * made, so a rejected file leaves the output stream untouched and its reason goes to the error
 * stream. The writer builds the text by hand and relies on call order: construct it, then begin,
 * the fields and end for each note, then finish.
 */
#include "app/ChartCommand.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "notes/NoteSoundType.h"
#include "notes/NoteToKeyBoardMap.h"
#include "notes/NoteUtility.h"
#include "notes/SMParseMain.h"
#include "platform/core/FileRead.h"

namespace Corvane::Velomir::App {

namespace {

using Json = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as the same float (0.1f prints as 0.1, not as
// the double nearest to it); doubles print in full by the JSON writer.
double Decimal(float value) {
    // Going through text is the point: a plain cast of 0.1f would give 0.10000000149011612. The
    // buffer holds the shortest form of any float, so the conversions' error codes are not looked
    // at.
    std::array<char, 32> buffer{};
    auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    double result = 0.0;
    std::from_chars(buffer.data(), written.ptr, result);
    return result;
}

// The notes are written straight into a buffer handed to the stream in large pieces, with the
// JSON writer's own number format, one note per line (long charts stay readable and diffable). A
// long chart holds tens of thousands of notes: no JSON object is made for any of them.
class NoteWriter {
public:
    NoteWriter(std::ostream& out, const Json& head) : m_out(out) {
        // The size is tested after a whole note, so the text can pass kFlushAt by one note; the
        // extra 512 bytes usually spare a reallocation.
        m_buffer.reserve(kFlushAt + 512);
        std::string text = head.dump();
        // A head of {"bpm":120.0} loses its closing brace and goes on with a comma and "notes". An
        // empty head leaves a lone opening brace, where a comma would be invalid JSON.
        text.pop_back(); // reopen the object for "notes"
        m_buffer += text;
        m_buffer += head.empty() ? "\"notes\":[" : ",\"notes\":[";
    }

    // Starts the next note's object.
    void begin() {
        // The separator is written before a note rather than after it, so the last note has no
        // trailing comma and the caller need not know which one is last.
        m_buffer += m_first ? "\n{" : ",\n{";
        m_first = false;
        m_firstField = true;
    }
    void end() {
        m_buffer += '}';
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    void field(std::string_view name, std::int64_t value) {
        key(name);
        // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
        // cannot run out of room.
        char digits[24];
        auto written = std::to_chars(digits, digits + sizeof digits, value);
        m_buffer.append(digits, written.ptr);
    }
    void field(std::string_view name, double value) {
        key(name);
        // JSON has no infinity or NaN, and the library's converter below requires a finite value,
        // so these become null.
        if (!std::isfinite(value)) {
            m_buffer += "null";
            return;
        }
        char digits[64];
        char* last = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
        m_buffer.append(digits, last);
    }
    void field(std::string_view name, std::string_view text) {
        key(name);
        m_buffer += '"';
        for (char ch : text) {
            // Where char is signed, the bytes of a UTF-8 letter are negative and would pass the `<
            // 0x20` test below. As unsigned values they are 0x80 or more and are copied unchanged.
            auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '"':
                m_buffer += "\\\"";
                break;
            case '\\':
                m_buffer += "\\\\";
                break;
            case '\b':
                m_buffer += "\\b";
                break;
            case '\f':
                m_buffer += "\\f";
                break;
            case '\n':
                m_buffer += "\\n";
                break;
            case '\r':
                m_buffer += "\\r";
                break;
            case '\t':
                m_buffer += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    m_buffer += escaped;
                } else {
                    m_buffer += ch;
                }
            }
        }
        m_buffer += '"';
    }
    // Must be called once after the last note: it closes the array and the object, and writes what
    // is still buffered. No destructor does this, so without it the tail of the output is lost.
    // With no notes the array closes at once, as [].
    void finish() {
        m_buffer += m_first ? "]}\n" : "\n]}\n";
        flush();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    // The name is written without escaping, so it must hold no quotes, backslashes or control
    // characters.
    void key(std::string_view name) {
        if (!m_firstField)
            m_buffer += ',';
        m_firstField = false;
        m_buffer += '"';
        m_buffer += name;
        m_buffer += "\":";
    }
    void flush() {
        m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        m_buffer.clear();
    }
    std::ostream& m_out;
    std::string m_buffer;
    bool m_first = true;
    bool m_firstField = true;
};

} // namespace

int RunChartCommand(const std::string& file, const std::optional<std::string>& recordsFile, std::ostream& out,
                    std::ostream& err) {
    using namespace Notes;
    std::string why;
    std::optional<std::string> text = Platform::ReadFile(file, Platform::FileKind::Chart, &why);
    if (!text) {
        err << "velomir chart: " << file << " " << why << "\n";
        return 1;
    }
    SMParseResult parsed = SMParseMain::ParseSMChart(*text);
    if (!parsed) {
        err << "velomir chart: " << file << ": chart rejected: " << parsed.error << "\n";
        return 1;
    }
    // A warning does not change the status, and it goes to `err` so that `out` carries nothing but
    // JSON.
    if (!parsed.warning.empty())
        err << "velomir chart: " << file << ": warning: " << parsed.warning << "\n";
    // Refers into `parsed`, which therefore has to stay alive while the notes are written.
    const SMChart& chart = *parsed.chart;

    if (!recordsFile) {
        NoteWriter writer(out, Json{{"bpm", Decimal(chart.bpm)}, {"offset", Decimal(chart.offset)}});
        for (const SongNote& note : chart.notes) {
            writer.begin();
            // The braces select the integer overload; a plain int would convert equally well to
            // the integer and the double one, and the call would be ambiguous.
            writer.field("type", std::int64_t{note.type});
            writer.field("pos", std::int64_t{note.pos});
            writer.field("time", note.time);
            writer.field("length", note.length);
            writer.end();
        }
        writer.finish();
        return 0;
    }

    std::optional<std::string> holderText =
        Platform::ReadFile(*recordsFile, Platform::FileKind::NoteRecords, &why);
    if (!holderText) {
        err << "velomir chart: " << *recordsFile << " " << why << "\n";
        return 1;
    }
    std::optional<NoteToKeyBoardMap> holder = NoteToKeyBoardMap::FromJson(*holderText, &why);
    if (!holder) {
        err << "velomir chart: " << *recordsFile << ": " << why << "\n";
        return 1;
    }
    // The empty head makes "notes" the sole key here; tempo and offset appear in the form without
    // records.
    NoteWriter writer(out, Json::object());
    for (const Note& note : NoteUtility::PairNotes(chart.notes, holder->noteRecords, file)) {
        writer.begin();
        writer.field("time", Decimal(note.time));
        writer.field("note", std::string_view(note.note));
        writer.field("noteSoundType", NoteSoundTypeName(note.noteSoundType));
        writer.field("vol", Decimal(note.vol));
        writer.field("length", Decimal(note.length));
        writer.end();
    }
    writer.finish();
    return 0;
}

} // namespace Corvane::Velomir::App
