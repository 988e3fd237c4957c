#pragma once
// Where the combo counter hands the health of a miss: the game manager implements it and passes it
// on to the health system, so the combo knows nothing of the flow above it.
namespace Corvane::Velomir::ScoreSystem {

class ComboReporter {
public:
    // The running game's reporter, or none.
    inline static ComboReporter* current = nullptr;

    virtual void RestoreHealth(int value) = 0;

protected:
    ~ComboReporter() = default;
};

} // namespace Corvane::Velomir::ScoreSystem
