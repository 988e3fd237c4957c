/*
 * Keeps the home screen's artwork matched to the current language and turns a click into the move
 * to the shop. The artwork is set on waking and again from a localization listener held between
 * onEnable() and onDisable().
 */
#include "flow/StartGame.h"

#include "flow/GameManager.h"
#include "platform/services/Localization.h"

namespace Corvane::Velomir {

using namespace Platform;

namespace {
void show(const Ref<SceneObject>& object, bool visible) {
    if (object)
        object->setActive(visible);
}
} // namespace

StartGame::StartGame() {
    onMessage("OnClick", &StartGame::OnClick);
}

void StartGame::awake() {
    ShowLanguageArtwork();
}

void StartGame::onEnable() {
    // Zero means no listener is held, so a repeated enable does not register a second one.
    if (m_localizeListener != 0)
        return;
    Ref<StartGame> self = this;
    m_localizeListener = Localization::addLocalizeListener([self] {
        if (self)
            self->ShowLanguageArtwork();
    });
}

void StartGame::onDisable() {
    if (m_localizeListener != 0)
        Localization::removeLocalizeListener(m_localizeListener);
    m_localizeListener = 0;
}

void StartGame::ShowLanguageArtwork() {
    const std::string& language = Localization::language();
    // A prefix test: "en-US" counts as English; with "fr" neither matches and the objects stay as
    // they are.
    bool english = language.rfind("en", 0) == 0;
    bool chinese = language.rfind("zh", 0) == 0;
    if (!english && !chinese)
        return;
    show(logoEn, english);
    show(startEn, english);
    show(logoZh, chinese);
    show(startZh, chinese);
}

void StartGame::OnClick() {
    show(startZh, false);
    if (GameManager::instance)
        GameManager::instance->HomeGoShop();
}

} // namespace Corvane::Velomir
