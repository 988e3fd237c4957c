/*
 * Takes one sample per TimeGoing call, or none if flightPlane is gone after the wait; 2.0 plus an
 * interval of 0.5 stamps 2.5.
 */
#include "flow/H_TransformRecoder.h"

#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

using namespace Platform;

Task H_TransformRecoder::TimeGoing(float timeInterval, float lastRecodeTime) {
    co_await Wait::seconds(timeInterval);
    if (flightPlane)
        noteKeys.emplace_back(lastRecodeTime + timeInterval, flightPlane->transform().position(),
                              flightPlane->transform().rotation());
}

} // namespace Corvane::Velomir
