#pragma once
// The audio offset's calibration screen, opened from the settings panel. A loop of the home music
// plays with a tick on every beat; the player taps in time (a touch or click anywhere, space, or a
// controller's A button) for `tapsNeeded` beats. Each tap is timed on the loop's song clock, the
// same clock the notes are judged on, and measured against its nearest beat; the median of those
// distances, with the taps that stray dropped, is the offset proposed. The player can move it in
// 5 ms steps, then save it (the "audioOffset" setting) or cancel, or tap again.
//
// The offset it proposes is how late the player hears the song against the clock: a device whose
// sound comes out 80 ms late makes every tap 80 ms late, and the notes are then judged 80 ms later.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {
class AudioSource;
class Button;
class Image;
class Text;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Settings {

class AudioCalibration : public Platform::Component {
public:
    enum class Phase { Tapping, Proposed, Uneven };

    // The home music's tempo and the loop's length in its bars (the track starts on a downbeat).
    double beatsPerMinute = 112.0;
    int loopBars = 4;
    int tapsNeeded = 16;
    // The step of the minus and plus buttons, in milliseconds.
    static constexpr int k_stepMs = 5;
    // The music sits under the ticks.
    float musicGain = 0.55f;
    float tickGain = 0.9f;

    // --- assigned by the scene
    std::shared_ptr<const Platform::AudioClip> music;
    std::shared_ptr<const Platform::AudioClip> tick;
    Platform::Ref<Platform::AudioSource> m_source;
    Platform::Ref<Platform::Text> m_hintText;
    Platform::Ref<Platform::Text> m_countText;
    Platform::Ref<Platform::Text> m_offsetText;
    // Flashes on every beat, so the beat can be seen as well as heard.
    Platform::Ref<Platform::Image> m_beatLight;
    Platform::Ref<Platform::Button> m_minusBtn;
    Platform::Ref<Platform::Button> m_plusBtn;
    Platform::Ref<Platform::Button> m_saveBtn;
    Platform::Ref<Platform::Button> m_cancelBtn;
    Platform::Ref<Platform::Button> m_retryBtn;
    // The rows shown only once an offset is proposed.
    std::vector<Platform::Ref<Platform::SceneObject>> m_resultRows;
    // Told when the screen opens and when it closes (saved or not): the menu music steps aside
    // while the loop plays, and the settings panel shows the offset now stored.
    std::function<void()> onOpened;
    std::function<void()> onClosed;

    // Shows the screen and starts the loop from its first beat.
    void Open();
    // Starts the taps again.
    void Retry();
    void OnMinus();
    void OnPlus();
    // Stores the proposed offset and closes.
    void Save();
    // Closes without storing.
    void Cancel();

    Phase phase() const { return m_phase; }
    int taps() const { return static_cast<int>(m_offsets.size()); }
    // The offset on show, in milliseconds (meaningful once proposed).
    int proposedMs() const { return m_proposedMs; }
    double beatSeconds() const { return 60.0 / beatsPerMinute; }

    // The offset (seconds) that taps at these distances from their nearest beats propose: the median
    // of those within a quarter beat of the median of all and inside 1.5 interquartile ranges of the
    // quartiles of those. Nothing when fewer than half the taps (or fewer than four) are left, or
    // when those left spread over more than a sixth of a beat between their quartiles.
    static std::optional<double> ProposeOffset(std::vector<double> offsets, double beatSeconds);

    // An offset in words, as the term and its argument: "80 ms late", "153 ms early", "On time".
    // The direction is a word, never a sign, so the figure can not contradict the sentence beside
    // it (a sound can be "late" by a negative amount only in a sign, never to the ear).
    struct OffsetWords {
        const char* term;
        std::vector<std::string> args;
    };
    static OffsetWords DescribeOffset(int milliseconds);

protected:
    void awake() override;
    void update() override;
    void onDisable() override;

private:
    void BuildLoop();
    void StartTaps();
    void OnTap();
    void Finish();
    void ShowPhase();
    void ShowCount();
    void ShowOffset();
    void Close();
    bool OverCancel(glm::vec2 screenPoint) const;

    std::shared_ptr<const Platform::AudioClip> m_loop;
    std::vector<double> m_offsets;
    Phase m_phase = Phase::Tapping;
    int m_proposedMs = 0;
};

} // namespace Corvane::Velomir::Settings
