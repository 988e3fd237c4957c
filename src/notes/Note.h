#pragma once
// One note of the running level: when it is to be hit, what it sounds like, how long it is held,
// and (once the scheduler has placed it) the pooled object that shows it.
#include <string>

#include "notes/NoteSoundType.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class SceneObject;
}

namespace Corvane::Velomir::Notes {

class H_Note;

class Note {
public:
    Note(float time, std::string note, NoteSoundType noteSoundType, float vol, float length);

    // Seconds on the song clock.
    float time = 0.0f;
    NoteSoundType noteSoundType = NoteSoundType::pitch;
    std::string note;
    // The pooled object showing the note; empty until placed.
    Platform::Ref<Platform::SceneObject> obj;
    float vol = 1.0f;
    // Hold length in seconds; 0 for a single note, 1 or more makes a long note.
    float length = 0.0f;
    // The note component inside obj for single notes; empty for long notes.
    Platform::Ref<H_Note> hNote;
};

} // namespace Corvane::Velomir::Notes
