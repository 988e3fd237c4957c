#pragma once
// Holds a family-to-folder map on the note template; kept for authoring, nothing reads it in play.
#include "notes/NoteKeyBoardMap.h"
#include "platform/core/Component.h"

namespace Corvane::Velomir::Notes {

class H_NoteSetting : public Platform::Component {
public:
    NoteKeyBoardMap noteSoundTypePath;
};

} // namespace Corvane::Velomir::Notes
