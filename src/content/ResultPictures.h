#pragma once
// The pictures of the result screen, drawn by code: the six grade stamps (SSS, SS, S, A, B, C, in
// the order the score system indexes them) and the crystal icon. Made once per run.
#include <vector>

#include "platform/render/Texture.h"

namespace Corvane::Velomir::Content {

std::vector<Platform::TexturePtr> GradePictures();
Platform::TexturePtr CrystalIcon();

} // namespace Corvane::Velomir::Content
