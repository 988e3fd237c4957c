#pragma once
// A 3D object that answers a tap routed to it by the camera's RayClick when it carries no
// H_UIClick (the shelf's aeroplanes do).
namespace Corvane::Velomir {

class RayClickable {
public:
    virtual ~RayClickable() = default;
    virtual void M_OnClick() = 0;
};

} // namespace Corvane::Velomir
