#pragma once
// `velomir book-pages DIR`: renders the level book's page pictures, one per level, from each
// level's own scene as the player sees it in flight (without the flight interface and the rings),
// and writes them as DIR/page<N>.png. The content build runs it, so a level whose look changes
// gets a new page.
#include <string>

namespace Corvane::Velomir::App {

int RunBookPages(const std::string& folder, int width, int height);

} // namespace Corvane::Velomir::App
