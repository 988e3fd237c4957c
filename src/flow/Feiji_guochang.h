#pragma once
// The transition aeroplane that flies past the camera when the player leaves the home screen and
// when a level ends. Four seconds into its flight it calls back, and the caller changes screens.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {
class Animation;
}

namespace Corvane::Velomir {

class Feiji_guochang : public Platform::Component {
public:
    Feiji_guochang();

    Platform::Ref<Platform::Animation> animation;
    Platform::Ref<Platform::SceneObject> meshRendererGo;
    std::function<void()> TriggerFunc;

    void Feiji_guochang_EnableAnimation(std::function<void()> callback);
    void Trigger_3s_Code();
    void ResetGuoChangFeiJi();
    void CancelEvents();

protected:
    void awake() override;

private:
    void AddEvents();
};

} // namespace Corvane::Velomir
