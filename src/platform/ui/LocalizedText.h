#pragma once
// A text that follows the language: it shows the translation of its term (with its arguments in the
// {0} placeholders) and writes it again whenever the language changes, so a change on the settings
// panel switches every text on screen at once. A text hidden during the change catches up when it
// shows again. Texts whose words their owner composes (several terms, a figure that changes) set
// `onLocalize` instead; it runs at the same moments.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {

class Text;

class LocalizedText : public Component {
public:
    // Adds one to the text's object (or takes the one there) with this term.
    static LocalizedText& attach(Text& text, std::string term, std::vector<std::string> arguments = {});

    const std::string& term() const { return m_term; }
    const std::vector<std::string>& arguments() const { return m_arguments; }
    void setTerm(std::string term, std::vector<std::string> arguments = {});
    void setArguments(std::vector<std::string> arguments);
    // Runs instead of writing the term's text.
    void setOnLocalize(std::function<void()> onLocalize);

    // Writes the text in the current language now.
    void OnLocalize();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    Text* target() const;

    std::string m_term;
    std::vector<std::string> m_arguments;
    std::function<void()> m_onLocalize;
    int m_listener = 0;
};

} // namespace Corvane::Velomir::Platform
