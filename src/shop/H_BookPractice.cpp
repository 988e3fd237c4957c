/*
 * Runs the practice panel over the level book: its controls edit one settings value, which is
 * handed to the book when the player starts. Changes of speed and starting point go through
 * Refresh, which writes the settings back to the controls without notifying their listeners, so no
 * loop arises. The settings outlive a closing of the panel and are fitted to the open page's level
 * each time it shows. Hiding the panel's object, by closing or by a successful start, also
 * releases the held world clicks through onDisable.
 */
#include "shop/H_BookPractice.h"

#include <algorithm>
#include <cmath>

#include "flow/H_LevelManager.h"
#include "flow/SoundManager.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "shop/H_Book.h"
#include "shop/RayClick.h"

namespace Corvane::Velomir {

using namespace Platform;

void H_BookPractice::start() {
    // Listeners are added once; a second pass would make each tap on the earlier or later button
    // count twice.
    if (m_wired)
        return;
    m_wired = true;
    Ref<H_BookPractice> self = this;
    for (int i = 0; i < 3; ++i)
        if (m_speedToggles[i])
            m_speedToggles[i]->onValueChanged.addListener([self, i](bool on) {
                // Choosing another speed may also report the old toggle going off; only the one
                // going on sets the speed.
                if (self && on)
                    self->SetSpeed(PracticeSettings::k_speeds[i]);
            });
    auto click = [&self](const Ref<Button>& button, auto action) {
        if (button)
            button->onClick.addListener([self, action] {
                if (self)
                    action(*self);
            });
    };
    click(m_earlierBtn, [](H_BookPractice& p) { p.StepFrom(-1); });
    click(m_laterBtn, [](H_BookPractice& p) { p.StepFrom(+1); });
    click(m_startBtn, [](H_BookPractice& p) { p.StartPractice(); });
    click(m_closeBtn, [](H_BookPractice& p) { p.Close(); });
    click(m_backdrop, [](H_BookPractice& p) { p.Close(); });
    if (m_healthLossToggle)
        m_healthLossToggle->onValueChanged.addListener([self](bool on) {
            if (self)
                self->SetHealthLoss(on);
        });
}

void H_BookPractice::onEnable() {
    // Taps meant for the panel must not also reach the book's controls behind it.
    m_rayClick.reset();
    if (Camera* camera = Camera::main(engine()))
        if (auto* rayClick = camera->object().getComponent<RayClick>()) {
            // Kept so that onDisable lowers the flag on this same handler, even if another camera
            // is the main one by then.
            m_rayClick = rayClick;
            rayClick->interceptRaycast = true;
        }
    // StartPractice disables the button before hiding the panel, so it has to be enabled again for
    // the next showing.
    if (m_startBtn)
        m_startBtn->setInteractable(true);
    // Another page may be open than the last time: its song may be shorter.
    settings.fromSeconds = std::min(settings.fromSeconds, LatestFrom());
    Refresh();
}

void H_BookPractice::onDisable() {
    if (m_rayClick)
        m_rayClick->interceptRaycast = false;
    m_rayClick.reset();
}

float H_BookPractice::LatestFrom() const {
    const H_LevelManager* catalogue = H_LevelManager::instance;
    const int page = book ? book->choosenPage : -1;
    if (!catalogue || page < 0 || page >= static_cast<int>(catalogue->levels.size()))
        return 0.0f;
    float latest = catalogue->levels[static_cast<std::size_t>(page)].length - k_minPracticeSeconds;
    // Rounded down to a whole step, so stepping from zero lands exactly on the limit: room for 3.7
    // steps gives 3. A song shorter than the minimum practice, or a page without a level, allows
    // only the beginning.
    return latest > 0.0f ? std::floor(latest / k_fromStep) * k_fromStep : 0.0f;
}

void H_BookPractice::SetSpeed(float speed) {
    settings.speed = speed;
    Refresh();
}

void H_BookPractice::StepFrom(int steps) {
    float from = settings.fromSeconds + static_cast<float>(steps) * k_fromStep;
    float clamped = std::clamp(from, 0.0f, LatestFrom());
    // clamp returns an in-range value unchanged, so a difference means the step ran past an end.
    // Stepping back from 0 plays the sound and stays at 0.
    if (clamped != from)
        SoundManager::PlaySfx("SFXCrash", false);
    settings.fromSeconds = clamped;
    Refresh();
}

void H_BookPractice::SetHealthLoss(bool on) {
    settings.healthLoss = on;
}

void H_BookPractice::StartPractice() {
    if (!book)
        return;
    // When the book refuses, the panel stays open with its settings intact.
    if (book->Practice(settings)) {
        if (m_startBtn)
            m_startBtn->setInteractable(false);
        object().setActive(false);
    }
}

void H_BookPractice::Close() {
    SoundManager::PlaySfx("SFXHit", false);
    object().setActive(false);
}

void H_BookPractice::Refresh() {
    if (m_title)
        m_title->setTerm("practiceTitle", {std::to_string((book ? book->choosenPage : 0) + 1)});
    for (int i = 0; i < 3; ++i)
        if (m_speedToggles[i])
            m_speedToggles[i]->setIsOnWithoutNotify(settings.speed == PracticeSettings::k_speeds[i]);
    if (m_fromText) {
        // The point's words follow the language: "from the beginning" is a term, a time is a time.
        auto* localized = m_fromText->object().getComponent<LocalizedText>();
        if (localized)
            localized->setTerm(settings.fromSeconds > 0.0f ? "practiceFromAt" : "practiceFromStart",
                               {PracticeSettings::Clock(settings.fromSeconds)});
    }
    if (m_earlierBtn)
        m_earlierBtn->setInteractable(settings.fromSeconds > 0.0f);
    // Compared with the limit of the open page, so the button greys out at the last allowed step,
    // and from the outset when the limit is 0.
    if (m_laterBtn)
        m_laterBtn->setInteractable(settings.fromSeconds < LatestFrom());
    if (m_healthLossToggle)
        m_healthLossToggle->setIsOnWithoutNotify(settings.healthLoss);
}

} // namespace Corvane::Velomir
