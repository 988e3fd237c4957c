#pragma once
// The shop: a cosy hangar room by day ("Shop") and by night ("Shop_rian"). The camera faces the
// room with the desk where the level book lies, the crystal counter on the wall and the world
// buttons of the menus; turned towards the shelf it faces the four aeroplanes' stands.
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {
class Engine;
}

namespace Corvane::Velomir::Content {

void RegisterShopScenes(Platform::Engine& engine);

// Beside the crystal video sign: a shop opened before the video service had its first video (the
// game that follows a watched replay opens straight on the shop) shows the sign once a video is
// ready. Only until the sign has been seen: after that it hides and shows itself.
class CrystalVideoSignWait : public Platform::Component {
public:
    Platform::Ref<Platform::SceneObject> sign;

protected:
    void update() override;

private:
    bool m_seen = false;
};

} // namespace Corvane::Velomir::Content
