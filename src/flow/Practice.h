#pragma once
// A practice flight: a level flown slower, from a chosen point of its song, with or without health
// loss. It counts for nothing: no crystals, no unlock, no best, no progress written, no level
// analytics. It ends on its own result, which shows how each note went.
#include <string>
#include <vector>

namespace Corvane::Velomir {

struct PracticeSettings {
    // The speeds the level book offers, fastest first.
    static constexpr float k_speeds[] = {1.0f, 0.75f, 0.5f};
    // Share of the normal pace the level is flown at (1, 0.75 or 0.5).
    float speed = 1.0f;
    // Seconds of the song the practice starts from; notes due before it are left out.
    float fromSeconds = 0.0f;
    // A missed note costs health (and a flight can fail) as in a normal flight.
    bool healthLoss = true;

    // "0:05", "1:23": a song time as the practice panel and result show it (whole seconds, down).
    static std::string Clock(float seconds);
    // "75%".
    static std::string SpeedText(float speed);
};

// What happened to each note of a practice flight, in the order the notes were judged.
struct PracticeRecord {
    enum class Outcome { Hit, Miss, LongComplete, LongPartial };
    struct Entry {
        int noteIndex = -1;
        // When the note is due in the song (seconds of the song at its normal pace).
        float chartTime = 0.0f;
        // When it is due in the practice flight (its song clock): chartTime / speed.
        float dueTime = 0.0f;
        // The practice flight's song clock when the note was judged (a long note: when its trail ended).
        float judgedAt = 0.0f;
        Outcome outcome = Outcome::Hit;
        // Trail points eaten (long notes).
        int points = 0;
    };
    std::vector<Entry> entries;
    // Notes the practice plays (those due from its point on): single notes a player can hit, and
    // long ones.
    int singleNotes = 0;
    int longNotes = 0;
    // Set when the practice's result shows: it ended, flown to its end (success) or out of health.
    bool finished = false;
    bool success = false;

    int Count(Outcome outcome) const;
    // Share of the played notes hit (a long note counts when any of its trail was eaten), 0 to 100.
    float Accuracy() const;
};

} // namespace Corvane::Velomir
