#include "notes/H_NoteLoader.h"

#include "notes/NoteToKeyBoardMap.h"
#include "notes/NoteUtility.h"
#include "platform/audio/AudioClips.h"

namespace Corvane::Velomir::Notes {

H_NoteLoader* H_NoteLoader::instance = nullptr;

void H_NoteLoader::awake() {
    if (!instance)
        instance = this;
}

void H_NoteLoader::onDestroy() {
    if (instance == this)
        instance = nullptr;
}

void H_NoteLoader::LoadNote(const NoteToKeyBoardMap& ntkbm) {
    ACRecorder = ClipTable();
    m_loads = 0;
    for (int family = 0; family <= 15; ++family) {
        auto type = static_cast<NoteSoundType>(family);
        if (ntkbm.noteSoundTypePath.Uses(type))
            ACRecorder[type];
    }
    for (const NoteRecord& record : ntkbm.noteRecords) {
        auto family = ACRecorder.find(record.noteSoundType);
        if (family == ACRecorder.end() || family->second.contains(record.note))
            continue;
        std::string path = NoteUtility::GetAudioPathByInfo(record, ntkbm.noteSoundTypePath);
        ++m_loads;
        family->second[record.note] = Platform::AudioClips::load(path);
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
    ACRecorder.clear();
    Platform::AudioClips::unloadUnused();
}

} // namespace Corvane::Velomir::Notes
