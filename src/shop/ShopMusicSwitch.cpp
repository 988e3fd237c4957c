/*
 * Pauses the shop music on disable and resumes it on enable, with m_holding linking the two.
 */
#include "shop/ShopMusicSwitch.h"

#include "flow/SoundManager.h"
#include "platform/audio/AudioSource.h"

namespace Corvane::Velomir {

using namespace Platform;

namespace {
AudioSource* ShopMusic() {
    return SoundManager::soundMan ? SoundManager::soundMan->musicAudio2.get() : nullptr;
}
} // namespace

void ShopMusicSwitch::onDisable() {
    AudioSource* music = ShopMusic();
    if (music && music->isPlaying()) {
        music->pause();
        m_holding = true;
    }
}

void ShopMusicSwitch::onEnable() {
    if (!m_holding)
        return;
    // Cleared before the lookup, so a hold ends here even if the music source has gone.
    m_holding = false;
    if (AudioSource* music = ShopMusic())
        music->resume();
}

} // namespace Corvane::Velomir
