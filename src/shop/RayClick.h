#pragma once
// Sits on the main camera and turns a tap into a ray into the scene: the 3D menu control it hits
// (an H_UIClick, or failing that any RayClickable) is clicked. The prompt window and the settings
// panel set interceptRaycast while they are up, so nothing behind them can be tapped.
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Ray.h"
#include "settings/WorldClickHandler.h"

namespace Corvane::Velomir {

class RayClick : public Settings::WorldClickHandler {
public:
    // The ray of a tap that began this frame: the primary mouse button went down, or exactly one
    // touch began. Nothing when there is no such tap or no camera to cast from.
    std::optional<Platform::Ray> TapRay() const;
    // Clicks what the ray hits, as a tap does; true when a control took it.
    bool Route(const Platform::Ray& ray);

protected:
    void update() override;
};

} // namespace Corvane::Velomir
