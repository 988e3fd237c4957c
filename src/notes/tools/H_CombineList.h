#pragma once
// An author's tool: joins a song's chart with its sound list (one record per chart note, in time
// order) and exports the combined notes as an XML file in the data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "notes/Note.h"
#include "notes/NoteRecord.h"
#include "notes/NoteToKeyBoardMap.h"
#include "notes/SongNote.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Notes {

class H_CombineList : public Platform::Component {
public:
    // The chart text; nothing when the chart could not be read.
    std::optional<std::string> smFileTxt;
    // The per-song holder whose records are combined.
    Platform::Ref<NoteToKeyBoardMap> noteToKeyBoardMapComponent;
    // Where WriteToXml saves: the application's data folder.
    std::filesystem::path dataFolder;

    // The records, the parsed chart notes and the combined notes of the last combine.
    std::vector<NoteRecord> noteRecords;
    std::vector<SongNote> songNotes;
    std::vector<Note> notes;

    // Pairs the n-th chart note with the n-th record. Counts that differ log "数量不等" and leave
    // no combined notes. True when the notes were combined.
    bool Combine();
    // Logs each combined note's time.
    void PrintNoteTime() const;
    // Saves the combined notes as <data folder>/<xmlName>.xml. An empty name, a name that would
    // leave the data folder, or one of a file that exists logs "Wrong path:" and the path, and
    // nothing is written. True when the file was saved.
    bool WriteToXml(const std::string& xmlName) const;

    // A float as the shortest decimal that reads back as the same float ("1.5", "0.1").
    static std::string DecimalText(float value);
    // Whether a name stays inside the data folder once ".xml" is added: not empty, no path
    // separator, no "..", no control characters.
    static bool IsSafeName(const std::string& xmlName);
};

} // namespace Corvane::Velomir::Notes
