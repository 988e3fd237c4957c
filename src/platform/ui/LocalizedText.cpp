/*
 * Keeps a Text on the same object in step with the language. The setters, enabling and the
 * language listener all end in OnLocalize(), which either runs the owner's callback or formats the
 * term.
 */
#include "platform/ui/LocalizedText.h"

#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir::Platform {

LocalizedText& LocalizedText::attach(Text& text, std::string term, std::vector<std::string> arguments) {
    auto* localized = text.object().getComponent<LocalizedText>();
    if (!localized)
        localized = &text.object().addComponent<LocalizedText>();
    localized->setTerm(std::move(term), std::move(arguments));
    return *localized;
}

void LocalizedText::setTerm(std::string term, std::vector<std::string> arguments) {
    // Both are replaced together, so leaving out the arguments clears the previous ones.
    m_term = std::move(term);
    m_arguments = std::move(arguments);
    OnLocalize();
}

void LocalizedText::setArguments(std::vector<std::string> arguments) {
    m_arguments = std::move(arguments);
    OnLocalize();
}

void LocalizedText::setOnLocalize(std::function<void()> onLocalize) {
    m_onLocalize = std::move(onLocalize);
    OnLocalize();
}

Text* LocalizedText::target() const {
    return object().getComponent<Text>();
}

void LocalizedText::OnLocalize() {
    // The callback wins even when a term is set; clearing it brings the term back.
    if (m_onLocalize) {
        // A copy: the callback may replace itself.
        std::function<void()> callback = m_onLocalize;
        callback();
        return;
    }
    if (m_term.empty())
        return;
    if (Text* text = target())
        text->setText(Localization::format(m_term, m_arguments));
}

void LocalizedText::onEnable() {
    // Zero means not registered, so enabling twice cannot add a second listener.
    if (m_listener == 0) {
        // The listener holds a checked reference instead of a bare pointer, so it does nothing
        // once the component is gone.
        Ref<LocalizedText> self = this;
        m_listener = Localization::addLocalizeListener([self] {
            if (self)
                self->OnLocalize();
        });
    }
    OnLocalize();
}

void LocalizedText::onDisable() {
    if (m_listener != 0)
        Localization::removeLocalizeListener(m_listener);
    m_listener = 0;
}

} // namespace Corvane::Velomir::Platform
