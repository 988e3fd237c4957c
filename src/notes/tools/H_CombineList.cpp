/*
 * Joins two lists by index and writes the result as XML. Combine parses the chart, copies the
 * holder's records and fills notes only when both lists have the same size; PrintNoteTime and
 * WriteToXml then read notes, so Combine has to run first. Failures are logged and returned as
 * false.
 */
#include "notes/tools/H_CombineList.h"

#include <array>
#include <charconv>

#include "notes/SMParseMain.h"
#include "platform/core/Log.h"
#include "platform/services/XmlWriter.h"

namespace Corvane::Velomir::Notes {

namespace Log = Platform::Log;

std::string H_CombineList::DecimalText(float value) {
    std::array<char, 32> buffer{};
    // The shortest form of a float takes well under 32 characters, so the conversion's error code
    // is not checked.
    auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), written.ptr);
}

bool H_CombineList::IsSafeName(const std::string& xmlName) {
    if (xmlName.empty() || xmlName.find("..") != std::string::npos)
        return false;
    // The cast matters where char is signed: bytes of 0x80 and up would be negative there and
    // count as control characters, so UTF-8 names would be refused.
    for (char c : xmlName)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool H_CombineList::Combine() {
    // Cleared before the checks, so a failed combine leaves no notes of an earlier one for
    // WriteToXml.
    notes.clear();
    songNotes.clear();
    noteRecords.clear();
    if (!smFileTxt) {
        Log::error("H_CombineList: no chart to combine");
        return false;
    }
    NoteToKeyBoardMap* holder = noteToKeyBoardMapComponent.get();
    if (!holder) {
        Log::error("H_CombineList: no note records to combine");
        return false;
    }
    // A rejected chart has no notes (the parser has logged why); the counts then differ.
    if (std::optional<std::vector<SongNote>> parsed = SMParseMain::ParseSM(*smFileTxt))
        songNotes = std::move(*parsed);
    noteRecords = holder->noteRecords;
    if (noteRecords.size() != songNotes.size()) {
        Log::warning("数量不等");
        return false;
    }
    notes.reserve(noteRecords.size());
    for (std::size_t i = 0; i < noteRecords.size(); ++i) {
        const NoteRecord& record = noteRecords[i];
        // Record 2 takes the time of chart note 2, whatever the two contain; the time narrows from
        // double to float.
        notes.emplace_back(static_cast<float>(songNotes[i].time), record.note, record.noteSoundType,
                           record.vol, 0.0f);
    }
    Log::info("Combine!!");
    Log::info(std::to_string(noteRecords.size()) + "," + std::to_string(songNotes.size()));
    return true;
}

void H_CombineList::PrintNoteTime() const {
    for (const Note& note : notes)
        Log::info(DecimalText(note.time));
}

bool H_CombineList::WriteToXml(const std::string& xmlName) const {
    if (dataFolder.empty()) {
        Log::error("H_CombineList: no data folder to write to");
        return false;
    }
    const std::string path = dataFolder.string() + "/" + xmlName + ".xml";
    if (!IsSafeName(xmlName)) {
        Log::warning("Wrong path:" + path);
        return false;
    }
    Platform::XmlElement song{"song", {}, {}};
    song.children.reserve(notes.size());
    // With no combined notes the file still gets a song element, just without children.
    for (const Note& note : notes)
        song.child("note")
            .attribute("time", DecimalText(note.time))
            .attribute("soundType", std::to_string(static_cast<int>(note.noteSoundType)))
            .attribute("note", note.note);
    std::string why;
    switch (Platform::SaveXmlNew(song, path, &why)) {
    case Platform::XmlSaveResult::Exists:
        Log::warning("Wrong path:" + path);
        return false;
    case Platform::XmlSaveResult::Failed:
        Log::error("H_CombineList: " + why);
        return false;
    case Platform::XmlSaveResult::Saved:
        break;
    }
    Log::info("Combine complete:" + path);
    return true;
}

} // namespace Corvane::Velomir::Notes
