#pragma once
// Starts a level's flight: plays the path on a pre-flight marker that runs flightTakeOffDelay
// seconds ahead of the aeroplane, and the aeroplane's own path one frame later. Notes are placed
// where the marker is, so they hang where the aeroplane will be at their time.
#include <string>

#include "platform/core/Component.h"

namespace Corvane::Velomir::Platform {
class Animation;
}

namespace Corvane::Velomir {

class H_PreFlight : public Platform::Component {
public:
    float flightTakeOffDelay = 1.0f;
    Platform::Ref<Platform::Animation> myAnimation;
    Platform::Ref<Platform::Animation> flightAnimation;
    std::string sceneAnimName;
    // Where on the path the aeroplane starts (path seconds) and the pace it flies it at: a practice
    // starts later along the path and may fly it slower; the marker keeps its lead in path seconds.
    float startTime = 0.0f;
    float speed = 1.0f;

    void StartFly();
    Platform::Task TakeOffAfterSeconds(float delayTime, Platform::Ref<Platform::Animation> animation);

private:
    Platform::Task PlayFlightNextFrame();
    // Plays the marker's path from flightTakeOffDelay; false when it has no path of that name.
    bool PlaceMarker();
};

} // namespace Corvane::Velomir
