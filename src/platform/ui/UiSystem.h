#pragma once
// The UI subsystem: lays out every canvas, hands the renderer what to draw (after each camera's
// scene for the canvases that belong to it, then the overlay canvases, in sorting order and within a
// canvas in hierarchy order), and answers the event system's question "which UI element is under
// this point" (UiRaycaster: frame pixels, origin bottom left, y up).
//
// It hooks itself into the render system (drawing) and the event system (as a UI raycaster) that
// exist when it is added or at the latest by the first frame's clock step:
//   engine.addSubsystem<RenderSystem>(engine, options);
//   engine.addSubsystem<EventSystem>();
//   engine.addSubsystem<UiSystem>(engine);
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/PointerEvents.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Corvane::Velomir::Platform {

class Canvas;
class Camera;
class RenderSystem;
class EventSystem;

class UiSystem : public Subsystem, public UiRenderHook, public UiRaycaster {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The top-most raycast target under the point, or nothing.
    SceneObject* raycast(glm::vec2 screenPoint) override;
    // Every raycast target under the point, top-most first.
    void raycastAll(glm::vec2 screenPoint, std::vector<SceneObject*>& out);
    // Brings every rectangle up to date for the current frame size (drawing and raycasts do it).
    void layout();
    glm::ivec2 frameSize() const;

    void collectCameraUi(const Camera& camera, UiDrawList& screen, UiDrawList& world) override;
    void collectOverlayUi(glm::ivec2 frameSize, UiDrawList& overlay) override;

    void afterClocks(Engine& engine) override;

private:
    struct Target {
        SceneObject* object;
        Rect rect;
        glm::mat4 matrix;
        bool world;
        const Camera* camera;
    };
    struct Walk {
        UiDrawList* list = nullptr;
        std::vector<Target>* hits = nullptr;
        Canvas* canvas = nullptr;
        float pixelsPerUnit = 1.0f;
        bool world = false;
        const Camera* camera = nullptr;
    };
    void attach();
    void processCanvas(Canvas& canvas, const glm::vec4& pixelRect, Walk& walk);
    void walk(SceneObject& o, const glm::mat4& parent, const Rect& parentRect, float alpha, bool blocks,
              Walk& w);
    void visit(SceneObject& o, const glm::mat4& m, const Rect& rect, float alpha, bool blocks, Walk& w);
    void sortedCanvases(std::vector<Canvas*>& out) const;
    void collectHits(std::vector<Target>& hits);
    static bool hitTest(const Target& t, const glm::vec2& screen);

    Engine& m_engine;
    RenderSystem* m_render = nullptr;
    EventSystem* m_events = nullptr;
    std::vector<Canvas*> m_canvases;
    std::vector<Camera*> m_cameras;
    std::vector<Target> m_hits;
    UiDrawContext m_draw;
};

} // namespace Corvane::Velomir::Platform
