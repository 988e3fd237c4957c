#pragma once
// Decides when a level is lost: five health points, one per miss, and the invincibility periods
// (start of a level, after a revive, parts of the tutorial) during which misses cost nothing, with
// a countdown bar and a glow around the screen edge. Lives on the flight rig's "Vehicles".
//
// Invincibility is counted in game time, so a paused or frozen level keeps its protection.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class MeshRenderer;
class SceneObject;
class Slider;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::ScoreSystem {

class HealthSystem : public Platform::Component {
public:
    // Called once when health reaches 0 (the game manager's GameOver); may be empty.
    std::function<void()> OnHealthEmpty;
    // The level is ending: losses and gains are ignored until health is reset or restored by rate.
    bool GameEnding = false;

    // The screen-edge glow; its first material's "_MaskIntensity" fades from 2 to 0 over a period.
    Platform::Ref<Platform::MeshRenderer> edgeEffect;
    // The invincibility indicator, shown only while invincible.
    Platform::Ref<Platform::SceneObject> rapidUI;
    // The remaining share of the period, 1 down to 0.
    Platform::Ref<Platform::Slider> invincibleProgress;

    // A new level: stores its hit maximum and refills health.
    void MaxScore(int value);
    void ResetHealth();
    void LoseHealth(int value);
    void RestoreHealth(int value);
    // Restores `rate` percent of a full bar and lets the level go on (a revive passes 100).
    void RestoreHealthRate(int rate);
    void SetInvincible(bool enable, float duration);

    void ShowUI();
    void HideUI();

    int CurrentHealth() const { return m_levelCurrentHealth; }
    // The glow's current strength (0 when there is no edge effect).
    float MaskIntensity() const;
    int TotalHealth() const { return m_levelTotalHealth; }
    bool Invincible() const { return m_invincible; }

protected:
    void start() override;
    void update() override;

private:
    float GameTime() const;
    void SetProgress(float value);
    // The bar's value as the slider holds it; `fallback` without a slider.
    float Progress(float fallback) const;
    void SetMaskIntensity(float value);

    static constexpr int k_TotalHealth = 5;

    int m_levelTotalHealth = k_TotalHealth;
    int m_levelCurrentHealth = k_TotalHealth;
    bool m_invincible = false;
    float m_invincibleDuration = 0.0f;
    float m_invincibleStartTime = 0.0f;
    float m_invincibleLeftTime = 0.0f;
    // The level's hit maximum; setting it resets health, the health rules do not use it.
    int m_maxScore = 0;
};

} // namespace Corvane::Velomir::ScoreSystem
