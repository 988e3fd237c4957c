/*
 * Blends an overlay colour linearly over unscaled time and can derive the audio volume from how
 * far the view is covered. fadeIn and fadeOut only choose a target; begin captures the current
 * overlay as the start, and update adds frame time until it lands exactly on the target.
 */
#include "platform/anim/CameraFader.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"

namespace Corvane::Velomir::Platform {

void CameraFader::fadeIn(float duration, bool fadeAudio) {
    glm::vec4 now = overlayColor();
    // Keeps the current colour and fades only alpha, so a white overlay clears as white.
    begin(glm::vec4(glm::vec3(now), 0.0f), duration, fadeAudio);
}

void CameraFader::fadeOut(float duration, bool fadeAudio) {
    begin(fadeColor, duration, fadeAudio);
}

void CameraFader::begin(const glm::vec4& target, float duration, bool fadeAudio) {
    m_from = overlayColor();
    m_color = m_from;
    m_hasColor = true;
    m_to = target;
    m_duration = std::max(0.0f, duration);
    m_elapsed = 0.0;
    m_fadeAudio = fadeAudio;
    m_fading = true;
    // Settled here, so update never divides by a zero duration.
    if (m_duration == 0.0f) {
        m_color = m_to;
        m_fading = false;
    }
    applyAudio();
}

void CameraFader::resetToInitialColor() {
    m_fading = false;
    m_color = initialColor;
    m_hasColor = true;
}

void CameraFader::update() {
    if (!m_fading)
        return;
    m_elapsed += engine().time().unscaledDeltaTime;
    if (m_elapsed >= m_duration) {
        m_color = m_to;
        m_fading = false;
    } else {
        m_color = m_from + (m_to - m_from) * static_cast<float>(m_elapsed / m_duration);
    }
    applyAudio();
}

void CameraFader::onDisable() {
    if (!m_fading)
        return;
    m_color = m_to;
    m_fading = false;
    applyAudio();
}

void CameraFader::applyAudio() {
    if (!m_fadeAudio)
        return;
    // Loud when the view is clear, silent when it is fully covered.
    float covered = fadeColor.a > 0.0f ? std::clamp(m_color.a / fadeColor.a, 0.0f, 1.0f) : 0.0f;
    // With a fadeColor alpha of 0.8, an overlay alpha of 0.4 is half covered and gives volume 0.5.
    float volume = 1.0f - covered;
    if (audioVolume)
        audioVolume(volume);
    else if (auto* audio = engine().subsystem<AudioSystem>())
        audio->setListenerVolume(volume);
}

} // namespace Corvane::Velomir::Platform
