#pragma once
// The combo counter of a level: counts every hit, shows the running combo on the flight interface
// and keeps the three figures the result is computed from (hits, best combo, long-note segments).
// Lives on "ComboTitle"; its own text is the caption, the first child's text is the count.
//
// A miss is also where health is lost: the combo counter hands it to the game manager, which passes
// it on to the health system. Health points are not shown, so a miss must be seen where the eye
// already is: the combo vanishes and, where it stood, the miss word (when the scene gives one)
// flashes and fades.
#include <glm/glm.hpp>
#include <string>

#include "platform/anim/Tween.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class Text;
}

namespace Corvane::Velomir::ScoreSystem {

class Combo : public Platform::Component {
public:
    // Hits when `count` is positive; a miss when it is 0 or less.
    void UpdateCombo(int count);

    // A new level: stores its hit maximum, clears every counter and the display.
    void MaxScore(int value);

    int ComboMax() const { return m_comboMax; }
    int TotalComboCount() const { return m_totalComboCount; }
    int ComboCount() const { return m_comboCount; }
    // Long-note segments flown through, completion bonuses included (the game manager adds them).
    int LongNodeHitAddition() const { return m_longNodeHitAddition; }
    void LongNodeHitAddition(int value) { m_longNodeHitAddition = value; }

    // Binds the two texts, writes "x0" and makes both transparent, keeping their scene colours.
    void ResetUI();
    // Shows the counter again; the texts become visible only while a combo is running.
    void ShowUI();
    void HideUI();

    // Shown for a moment on every miss, then faded out; assigned by the scene, may stay empty.
    Platform::Ref<Platform::Text> m_missText;
    // The miss word stays fully visible this long, then fades over the rest (game time: it holds
    // while the game is paused).
    static constexpr float k_MissHoldSeconds = 0.35f;
    static constexpr float k_MissFadeSeconds = 0.6f;

protected:
    void start() override;

private:
    void BindTexts();
    void SetTextsAlpha(float alpha);
    void SetCountText(const std::string& text);
    void PulseCountText();
    void FlashMiss();
    void SetMissAlpha(float alpha);

    int m_comboCount = 0;
    int m_comboMax = 0;
    int m_totalComboCount = 0;
    int m_longNodeHitAddition = 0;
    // The level's hit maximum; kept for the record, nothing here depends on it.
    int m_maxScore = 0;
    Platform::Ref<Platform::Text> m_comboTitleText;
    Platform::Ref<Platform::Text> m_comboCountText;
    // The scene's colours; only their alpha is ever changed.
    glm::vec4 m_comboTitleTextColor{1.0f};
    glm::vec4 m_comboCountTextColor{1.0f};
    Platform::Tween m_comboAnim;
    glm::vec4 m_missTextColor{1.0f};
    Platform::Tween m_missAnim;
};

} // namespace Corvane::Velomir::ScoreSystem
