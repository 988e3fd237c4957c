#include "flow/H_ManagerCreater.h"

#include "flow/LoadingController.h"
#include "platform/anim/CameraFader.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"

namespace Corvane::Velomir {

using namespace Platform;

void H_ManagerCreater::awake() {
    startTask(CreateManager());
}

Task H_ManagerCreater::CreateManager() {
    co_await Wait::seconds(2.0);
    if (Camera* camera = Camera::main(engine()))
        if (auto* fader = camera->object().getComponent<CameraFader>())
            fader->fadeOut(2.0f, false);
    co_await Wait::seconds(2.0);
    // A game manager that survived from an earlier boot is the one in use.
    if (engine().find("GameManager"))
        co_return;
    SceneObject* manager = engine().instantiate(ManagerObj);
    if (!manager) {
        Log::error("The game manager could not be created from " + ManagerObj.name);
        co_return;
    }
    manager->setName("GameManager");
    // Booted like this, the game takes the player through its screens from the start.
    if (auto* loading = manager->getComponent<LoadingController>())
        loading->playStartScreens = true;
}

} // namespace Corvane::Velomir
