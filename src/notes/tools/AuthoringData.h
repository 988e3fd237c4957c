#pragma once
// Data the authors keep in their work scenes for editor-side processing; they do nothing while the
// game runs. RemoveUnusedNotes lists the songs and files to sweep for clips no record uses;
// NoteSoundController holds the clip of a sound being auditioned.
#include <memory>
#include <string>
#include <vector>

#include "notes/NoteToKeyBoardMap.h"
#include "platform/core/Component.h"

namespace Corvane::Velomir::Platform {
class AudioClip;
}

namespace Corvane::Velomir::Notes {

class RemoveUnusedNotes : public Platform::Component {
public:
    std::vector<NoteToKeyBoardMap> noteToKeyBoardMaps;
    std::vector<std::string> fileToCheck;
};

class NoteSoundController : public Platform::Component {
public:
    std::shared_ptr<const Platform::AudioClip> ac;
};

} // namespace Corvane::Velomir::Notes
