/*
 * Copies the followed object's world pose onto its own each frame, and stays put while none is
 * set.
 */
#include "shop/H_Extra.h"

namespace Corvane::Velomir {

void H_Extra::update() {
    if (!PlaneTransform)
        return;
    transform().setPosition(PlaneTransform->transform().position());
    transform().setRotation(PlaneTransform->transform().rotation());
}

} // namespace Corvane::Velomir
