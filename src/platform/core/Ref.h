#pragma once
// Weak references between scene objects and components. A Ref reads as empty once its target has
// been destroyed (at the end of the frame that asked for it); it never dangles.
#include <memory>

namespace Corvane::Velomir::Platform {

// Shared by an object and every Ref to it; cleared when the object is destroyed.
struct Lifeline {
    bool alive = true;
};

class Lifetime {
public:
    Lifetime() : m_life(std::make_shared<Lifeline>()) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    ~Lifetime() { m_life->alive = false; }

    const std::shared_ptr<Lifeline>& lifeline() const { return m_life; }
    bool alive() const { return m_life->alive; }
    void end() { m_life->alive = false; }

private:
    std::shared_ptr<Lifeline> m_life;
};

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // T must expose lifeline() (scene objects and components do).
    Ref(T* target) {
        if (target) {
            m_target = target;
            m_life = target->lifeline();
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : m_target(other.get()), m_life(other.m_life) {
        if (!m_target)
            m_life.reset();
    }

    T* get() const { return (m_life && m_life->alive) ? m_target : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }
    void reset() {
        m_target = nullptr;
        m_life.reset();
    }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    template <class U> friend class Ref;
    T* m_target = nullptr;
    std::shared_ptr<Lifeline> m_life;
};

} // namespace Corvane::Velomir::Platform
