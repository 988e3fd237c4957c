#pragma once
// "RimPractice": a bonus scene for learning the tap controls. The aeroplane sits on the rim of the
// circle around the path; a tap on the other half of the screen throws it across with a spin, a
// finger on its own half slides it along the rim. Rings appear round the rim one after another and
// the aeroplane collects them; the back button (or the back key) returns home.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class Engine;
class SceneObject;
class Text;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Content {

inline constexpr const char* kRimPracticeScene = "RimPractice";

// Puts a target ring on the rim and moves it on when the aeroplane reaches it.
class RimPracticeTargets : public Platform::Component {
public:
    Platform::Ref<Platform::SceneObject> plane;
    Platform::Ref<Platform::SceneObject> ring;
    Platform::Ref<Platform::Text> counter;
    float radius = 43.3f;
    // The aeroplane collects a ring within this distance.
    float reach = 7.0f;
    int collected = 0;
    // The ring's angle on the rim, degrees from the right, counter-clockwise.
    float angle = 0.0f;

    // Moves the ring to a new place, at least a quarter turn from the last.
    void NextTarget();

protected:
    void start() override;
    void update() override;
};

void RegisterRimPractice(Platform::Engine& engine);

// A small button ("rimPractice") at the bottom left of a 1280 x 720 canvas that opens the practice.
Platform::SceneObject& AddRimPracticeButton(Platform::SceneObject& canvas);

// Leaves the practice for the home screen (through the game's loading screen when it runs).
void LeaveRimPractice(Platform::Engine& engine);

} // namespace Corvane::Velomir::Content
