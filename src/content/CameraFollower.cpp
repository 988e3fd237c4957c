/*
 * Copies the main camera's position, not its rotation, in lateUpdate; without a main camera the
 * object stays put.
 */
#include "content/CameraFollower.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace Corvane::Velomir::Content {

void CameraFollower::lateUpdate() {
    if (Platform::Camera* camera = Platform::Camera::main(engine()))
        transform().setPosition(camera->transform().position());
}

} // namespace Corvane::Velomir::Content
