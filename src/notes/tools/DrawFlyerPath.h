#pragma once
// Draws the flight path as lines while its animation flies a pivot along it: a vertex every 10th
// physics step, a new line object every 10 seconds, each line shown for the 10 seconds around its
// time on the animation (PathLineController).
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"

namespace Corvane::Velomir::Platform {
class Animation;
class AnimationState;
class LineRenderer;
class SceneObject;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Notes {

class PathLineController;

// On the parent of the line objects: the animation their times are on. Without one, every line
// stays: the whole route.
class PathLineControllerHolder : public Platform::Component {
public:
    Platform::Ref<Platform::Animation> animation;
};

class PathLineController : public Platform::Component {
public:
    float createTime = 0.0f;
    Platform::AnimationState* animationState = nullptr;
    Platform::Ref<Platform::LineRenderer> lineRenderer;

protected:
    void start() override;
    void update() override;

private:
    Platform::Ref<Platform::Animation> m_animation;
};

class DrawFlyerPath : public Platform::Component {
public:
    Platform::Ref<Platform::SceneObject> pivot;
    Platform::Ref<Platform::SceneObject> Container;
    Platform::MaterialPtr m_material;
    glm::vec3 prePoint{0.0f};
    Platform::Ref<Platform::Animation> animation;
    Platform::Ref<PathLineController> pathLineController;
    Platform::Ref<Platform::LineRenderer> lineRenderer;
    int posPointor = 0;
    int lineCounter = 0;
    float timePassed = 0.0f;
    float lineWidth = 1.5f;

    // Starts a line object at the last point.
    void AddNewLine();
    void AddNewPoint(const glm::vec3& pos);
    // One physics step of dt seconds.
    void Step(float dt);

protected:
    void start() override;

private:
    int m_steps = 0;
};

} // namespace Corvane::Velomir::Notes
