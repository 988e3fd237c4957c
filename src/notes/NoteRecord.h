#pragma once
// One authored row of a song's sound list: what the n-th chart note (in time order) sounds like.
#include <string>

#include "notes/NoteSoundType.h"

namespace Corvane::Velomir::Notes {

struct NoteRecord {
    NoteSoundType noteSoundType = NoteSoundType::pitch;
    // A pitch name from the key table ("c4", "b3f"), or for the "notes" folder a clip's file name.
    std::string note = "0";
    float vol = 1.0f;
};

} // namespace Corvane::Velomir::Notes
