#include "notes/H_PreFlight.h"

#include "platform/anim/Animation.h"
#include "platform/core/Log.h"

namespace Corvane::Velomir {

using namespace Platform;

void H_PreFlight::StartFly() {
    if (myAnimation && !PlaceMarker()) {
        Log::error("The pre-flight marker has no path named " + sceneAnimName);
        myAnimation->play();
    }
    startTask(PlayFlightNextFrame());
}

bool H_PreFlight::PlaceMarker() {
    AnimationState* state = myAnimation ? myAnimation->findState(sceneAnimName) : nullptr;
    if (!state)
        return false;
    // Stopped first: a fresh start shows exactly the time set, even when it is the time the state
    // already has (a plain time write of an unchanged value would just play on).
    myAnimation->stop(sceneAnimName);
    state->time = startTime + flightTakeOffDelay;
    state->speed = speed;
    myAnimation->setClip(state->clip());
    // By name: the same clip may sit under several names, and this is the one the level flies.
    myAnimation->play(sceneAnimName);
    return true;
}

Task H_PreFlight::PlayFlightNextFrame() {
    co_await Wait::seconds(0.0);
    if (flightAnimation) {
        // From the start (or a practice's point), even if a previous flight left its path running
        // (stop rewinds). The pace is set every time: the rig's path is shared by every flight.
        flightAnimation->stop();
        if (AnimationState* state = flightAnimation->currentClipState()) {
            state->time = startTime;
            state->speed = speed;
        }
        flightAnimation->play();
    }
    // The marker would move on by one frame while the aeroplane waits for its start: start it
    // again with the aeroplane, or every note would hang one frame's flight too far along the path.
    PlaceMarker();
}

Task H_PreFlight::TakeOffAfterSeconds(float delayTime, Ref<Animation> animation) {
    co_await Wait::seconds(delayTime);
    if (animation)
        animation->play();
}

} // namespace Corvane::Velomir
