/*
 * Fills the practice result screen from one flight's settings and record, then waits for one of
 * its two buttons. Show lays out the texts, skipping widgets that are not set, and makes the
 * buttons usable again, so the same screen can serve several practices. The first press goes
 * through Leave, which closes the screen and passes control to the game manager.
 */
#include "flow/PracticeResult.h"

#include <cstdio>

#include "flow/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Text.h"
#include "scoring/AccuracyPlot.h"

namespace Corvane::Velomir {

using namespace Platform;

void PracticeResult::start() {
    // The listeners hold this reference and test it at each press, so a press after the component
    // has gone does nothing.
    Ref<PracticeResult> self = this;
    if (m_againBtn)
        m_againBtn->onClick.addListener([self] {
            if (self)
                self->Leave(true);
        });
    if (m_backBtn)
        m_backBtn->onClick.addListener([self] {
            if (self)
                self->Leave(false);
        });
}

void PracticeResult::Show(const PracticeSettings& settings, const PracticeRecord& record, bool success,
                          int comboMax, int level, const ScoreSystem::AccuracyRecord& accuracy,
                          float songSeconds) {
    using Outcome = PracticeRecord::Outcome;
    // Cleared for each showing; left set by an earlier Leave, it would make both buttons do
    // nothing.
    m_leaving = false;
    object().setActive(true);
    auto put = [](const Ref<LocalizedText>& text, const char* term, std::vector<std::string> arguments) {
        if (text)
            text->setTerm(term, std::move(arguments));
    };
    put(m_title, "practiceTitle", {std::to_string(level + 1)});
    put(m_settingText, settings.fromSeconds > 0.0f ? "practiceResultFrom" : "practiceResultFromStart",
        {PracticeSettings::SpeedText(settings.speed), PracticeSettings::Clock(settings.fromSeconds)});
    if (m_failedText) {
        // Hidden only after a success with health loss on; a failure shows "practiceFailed"
        // whatever the setting.
        m_failedText->object().setActive(!success || !settings.healthLoss);
        put(m_failedText, success ? "practiceNoHealthLoss" : "practiceFailed", {});
    }
    auto figure = [](const Ref<Text>& text, std::string value) {
        if (text)
            text->setText(std::move(value));
    };
    auto of = [](int part, int whole) { return std::to_string(part) + " / " + std::to_string(whole); };
    figure(m_hitsText, of(record.Count(Outcome::Hit), record.singleNotes));
    // Notes the flight never reached (it failed first) are not misses: they were not played.
    figure(m_missesText, std::to_string(record.Count(Outcome::Miss)));
    // Only trails eaten whole count here, while partial ones still raise the accuracy: 2 complete
    // and 1 partial of 4 read "2 / 4".
    figure(m_longText, of(record.Count(Outcome::LongComplete), record.longNotes));
    figure(m_comboText, std::to_string(comboMax));
    char accuracyText[32];
    std::snprintf(accuracyText, sizeof accuracyText, "%.1f%%", static_cast<double>(record.Accuracy()));
    figure(m_accuracyText, accuracyText);
    // The record holds each note's time on the song as written (the note engine reports it so): the
    // player practises a passage of the song, not of the slowed flight.
    if (m_plot)
        m_plot->SetRecord(accuracy, songSeconds);
    for (const Ref<Button>& button : {m_againBtn, m_backBtn})
        if (button)
            button->setInteractable(true);
}

bool PracticeResult::Shown() const {
    return object().activeInHierarchy();
}

void PracticeResult::Leave(bool again) {
    if (m_leaving)
        return;
    // Set before the hand-over, so a second press cannot start a retry and a return together.
    m_leaving = true;
    for (const Ref<Button>& button : {m_againBtn, m_backBtn})
        if (button)
            button->setInteractable(false);
    object().setActive(false);
    // Without a game manager the screen still closes, but nothing follows.
    GameManager* gm = GameManager::instance;
    if (!gm)
        return;
    if (again)
        gm->RetryCurrentLevel();
    else
        gm->BackToShop();
}

} // namespace Corvane::Velomir
