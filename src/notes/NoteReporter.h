#pragma once
// What the note engine tells the game: a hit's score, the points of a long note's trail, a miss, and
// how close to its centre every judged note was flown.
// The game manager implements it and registers itself while it runs; the note engine knows nothing
// of the flow above it, and with no game running (tools, a test scene) reports go nowhere.
namespace Corvane::Velomir::Notes {

class NoteReporter {
public:
    // The running game's reporter, or none.
    inline static NoteReporter* current = nullptr;

    virtual void ScorePlus(int scores) = 0;
    virtual void LongNoteAddition(int addition, bool complete) = 0;
    virtual void MissNote(int count) = 0;
    // Every judged note, as the judgement saw it: the note's index and time on the song, the hit
    // test's distance from the ring's centre (infinite when nothing could be measured) and whether
    // it hit. A long note is judged once, by its head. Comes with the note's ScorePlus, MissNote or
    // (for a long note) the report that follows its trail.
    virtual void NoteJudged(int noteIndex, float time, float distance, bool hit) = 0;
    // The guide level drives its practice notes itself: the note manager leaves them alone.
    virtual bool IsGuideLevel() const = 0;

protected:
    ~NoteReporter() = default;
};

} // namespace Corvane::Velomir::Notes
