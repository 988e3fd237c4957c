/*
 * Traces a moving pivot as a chain of line objects and thins that chain out by animation time.
 * Step runs on the physics step: it opens a line through AddNewLine and adds vertices through
 * AddNewPoint, with prePoint carrying the last vertex from one line to the next. AddNewLine stamps
 * each line's PathLineController with the animation time, which that controller then compares with
 * its parent's animation to show, hide or destroy the line.
 */
#include "notes/tools/DrawFlyerPath.h"

#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/LineRenderer.h"

namespace Corvane::Velomir::Notes {

namespace {
float StateTime(Platform::Animation* animation) {
    if (!animation)
        return 0.0f;
    Platform::AnimationState* state = animation->currentClipState();
    return state ? state->time : 0.0f;
}
} // namespace

void PathLineController::start() {
    if (Platform::SceneObject* parent = object().parent())
        if (auto* holder = parent->getComponent<PathLineControllerHolder>())
            if (Platform::Animation* animation = holder->animation.get()) {
                m_animation = animation;
                animationState = animation->currentClipState();
            }
    lineRenderer = object().getComponent<Platform::LineRenderer>();
}

void PathLineController::update() {
    // Checked on every 200th frame only, so a change can come late. A line stamped 30 is shown
    // once the animation passes 20 and destroyed once it passes 41.
    if (engine().time().frameCount % 200 != 0 || !m_animation || !animationState)
        return;
    const float now = animationState->time;
    if (now > createTime + 11.0f) {
        engine().destroy(object());
        return;
    }
    if (Platform::LineRenderer* line = lineRenderer.get())
        line->setEnabled(createTime < now + 10.0f);
}

void DrawFlyerPath::start() {
    animation = object().getComponent<Platform::Animation>();
    // AddNewLine uses prePoint as the first vertex, so it has to be set first.
    prePoint = transform().position();
    AddNewLine();
    if (auto* physics = engine().subsystem<Platform::PhysicsSystem>())
        physics->onFixedStep(*this, [this](float dt) { Step(dt); });
}

void DrawFlyerPath::AddNewLine() {
    Platform::SceneObject* container = Container.get();
    Platform::SceneObject& line = engine().createObject("line_" + std::to_string(lineCounter),
                                                        container ? &container->transform() : nullptr);
    ++lineCounter;
    auto& controller = line.addComponent<PathLineController>();
    controller.createTime = StateTime(animation.get());
    pathLineController = &controller;
    auto& renderer = line.addComponent<Platform::LineRenderer>();
    renderer.setPositions({prePoint});
    renderer.startWidth = lineWidth;
    renderer.endWidth = lineWidth;
    if (m_material)
        renderer.setMaterial(m_material);
    lineRenderer = &renderer;
    // Vertex 0 is already taken by prePoint.
    posPointor = 1;
}

void DrawFlyerPath::AddNewPoint(const glm::vec3& pos) {
    Platform::LineRenderer* line = lineRenderer.get();
    if (!line)
        return;
    line->setPositionCount(static_cast<std::size_t>(posPointor) + 1);
    line->setPosition(static_cast<std::size_t>(posPointor), pos);
    ++posPointor;
    prePoint = pos;
}

void DrawFlyerPath::Step(float dt) {
    timePassed += dt;
    // The sum must exceed 10: steps of 0.25 s open a line on the 41st, and the 0.25 left over is
    // dropped.
    if (timePassed > 10.0f) {
        timePassed = 0.0f;
        AddNewLine();
    }
    // Every 10th step of the physics, which is where this runs.
    if (++m_steps % 10 == 0)
        if (Platform::SceneObject* traced = pivot.get())
            AddNewPoint(traced->transform().position());
}

} // namespace Corvane::Velomir::Notes
