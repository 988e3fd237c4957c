/*
 * Turns hits and misses into running, best and total counts and mirrors them in the caption, the
 * count text and the miss word. UpdateCombo is the entry during play: a hit raises the counts and
 * pulses the number, while a miss breaks the combo, flashes the miss word and passes the count on
 * to the current ComboReporter. ResetUI has to bind the texts and read their colours before either
 * happens, because later alpha changes write those stored colours back whole.
 */
#include "scoring/Combo.h"

#include "platform/anim/TweenSystem.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "scoring/ComboReporter.h"

namespace Corvane::Velomir::ScoreSystem {

namespace {

// The count's pulse on a hit: a short wobble in the screen plane.
constexpr float k_PulseDuration = 0.2f;
const glm::vec3 k_PulseStrength{1.2f, 1.2f, 0.0f};
constexpr int k_PulseVibrato = 2;
constexpr float k_PulseRandomness = 10.0f;

} // namespace

void Combo::start() {
    ResetUI();
}

// The best combo and the total outlive a miss; only the running count drops. Three calls with 1, a
// miss, then two more with 1 leave a running count of 2, a best of 3 and a total of 5.
void Combo::UpdateCombo(int count) {
    if (count <= 0) {
        m_comboCount = 0;
        SetTextsAlpha(0.0f);
        SetCountText("x0");
        FlashMiss();
        // Also during invincibility: the combo breaks even when the health system lets the miss go.
        if (ComboReporter::current)
            ComboReporter::current->RestoreHealth(count);
        else
            Platform::Log::warning("Combo: no GameManager to take the health of a miss");
    } else {
        m_totalComboCount += count;
        m_comboCount += count;
        SetTextsAlpha(1.0f);
        SetCountText("x" + std::to_string(m_comboCount));
        PulseCountText();
    }
    if (m_comboCount > m_comboMax)
        m_comboMax = m_comboCount;
}

void Combo::MaxScore(int value) {
    m_maxScore = value;
    m_comboCount = 0;
    m_comboMax = 0;
    m_totalComboCount = 0;
    m_longNodeHitAddition = 0;
    ResetUI();
}

void Combo::ResetUI() {
    BindTexts();
    SetCountText("x0");
    if (m_comboTitleText)
        m_comboTitleTextColor = m_comboTitleText->color();
    if (m_comboCountText)
        m_comboCountTextColor = m_comboCountText->color();
    SetTextsAlpha(0.0f);
    // Stopped before the alpha is cleared, so that a flash still fading cannot write its own alpha
    // over the 0.
    m_missAnim.kill();
    if (m_missText)
        m_missTextColor = m_missText->color();
    SetMissAlpha(0.0f);
}

void Combo::ShowUI() {
    object().setActive(true);
    // HideUI leaves the counters alone, so a combo that was running reappears with its number,
    // while a broken one stays hidden.
    if (m_comboCount > 0)
        SetTextsAlpha(1.0f);
}

void Combo::HideUI() {
    SetTextsAlpha(0.0f);
    m_missAnim.kill();
    SetMissAlpha(0.0f);
}

void Combo::FlashMiss() {
    if (!m_missText)
        return;
    // The tween's getter reads this stored alpha, so it must be 1 before the fade is created; the
    // word then stays at full strength through the delay.
    SetMissAlpha(1.0f);
    // One tween, kept after it ends: each miss starts the flash again from full.
    if (!m_missAnim.isActive()) {
        m_missAnim = Platform::TweenSystem::of(engine())
                         .tweenFloat(
                             m_missText->lifeline(), [this] { return m_missTextColor.a; },
                             [this](float alpha) { SetMissAlpha(alpha); }, 0.0f, k_MissFadeSeconds)
                         .setDelay(k_MissHoldSeconds)
                         .setEase(Platform::Ease::InQuad)
                         .setAutoKill(false);
    } else {
        m_missAnim.restart();
    }
}

void Combo::SetMissAlpha(float alpha) {
    m_missTextColor.a = alpha;
    if (m_missText)
        m_missText->setColor(m_missTextColor);
}

void Combo::PulseCountText() {
    if (!m_comboCountText)
        return;
    Platform::Transform& count = m_comboCountText->transform();
    // Created once and kept after it completes; a pulse still playing is left to finish, so quick
    // hits do not make the count jitter.
    if (!m_comboAnim.isActive()) {
        m_comboAnim =
            Platform::TweenSystem::of(engine())
                .shakeScale(count, k_PulseDuration, k_PulseStrength, k_PulseVibrato, k_PulseRandomness)
                .setAutoKill(false);
    } else if (!m_comboAnim.isPlaying()) {
        m_comboAnim.restart();
    }
}

void Combo::BindTexts() {
    m_comboTitleText = object().getComponent<Platform::Text>();
    // Without a child there is no count text; the methods that use it test for null and skip it.
    m_comboCountText =
        object().children().empty() ? nullptr : object().children().front()->getComponent<Platform::Text>();
}

void Combo::SetTextsAlpha(float alpha) {
    m_comboTitleTextColor.a = alpha;
    m_comboCountTextColor.a = alpha;
    if (m_comboTitleText)
        m_comboTitleText->setColor(m_comboTitleTextColor);
    if (m_comboCountText)
        m_comboCountText->setColor(m_comboCountTextColor);
}

void Combo::SetCountText(const std::string& text) {
    if (m_comboCountText)
        m_comboCountText->setText(text);
}

} // namespace Corvane::Velomir::ScoreSystem
