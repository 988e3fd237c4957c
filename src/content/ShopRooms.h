#pragma once
// The shop: a cosy hangar room by day ("Shop") and by night ("Shop_rian"). The camera faces the
// room with the desk where the level book lies, the crystal counter on the wall and the world
// buttons of the menus; turned towards the shelf it faces the four aeroplanes' stands.
namespace Corvane::Velomir::Platform {
class Engine;
}

namespace Corvane::Velomir::Content {

void RegisterShopScenes(Platform::Engine& engine);

} // namespace Corvane::Velomir::Content
