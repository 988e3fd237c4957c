#pragma once
// What the tutorial asks of the running game: protection while the player reads, the axis locks of
// the practices, the practice notes' sounds and the way back to the shop. The game manager
// implements it and registers itself while it runs; with no game (a test scene) the lessons run
// and these requests go nowhere.
namespace Corvane::Velomir::NoviceGuide {

class GuideHost {
public:
    inline static GuideHost* current = nullptr;

    virtual void SetInvincible(bool enable, float duration) = 0;
    virtual void LockAxis(bool x, bool y) = 0;
    virtual void CancelAxisLock() = 0;
    virtual void PlayGuideNodeSound(int index) = 0;
    virtual void BackToShop() = 0;

protected:
    ~GuideHost() = default;
};

} // namespace Corvane::Velomir::NoviceGuide
