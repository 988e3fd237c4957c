#pragma once
// Listener lists for widget events (a button's click, a toggle's or slider's new value). Listeners
// run in the order they were added; removing one during a call takes effect at once.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace Corvane::Velomir::Platform {

template <class... Args> class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    int addListener(Listener listener) {
        int id = m_nextId++;
        m_listeners.emplace_back(id, std::move(listener));
        return id;
    }
    void removeListener(int id) {
        for (auto& [lid, fn] : m_listeners)
            if (lid == id)
                fn = nullptr;
        compact();
    }
    void removeAllListeners() {
        for (auto& entry : m_listeners)
            entry.second = nullptr;
        compact();
    }
    std::size_t listenerCount() const {
        std::size_t n = 0;
        for (const auto& entry : m_listeners)
            n += entry.second ? 1 : 0;
        return n;
    }
    void invoke(Args... args) {
        ++m_depth;
        // Listeners added while calling wait for the next call.
        const std::size_t count = m_listeners.size();
        for (std::size_t i = 0; i < count && i < m_listeners.size(); ++i)
            if (m_listeners[i].second) {
                auto fn = m_listeners[i].second; // a listener may remove itself
                fn(args...);
            }
        --m_depth;
        compact();
    }

private:
    void compact() {
        if (m_depth == 0)
            std::erase_if(m_listeners, [](const auto& e) { return !e.second; });
    }
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextId = 1;
    int m_depth = 0;
};

} // namespace Corvane::Velomir::Platform
