/*
 * Keeps the emitter 60 units straight above the main camera in the late update, and leaves it in
 * place when no main camera exists.
 */
#include "content/Snowfall.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace Corvane::Velomir::Content {

void Snowfall::lateUpdate() {
    if (Platform::Camera* camera = Platform::Camera::main(engine()))
        object().transform().setPosition(camera->object().transform().position() +
                                         glm::vec3(0.0f, 60.0f, 0.0f));
}

} // namespace Corvane::Velomir::Content
