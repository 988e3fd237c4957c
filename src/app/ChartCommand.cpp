#include "app/ChartCommand.h"

#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

#include "notes/NoteSoundType.h"
#include "notes/NoteToKeyBoardMap.h"
#include "notes/NoteUtility.h"
#include "notes/SMParseMain.h"
#include "platform/core/Resources.h"

namespace Corvane::Velomir::App {

namespace {

using Json = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as the same float (0.1f prints as 0.1, not as
// the double nearest to it); doubles print in full by the JSON writer.
double Decimal(float value) {
    std::array<char, 32> buffer{};
    auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    double result = 0.0;
    std::from_chars(buffer.data(), written.ptr, result);
    return result;
}

// One note per line keeps long charts readable and diffable.
void WriteNotes(std::ostream& out, const Json& head, const std::vector<Json>& notes) {
    std::string text = head.dump();
    text.pop_back(); // reopen the object for "notes"
    out << text << (head.empty() ? "" : ",") << "\"notes\":[";
    for (std::size_t i = 0; i < notes.size(); ++i)
        out << (i ? ",\n" : "\n") << notes[i].dump();
    out << (notes.empty() ? "" : "\n") << "]}\n";
}

} // namespace

int RunChartCommand(const std::string& file, const std::optional<std::string>& recordsFile, std::ostream& out,
                    std::ostream& err) {
    using namespace Notes;
    std::string why;
    std::optional<std::string> text = Platform::Resources::readFile(file, SMParseMain::k_maxChartBytes, &why);
    if (!text) {
        err << "velomir chart: " << file << " " << why << "\n";
        return 1;
    }
    SMParseResult parsed = SMParseMain::ParseSMChart(*text);
    if (!parsed) {
        err << "velomir chart: " << file << ": chart rejected: " << parsed.error << "\n";
        return 1;
    }
    const SMChart& chart = *parsed.chart;

    if (!recordsFile) {
        std::vector<Json> notes;
        notes.reserve(chart.notes.size());
        for (const SongNote& note : chart.notes)
            notes.push_back(
                Json{{"type", note.type}, {"pos", note.pos}, {"time", note.time}, {"length", note.length}});
        WriteNotes(out, Json{{"bpm", Decimal(chart.bpm)}, {"offset", Decimal(chart.offset)}}, notes);
        return 0;
    }

    std::optional<std::string> holderText =
        Platform::Resources::readFile(*recordsFile, NoteToKeyBoardMap::k_maxHolderBytes, &why);
    if (!holderText) {
        err << "velomir chart: " << *recordsFile << " " << why << "\n";
        return 1;
    }
    std::optional<NoteToKeyBoardMap> holder = NoteToKeyBoardMap::FromJson(*holderText, &why);
    if (!holder) {
        err << "velomir chart: " << *recordsFile << ": " << why << "\n";
        return 1;
    }
    std::vector<Json> notes;
    for (const Note& note : NoteUtility::PairNotes(chart.notes, holder->noteRecords, file))
        notes.push_back(Json{{"time", Decimal(note.time)},
                             {"note", note.note},
                             {"noteSoundType", std::string(NoteSoundTypeName(note.noteSoundType))},
                             {"vol", Decimal(note.vol)},
                             {"length", Decimal(note.length)}});
    WriteNotes(out, Json::object(), notes);
    return 0;
}

} // namespace Corvane::Velomir::App
