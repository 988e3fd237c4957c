/*
 * Builds a two-level table, sound family then note name, that shares ownership of the clips of one
 * song. LoadNote fills it from the song's records, and the static GetAC reads it through the
 * single registered instance while notes are placed. A failed load is kept as an empty entry, so
 * later lookups get null just as they do for an unknown pair.
 */
#include "notes/H_NoteLoader.h"

#include <algorithm>
#include <string>

#include "notes/NoteToKeyBoardMap.h"
#include "notes/NoteUtility.h"
#include "platform/audio/AudioClips.h"
#include "platform/core/Log.h"

namespace Corvane::Velomir::Notes {

H_NoteLoader* H_NoteLoader::instance = nullptr;

void H_NoteLoader::awake() {
    if (!instance)
        instance = this;
}

void H_NoteLoader::onDestroy() {
    // Another loader that was not registered must not clear the pointer to the one in use.
    if (instance == this)
        instance = nullptr;
}

void H_NoteLoader::LoadNote(const NoteToKeyBoardMap& ntkbm) {
    ACRecorder = ClipTable();
    m_loads = 0;
    for (int family = 0; family <= 15; ++family) {
        auto type = static_cast<NoteSoundType>(family);
        // Indexing creates an empty family; the loop below skips records whose family is absent
        // from the table.
        if (ntkbm.noteSoundTypePath.Uses(type))
            ACRecorder[type];
    }
    for (const NoteRecord& record : ntkbm.noteRecords) {
        auto family = ACRecorder.find(record.noteSoundType);
        if (family == ACRecorder.end() || family->second.contains(record.note))
            continue;
        std::string path = NoteUtility::GetAudioPathByInfo(record, ntkbm.noteSoundTypePath);
        ++m_loads;
        // The index is worked out from the record's address, so the loop variable has to stay a
        // reference into noteRecords.
        auto clip = Platform::AudioClips::load(path);
        // A silent note is easy to miss while flying; say which record of which song is at fault.
        const std::size_t index = static_cast<std::size_t>(&record - ntkbm.noteRecords.data());
        // Knock families and those whose path is "notes" use names other than piano keys, so they
        // skip the key check and can only get the second warning.
        const bool pitched =
            !IsKnock(record.noteSoundType) && ntkbm.noteSoundTypePath.Get(record.noteSoundType) != "notes";
        if (pitched && std::find(NoteUtility::keys.begin(), NoteUtility::keys.end(), record.note) ==
                           NoteUtility::keys.end())
            Platform::Log::warning("Song \"" + ntkbm.name + "\", note record " + std::to_string(index) +
                                   ": pitch \"" + record.note +
                                   "\" is not one of the 88 keys (a0 to c8); the note is silent");
        else if (!clip)
            Platform::Log::warning("Song \"" + ntkbm.name + "\", note record " + std::to_string(index) +
                                   ": its sound \"" + path +
                                   "\" is missing or cannot be decoded; the note is silent");
        // Stored even when null: contains() then finds the name, and a sound used by many records
        // is requested and warned about once.
        family->second[record.note] = std::move(clip);
    }
}

std::shared_ptr<const Platform::AudioClip> H_NoteLoader::GetAC(NoteSoundType noteSoundType,
                                                               const std::string& note) {
    if (!instance)
        return nullptr;
    auto family = instance->ACRecorder.find(noteSoundType);
    if (family == instance->ACRecorder.end())
        return nullptr;
    auto clip = family->second.find(note);
    return clip == family->second.end() ? nullptr : clip->second;
}

void H_NoteLoader::UnLoadNote() {
    // The table's shared pointers count as use, so they are released before the unused clips are
    // unloaded.
    ACRecorder.clear();
    Platform::AudioClips::unloadUnused();
}

} // namespace Corvane::Velomir::Notes
