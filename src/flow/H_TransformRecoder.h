#pragma once
// Records samples of a flying transform as note keys (time, world position, world rotation), for
// authoring note positions by flying the path once. Nothing starts it in play.
#include <vector>

#include "notes/NoteKey.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

class H_TransformRecoder : public Platform::Component {
public:
    // The object whose transform is sampled; held weakly, as the aeroplane may go with its scene.
    Platform::Ref<Platform::SceneObject> flightPlane;
    std::vector<Notes::NoteKey> noteKeys;

    // Waits timeInterval seconds, then appends the sample for lastRecodeTime + timeInterval.
    Platform::Task TimeGoing(float timeInterval, float lastRecodeTime);
};

} // namespace Corvane::Velomir
