#pragma once
// What the note engine tells the game: a hit's score, the points of a long note's trail, a miss.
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
    // The guide level drives its practice notes itself: the note manager leaves them alone.
    virtual bool IsGuideLevel() const = 0;

protected:
    ~NoteReporter() = default;
};

} // namespace Corvane::Velomir::Notes
