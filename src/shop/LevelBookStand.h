#pragma once
// Holds the level book's place on the shop desk until the book itself is there: it shows the
// catalogue's current level and starts it when the confirm control sends "Confirm".
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {
class Text;
}

namespace Corvane::Velomir {

class LevelBookStand : public Platform::Component {
public:
    LevelBookStand();

    // The caption showing which level the confirm control starts.
    Platform::Ref<Platform::Text> caption;

    // Starts the current level with the chosen aeroplane; a locked level is refused.
    void Confirm();

protected:
    void start() override;
};

} // namespace Corvane::Velomir
