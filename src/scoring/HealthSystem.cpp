/*
 * Keeps the health count of a level and runs the invincibility timer. When LoseHealth empties the
 * count it calls OnHealthEmpty, and GameEnding then blocks losses and gains until ResetHealth or
 * RestoreHealthRate clears it. SetInvincible opens a period, update moves the bar and the glow and
 * closes the period, and LoseHealth ignores losses while it runs. The slider, glow and indicator
 * are optional: the timer works without them.
 */
#include "scoring/HealthSystem.h"

#include <algorithm>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Slider.h"

namespace Corvane::Velomir::ScoreSystem {

namespace {
// The edge-glow material's strength parameter.
constexpr std::string_view k_MaskIntensity = "_MaskIntensity";
} // namespace

void HealthSystem::start() {
    SetMaskIntensity(0.0f);
}

void HealthSystem::MaxScore(int value) {
    m_maxScore = value;
    ResetHealth();
}

void HealthSystem::ResetHealth() {
    GameEnding = false;
    m_levelTotalHealth = k_TotalHealth;
    m_levelCurrentHealth = k_TotalHealth;
    m_invincible = false;
    SetMaskIntensity(0.0f);
}

void HealthSystem::LoseHealth(int value) {
    if (GameEnding || m_invincible)
        return;
    m_levelCurrentHealth -= value;
    if (m_levelCurrentHealth <= 0) {
        m_levelCurrentHealth = 0;
        // Set before the callback: whatever the game over does, later misses must not call it again.
        GameEnding = true;
        if (OnHealthEmpty)
            OnHealthEmpty();
    }
}

void HealthSystem::RestoreHealth(int value) {
    if (GameEnding)
        return;
    m_levelCurrentHealth = std::min(m_levelTotalHealth, m_levelCurrentHealth + value);
}

// Clearing GameEnding makes later misses count again. The product comes before the division to
// keep integer precision: with 5 points, a rate of 50 adds 250 / 100 = 2, where 50 / 100 would
// give 0.
void HealthSystem::RestoreHealthRate(int rate) {
    GameEnding = false;
    m_levelCurrentHealth =
        std::min(m_levelTotalHealth, m_levelCurrentHealth + rate * m_levelTotalHealth / 100);
}

// A call during a period restarts it with the new duration. Disabling takes the same path, ending
// the period at once and hiding the indicator.
void HealthSystem::SetInvincible(bool enable, float duration) {
    m_invincible = enable;
    m_invincibleDuration = duration;
    m_invincibleStartTime = GameTime();
    m_invincibleLeftTime = 0.0f;
    if (rapidUI)
        rapidUI->setActive(enable);
    SetProgress(1.0f);
    SetMaskIntensity(0.0f);
}

void HealthSystem::update() {
    if (!m_invincible)
        return;
    // Holds the time elapsed, not the time remaining. One second into a period of 4, the share is
    // 0.25, so the bar is set to 0.75 and the glow to twice the bar's value, 1.5.
    m_invincibleLeftTime = GameTime() - m_invincibleStartTime;
    if (m_invincibleLeftTime <= m_invincibleDuration) {
        // A period of no length is over at once (and must not divide by zero).
        float share = m_invincibleDuration > 0.0f ? m_invincibleLeftTime / m_invincibleDuration : 1.0f;
        SetProgress(1.0f - share);
        // The glow fades with the bar, from 2 down to 0.
        SetMaskIntensity(2.0f * Progress(1.0f - share));
    } else {
        m_invincible = false;
        if (rapidUI)
            rapidUI->setActive(false);
    }
}

void HealthSystem::ShowUI() {
    if (rapidUI)
        rapidUI->setActive(m_invincible);
}

void HealthSystem::HideUI() {
    if (rapidUI)
        rapidUI->setActive(false);
}

float HealthSystem::GameTime() const {
    return static_cast<float>(engine().time().time);
}

void HealthSystem::SetProgress(float value) {
    if (invincibleProgress)
        invincibleProgress->setValue(value);
}

float HealthSystem::Progress(float fallback) const {
    return invincibleProgress ? invincibleProgress->value() : fallback;
}

void HealthSystem::SetMaskIntensity(float value) {
    if (edgeEffect)
        edgeEffect->instanceMaterial()->setFloat(k_MaskIntensity, value);
}

float HealthSystem::MaskIntensity() const {
    if (!edgeEffect || !edgeEffect->material())
        return 0.0f;
    return edgeEffect->material()->getFloat(k_MaskIntensity);
}

} // namespace Corvane::Velomir::ScoreSystem
