#pragma once
// Fades a camera's view to a colour and back: a full-screen overlay whose colour and alpha the
// renderer draws over the camera's image (overlayColor()).
//
// Fades run on unscaled time: the screens that fade are often shown while the game's time scale
// is 0. A new fade starts from the overlay as it is, replacing one in progress. When the camera's
// object is deactivated mid-fade the fade jumps to its end, so no fade is left hanging.
//
// Optionally the fade takes the global audio volume with it (silent when the view is covered): the
// listener volume of the engine's AudioSystem, or whatever `audioVolume` is pointed at.
#include <functional>
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace Corvane::Velomir::Platform {

class CameraFader final : public Component {
public:
    // The colour a fade-out ends on (its alpha is the covered overlay's alpha).
    glm::vec4 fadeColor{0.0f, 0.0f, 0.0f, 1.0f};
    // The overlay when the camera is created and after resetToInitialColor(): transparent for a
    // camera that opens on a visible view, fadeColor for one that opens with a fade-in.
    glm::vec4 initialColor{0.0f, 0.0f, 0.0f, 0.0f};
    // The camera's own duration, for callers that do not pick one.
    float defaultDuration = 1.5f;
    // Receives the global audio volume (0..1) while a fade that fades audio runs, instead of the
    // AudioSystem's listener volume.
    std::function<void(float)> audioVolume;

    // To a clear view over `duration` seconds of real time.
    void fadeIn(float duration, bool fadeAudio = false);
    // To fadeColor over `duration` seconds of real time.
    void fadeOut(float duration, bool fadeAudio = false);
    // Puts the overlay back to initialColor at once (a fade in progress stops where it is first).
    void resetToInitialColor();
    // Forgets a fade in progress, leaving the overlay where it is.
    void clearFadeFlag() { m_fading = false; }
    bool fading() const { return m_fading; }

    // What the renderer draws over the view: colour and alpha (alpha 0: nothing to draw).
    glm::vec4 overlayColor() const { return m_hasColor ? m_color : initialColor; }

protected:
    void update() override;
    void onDisable() override;

private:
    void begin(const glm::vec4& target, float duration, bool fadeAudio);
    void applyAudio();

    glm::vec4 m_color{0.0f};
    glm::vec4 m_from{0.0f};
    glm::vec4 m_to{0.0f};
    bool m_hasColor = false;
    bool m_fading = false;
    bool m_fadeAudio = false;
    float m_duration = 0.0f;
    double m_elapsed = 0.0; // summed in double so that N frames reach exactly N frame steps
};

} // namespace Corvane::Velomir::Platform
