#pragma once
// Canvases and elements for UI tests. Without a render system the frame is the cameras' default
// 1280x720.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace Corvane::Velomir::Testing {

inline Platform::Canvas& makeCanvas(Platform::Engine& engine, const char* name, int sortingOrder = 0) {
    Platform::SceneObject& o = engine.createObject(name);
    o.addComponent<Platform::RectTransform>();
    auto& canvas = o.addComponent<Platform::Canvas>();
    canvas.sortingOrder = sortingOrder;
    return canvas;
}

// An element anchored at one point of its parent (0,0 bottom left .. 1,1 top right).
inline Platform::SceneObject& makeElement(Platform::Engine& engine, const char* name,
                                          Platform::SceneObject& parent, glm::vec2 anchor, glm::vec2 position,
                                          glm::vec2 size) {
    Platform::SceneObject& o = engine.createObject(name, &parent.transform());
    o.addComponent<Platform::RectTransform>().place(anchor, position, size);
    return o;
}

inline Platform::Image& makeImage(Platform::Engine& engine, const char* name, Platform::SceneObject& parent,
                                  glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                                  glm::vec4 color = glm::vec4(1.0f)) {
    auto& image = makeElement(engine, name, parent, anchor, position, size).addComponent<Platform::Image>();
    image.setColor(color);
    return image;
}

} // namespace Corvane::Velomir::Testing
