#pragma once
// The end of a practice flight: which level, at what pace and from where, and how its notes went
// (hits, misses, long notes, best combo, accuracy, and the accuracy plot over the song), with "again"
// (the same practice once more) and "back to the book". It pays nothing and writes nothing.
#include <string>
#include <vector>

#include "flow/Practice.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "scoring/AccuracyRecord.h"

namespace Corvane::Velomir::Platform {
class Button;
class LocalizedText;
class Text;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::ScoreSystem {
class AccuracyPlot;
}

namespace Corvane::Velomir {

class PracticeResult : public Platform::Component {
public:
    // The screen's words (they follow the language), its figures and its two buttons.
    Platform::Ref<Platform::LocalizedText> m_title;
    Platform::Ref<Platform::LocalizedText> m_settingText;
    Platform::Ref<Platform::LocalizedText> m_failedText;
    Platform::Ref<Platform::Text> m_hitsText;
    Platform::Ref<Platform::Text> m_missesText;
    Platform::Ref<Platform::Text> m_longText;
    Platform::Ref<Platform::Text> m_comboText;
    Platform::Ref<Platform::Text> m_accuracyText;
    Platform::Ref<ScoreSystem::AccuracyPlot> m_plot;
    Platform::Ref<Platform::Button> m_againBtn;
    Platform::Ref<Platform::Button> m_backBtn;

    // Shows the result of the practice of level `level` (0-based) that ended just now. `accuracy` is
    // on the practice's clock; the plot shows it on the song's (`songSeconds` long).
    void Show(const PracticeSettings& settings, const PracticeRecord& record, bool success, int comboMax,
              int level, const ScoreSystem::AccuracyRecord& accuracy = {}, float songSeconds = 0.0f);
    bool Shown() const;

protected:
    void start() override;

private:
    // Either button, once: hides the screen and hands over to the game manager.
    void Leave(bool again);
    bool m_leaving = false;
};

} // namespace Corvane::Velomir
