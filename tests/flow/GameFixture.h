#pragma once
// The real game headless: audio mixed per frame, animation and tweens, the game's templates and
// level scenes, and a game manager built from its template as boot builds it.
#include "content/Content.h"
#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/TweenSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Resources.h"
#include "services/AnalyticsManager.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Testing {

class GameTest : public EngineTest {
protected:
    void SetUp() override {
        Platform::Resources::setRoots({VELOMIR_GENERATED_ASSETS, VELOMIR_SOURCE_ASSETS});
        addSubsystems({.animation = true, .tweens = true, .audio = Platform::AudioSystemOptions{}});
        Content::RegisterGame(engine);
        AnalyticsManager::Instance().clear();
        H_LevelManager::needShowUnlockIndex = -1;
    }

    // Boot: the game manager from its template; its components start in the next frame.
    GameManager& boot() {
        Platform::SceneObject* root = engine.instantiate("GameManager");
        root->setName("GameManager");
        engine.frame();
        return *GameManager::instance;
    }

    // Frames until the condition holds or `seconds` of unscaled time have passed.
    template <class F> bool runUntil(F condition, double seconds) {
        double end = engine.time().unscaledTime + seconds;
        while (!condition() && engine.time().unscaledTime < end)
            engine.frame();
        return condition();
    }
};

} // namespace Corvane::Velomir::Testing
