#pragma once
// The level book's practice panel: the open page's level at 100 %, 75 % or 50 % of its pace, from
// its beginning or from a point of its song (in steps of k_fromStep seconds, shown as m:ss), with or
// without health loss, and "start". The book's practice control opens it (it is the control's
// panel, shown like the settings panel); a tap beside it or on "close" closes it. While it is up the
// 3D controls behind it take no taps.
#include "flow/Practice.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class Button;
class LocalizedText;
class Text;
class Toggle;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir {

class H_Book;
class RayClick;

class H_BookPractice : public Platform::Component {
public:
    // The chosen point moves in steps of this many seconds.
    static constexpr float k_fromStep = 5.0f;
    // The latest point offered leaves at least this much of the level to fly.
    static constexpr float k_minPracticeSeconds = 20.0f;

    Platform::Ref<H_Book> book;
    Platform::Ref<Platform::LocalizedText> m_title;
    // One toggle per speed of PracticeSettings::k_speeds, in a group.
    Platform::Ref<Platform::Toggle> m_speedToggles[3];
    Platform::Ref<Platform::Text> m_fromText;
    Platform::Ref<Platform::Button> m_earlierBtn, m_laterBtn;
    Platform::Ref<Platform::Toggle> m_healthLossToggle;
    Platform::Ref<Platform::Button> m_startBtn, m_closeBtn, m_backdrop;

    // The choices shown; they stay as the player left them for the rest of the visit.
    PracticeSettings settings;

    // The latest point the open level offers (0 when it is too short for any).
    float LatestFrom() const;
    void SetSpeed(float speed);
    // Moves the chosen point by `steps` steps, kept between the beginning and LatestFrom().
    void StepFrom(int steps);
    void SetHealthLoss(bool on);
    // Starts the practice of the open page's level; the panel closes when it starts.
    void StartPractice();
    void Close();

protected:
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    void Refresh();
    Platform::Ref<RayClick> m_rayClick;
    bool m_wired = false;
};

} // namespace Corvane::Velomir
