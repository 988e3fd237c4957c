#pragma once
// Shows the selected aeroplane: one object per aeroplane, only the selected one active.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

class CurrentSelect : public Platform::Component {
public:
    std::vector<Platform::Ref<Platform::SceneObject>> flights;
    int mCurrentIndex = 0;

    void UpdateCurrent(int index);
};

} // namespace Corvane::Velomir
