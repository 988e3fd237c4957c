#pragma once
// The home screen's logo and start button in the player's language: the English pair or the
// Chinese pair shows, the other hides, and they swap when the language changes on the settings
// panel. Its click action leaves home for the shop.
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

class StartGame : public Platform::Component {
public:
    StartGame();

    Platform::Ref<Platform::SceneObject> logoEn;
    Platform::Ref<Platform::SceneObject> startEn;
    Platform::Ref<Platform::SceneObject> logoZh;
    Platform::Ref<Platform::SceneObject> startZh;

    void OnClick();

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void ShowLanguageArtwork();
    int m_localizeListener = 0;
};

} // namespace Corvane::Velomir
