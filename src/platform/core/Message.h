#pragma once
// Calls by method name. Each component class registers the handlers it answers to; a message
// carries at most one argument.
#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Corvane::Velomir::Platform {

using MessageArg = std::any;

enum class MessageOptions { RequireReceiver, DontRequireReceiver };

class MessageTable {
public:
    using Handler = std::function<void(const MessageArg&)>;
    void add(std::string name, Handler handler) {
        m_entries.emplace_back(std::move(name), std::move(handler));
    }
    const Handler* find(std::string_view name) const {
        for (const auto& [n, h] : m_entries)
            if (n == name)
                return &h;
        return nullptr;
    }
    bool empty() const { return m_entries.empty(); }

private:
    std::vector<std::pair<std::string, Handler>> m_entries;
};

} // namespace Corvane::Velomir::Platform
