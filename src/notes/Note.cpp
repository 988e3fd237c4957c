/*
 * Builds a note from its chart values, leaving obj and hNote empty until placement.
 */
#include "notes/Note.h"

#include <utility>

namespace Corvane::Velomir::Notes {

Note::Note(float time, std::string note, NoteSoundType noteSoundType, float vol, float length)
    : time(time), noteSoundType(noteSoundType), note(std::move(note)), vol(vol), length(length) {}

} // namespace Corvane::Velomir::Notes
