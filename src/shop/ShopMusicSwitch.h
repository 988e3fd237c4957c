#pragma once
// The shop's sound object as the crystal video control sees it: deactivating it holds the shop
// music (the video has its own sound), activating it again lets the music go on where it stopped.
#include "platform/core/Component.h"

namespace Corvane::Velomir {

class ShopMusicSwitch : public Platform::Component {
protected:
    void onEnable() override;
    void onDisable() override;

private:
    // Only music this switch held is resumed; music stopped by anything else stays stopped.
    bool m_holding = false;
};

} // namespace Corvane::Velomir
