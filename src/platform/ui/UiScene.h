#pragma once
// The enabled canvases of an engine, in the order they were enabled.
#include <vector>

namespace Corvane::Velomir::Platform {

class Engine;
class Canvas;

class UiScene {
public:
    static UiScene& of(Engine& engine);
    static void forget(Engine& engine);
    const std::vector<Canvas*>& canvases() const { return m_canvases; }
    void add(Canvas* c) { m_canvases.push_back(c); }
    void remove(Canvas* c) { std::erase(m_canvases, c); }

private:
    std::vector<Canvas*> m_canvases;
};

} // namespace Corvane::Velomir::Platform
