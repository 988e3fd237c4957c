#pragma once
// Loads, once per level, every clip the song's records name, and serves them by sound family and
// note name while notes are placed. Lives with the game manager for the whole run.
#include <map>
#include <memory>
#include <string>

#include "notes/NoteSoundType.h"
#include "platform/core/Component.h"

namespace Corvane::Velomir::Platform {
class AudioClip;
}

namespace Corvane::Velomir::Notes {

class NoteToKeyBoardMap;

class H_NoteLoader : public Platform::Component {
public:
    using ClipTable =
        std::map<NoteSoundType, std::map<std::string, std::shared_ptr<const Platform::AudioClip>>>;

    static H_NoteLoader* instance;
    ClipTable ACRecorder;

    void LoadNote(const NoteToKeyBoardMap& ntkbm);
    // The clip of a (family, note) pair of the loaded song; nothing for pairs never loaded.
    static std::shared_ptr<const Platform::AudioClip> GetAC(NoteSoundType noteSoundType,
                                                            const std::string& note);
    void UnLoadNote();
    // How many clip loads the last LoadNote asked the resources for.
    int loadsRequested() const { return m_loads; }

protected:
    void awake() override;
    void onDestroy() override;

private:
    int m_loads = 0;
};

} // namespace Corvane::Velomir::Notes
