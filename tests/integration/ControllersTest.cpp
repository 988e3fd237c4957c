// A player at a window can steer with a game controller: the windowed game opens SDL's
// game-controller subsystem (and its controllers); a headless run leaves it closed.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/GameSession.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

TEST(Controllers, AreOpenedForAWindowAndNotHeadless) {
    for (App::Presentation presentation : {App::Presentation::Offscreen, App::Presentation::Window}) {
        Testing::TempDir data;
        App::SessionOptions options;
        options.presentation = presentation;
        options.dataDir = data.path().string();
        App::GameSession game(options);
        const bool window = presentation == App::Presentation::Window;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0, window) << (window ? "window" : "headless");
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "the windowed session let it go at its end";
}

} // namespace
} // namespace Corvane::Velomir
