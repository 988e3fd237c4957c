/*
 * Lays out, draws and hit-tests the canvases by one shared walk down their object trees. A pass
 * sorts the root canvases, processCanvas() sets up a root's rectangle and matrix, then walk()
 * places each object and visit() handles its graphics and goes on to the children. The Walk passed
 * along says whether graphics are drawn into a list or recorded as hits; placement happens either
 * way. Raycasts read the hits backwards, so the collecting order has to match the drawing order.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"
#include "platform/input/EventSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderScene.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiScene.h"

namespace Corvane::Velomir::Platform {

UiSystem::UiSystem(Engine& engine) : m_engine(engine) {
    m_canvases.reserve(32);
    m_hits.reserve(256);
    attach();
}

UiSystem::~UiSystem() {
    // While the engine tears down its subsystems it no longer lists them; nothing to detach then.
    if (RenderSystem* rs = m_engine.subsystem<RenderSystem>(); rs && rs == m_render)
        rs->removeUiHook(this);
    if (EventSystem* es = m_engine.subsystem<EventSystem>(); es && es == m_events)
        es->removeRaycaster(*this);
    UiScene::forget(m_engine);
}

void UiSystem::attach() {
    // Whichever of the render and event systems exists by now (or by the first frame) hears of us.
    if (!m_render) {
        m_render = m_engine.subsystem<RenderSystem>();
        if (m_render)
            m_render->addUiHook(this);
    }
    if (!m_events) {
        m_events = m_engine.subsystem<EventSystem>();
        if (m_events)
            m_events->addRaycaster(*this);
    }
}

void UiSystem::afterClocks(Engine&) {
    // Each call looks only for a system not yet found, so neither gets registered twice.
    attach();
}

glm::ivec2 UiSystem::frameSize() const {
    if (m_render)
        return m_render->targetSize();
    return Camera::defaultScreenSize;
}

void UiSystem::sortedCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    // Only roots are listed, as walk() reaches the objects below them. The stable sort leaves
    // canvases of equal sortingOrder in the order they were enabled.
    for (Canvas* c : UiScene::of(m_engine).canvases())
        if (c->isRootCanvas())
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

namespace {
// A screen-space camera canvas whose camera is gone or off draws as an overlay.
bool drawsAsOverlay(const Canvas& c) {
    if (c.renderMode == CanvasMode::ScreenSpaceOverlay)
        return true;
    if (c.renderMode == CanvasMode::ScreenSpaceCamera) {
        Camera* cam = c.camera();
        return !cam || !cam->isActiveAndEnabled();
    }
    return false;
}
} // namespace

void UiSystem::processCanvas(Canvas& canvas, const glm::vec4& pixelRect, Walk& w) {
    SceneObject& root = canvas.object();
    RectTransform* rt = root.getComponent<RectTransform>();
    Rect rect;
    glm::mat4 m;
    w.canvas = &canvas;
    if (canvas.renderMode == CanvasMode::WorldSpace) {
        glm::vec2 size = rt ? rt->sizeDelta : glm::vec2(100.0f);
        glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
        rect = {-pivot * size, size};
        m = root.transform().localToWorldMatrix();
        w.pixelsPerUnit = std::max(canvas.dynamicPixelsPerUnit, 1e-3f);
        w.world = true;
    } else {
        glm::vec2 pixels{pixelRect.z, pixelRect.w};
        // For 1920x1080 pixels and a scale of 1.5 the canvas is 1280x720 units, centred on its
        // origin. The matrix scales first and then moves to the middle, so the corner (640, 360)
        // lands on 640 * 1.5 + 960 = 1920 and 360 * 1.5 + 540 = 1080.
        float s = canvas.effectiveScale(pixels);
        glm::vec2 size = pixels / s;
        rect = {-size * 0.5f, size};
        m = glm::translate(glm::mat4(1.0f),
                           glm::vec3(pixelRect.x + pixels.x * 0.5f, pixelRect.y + pixels.y * 0.5f, 0.0f));
        m = glm::scale(m, glm::vec3(s, s, 1.0f));
        if (rt)
            rt->sizeDelta = size;
        w.pixelsPerUnit = s;
        w.world = false;
    }
    if (rt)
        rt->setLayoutResult(rect, m, &canvas);
    // The root goes straight to visit(), because walk() would call layout() and overwrite the
    // root's local position.
    visit(root, m, rect, 1.0f, true, w);
}

void UiSystem::walk(SceneObject& o, const glm::mat4& parent, const Rect& parentRect, float alpha, bool blocks,
                    Walk& w) {
    // Cuts off the whole subtree, whose rectangles keep the results of an earlier pass.
    if (!o.activeInHierarchy() || o.pendingDestroy())
        return;
    RectTransform* rt = o.getComponent<RectTransform>();
    Rect rect;
    if (rt) {
        // layout() writes the local position, so it has to run before localMatrix() is read below.
        rt->layout(parentRect);
        rect = rt->rect();
    } else {
        // Without a rectangle of its own an object spans its parent's.
        glm::vec2 p{o.transform().localPosition()};
        // Subtracting p cancels the move in the matrix: with a parent min of -100 and p at 30 the
        // min is -130, which maps back to -100 if the object is neither rotated nor scaled.
        rect = {parentRect.min - p, parentRect.size};
    }
    glm::mat4 m = parent * o.transform().localMatrix();
    if (rt)
        rt->setLayoutResult(rect, m, w.canvas);
    visit(o, m, rect, alpha, blocks, w);
}

void UiSystem::visit(SceneObject& o, const glm::mat4& m, const Rect& rect, float alpha, bool blocks,
                     Walk& w) {
    if (CanvasGroup* g = o.getComponent<CanvasGroup>(); g && g->isActiveAndEnabled()) {
        // Alphas multiply down the tree, 0.5 inside 0.5 giving 0.25, and a group that does not
        // block raycasts switches them off for what lies below. A group with ignoreParentGroups
        // starts both afresh.
        alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
        blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
    }
    for (const auto& c : o.components()) {
        auto* graphic = dynamic_cast<Graphic*>(c.get());
        if (!graphic || !graphic->isActiveAndEnabled())
            continue;
        if (w.list) {
            m_draw.list = w.list;
            m_draw.matrix = m;
            m_draw.alpha = alpha;
            m_draw.pixelsPerUnit = w.pixelsPerUnit;
            graphic->draw(m_draw, rect);
        }
        // Parents are recorded before children and earlier siblings before later ones, so a later
        // entry lies on top. Alpha plays no part, so a fully transparent graphic can still catch
        // the pointer.
        if (w.hits && graphic->raycastTarget && blocks)
            w.hits->push_back({&o, rect, m, w.world, w.camera});
    }
    const auto& children = o.children();
    for (std::size_t i = 0; i < children.size(); ++i)
        walk(*children[i], m, rect, alpha, blocks, w);
}

void UiSystem::collectCameraUi(const Camera& camera, UiDrawList& screen, UiDrawList& world) {
    sortedCanvases(m_canvases);
    for (Canvas* c : m_canvases) {
        Walk w;
        w.camera = &camera;
        if (c->renderMode == CanvasMode::WorldSpace) {
            int layer = c->object().layer();
            // The bounds keep the shift defined; a layer outside 0 to 31 skips the mask and is
            // drawn for every camera.
            if (layer >= 0 && layer < 32 && !(camera.cullingMask & (1u << layer)))
                continue;
            w.list = &world;
            processCanvas(*c, camera.pixelRect(), w);
        } else if (c->renderMode == CanvasMode::ScreenSpaceCamera && c->camera() == &camera &&
                   !drawsAsOverlay(*c)) {
            w.list = &screen;
            processCanvas(*c, camera.pixelRect(), w);
        }
    }
}

void UiSystem::collectOverlayUi(glm::ivec2 size, UiDrawList& overlay) {
    sortedCanvases(m_canvases);
    for (Canvas* c : m_canvases) {
        if (!drawsAsOverlay(*c))
            continue;
        Walk w;
        w.list = &overlay;
        processCanvas(*c, glm::vec4(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)), w);
    }
}

void UiSystem::collectHits(std::vector<Target>& hits) {
    hits.clear();
    sortedCanvases(m_canvases);
    glm::ivec2 size = frameSize();
    glm::vec4 full{0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)};
    // The drawing order: world-space canvases, then each camera's canvases by camera depth, then the
    // overlays; what comes later lies on top.
    Camera* main = Camera::main(m_engine);
    // A world-space hit needs a camera to cast the pointer's ray, so without one the canvas is
    // neither placed nor hit in this pass.
    for (Canvas* c : m_canvases)
        if (c->renderMode == CanvasMode::WorldSpace && (c->camera() || main)) {
            Walk w;
            w.hits = &hits;
            w.camera = c->camera() ? c->camera() : main;
            processCanvas(*c, full, w);
        }
    // Sorting works on the member, so the scene's own camera list keeps its order.
    m_cameras = RenderScene::of(m_engine).cameras();
    std::stable_sort(m_cameras.begin(), m_cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (Camera* cam : m_cameras)
        for (Canvas* c : m_canvases)
            if (c->renderMode == CanvasMode::ScreenSpaceCamera && c->camera() == cam && !drawsAsOverlay(*c)) {
                Walk w;
                w.hits = &hits;
                w.camera = cam;
                processCanvas(*c, cam->pixelRect(), w);
            }
    for (Canvas* c : m_canvases)
        if (drawsAsOverlay(*c)) {
            Walk w;
            w.hits = &hits;
            processCanvas(*c, full, w);
        }
}

void UiSystem::layout() {
    // The hits are a by-product here; the walk is run for the placement it does.
    collectHits(m_hits);
}

bool UiSystem::hitTest(const Target& t, const glm::vec2& screen) {
    glm::vec2 local;
    if (t.world) {
        if (!t.camera)
            return false;
        Ray ray = t.camera->screenPointToRay(screen);
        // Finds where the pointer's ray meets the rectangle's plane as
        // RectTransform::screenPointToLocal() does, but with the camera and matrix recorded for
        // this hit.
        glm::mat3 m(glm::vec3(t.matrix[0]), glm::vec3(t.matrix[1]), -ray.direction);
        if (std::abs(glm::determinant(m)) < 1e-12f)
            return false;
        glm::vec3 uvt = glm::inverse(m) * (ray.origin - glm::vec3(t.matrix[3]));
        if (uvt.z < 0.0f)
            return false;
        local = glm::vec2(uvt);
    } else {
        glm::mat2 m{glm::vec2(t.matrix[0]), glm::vec2(t.matrix[1])};
        // A rectangle scaled to nothing (a closed panel) catches no pointer.
        if (std::abs(glm::determinant(m)) < 1e-12f)
            return false;
        local = glm::inverse(m) * (screen - glm::vec2(t.matrix[3]));
    }
    return t.rect.contains(local);
}

SceneObject* UiSystem::raycast(glm::vec2 screenPoint) {
    // Collected anew on each call, so the answer fits the current positions; the last hit
    // collected is the topmost.
    collectHits(m_hits);
    for (auto it = m_hits.rbegin(); it != m_hits.rend(); ++it)
        if (hitTest(*it, screenPoint))
            return it->object;
    return nullptr;
}

void UiSystem::raycastAll(glm::vec2 screenPoint, std::vector<SceneObject*>& out) {
    out.clear();
    collectHits(m_hits);
    // Fills the list from the topmost object down.
    for (auto it = m_hits.rbegin(); it != m_hits.rend(); ++it)
        if (hitTest(*it, screenPoint))
            out.push_back(it->object);
}

} // namespace Corvane::Velomir::Platform
