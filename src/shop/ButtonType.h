#pragma once
// What a 3D menu control does when it is tapped. The values are stored with the scenes.
namespace Corvane::Velomir {

enum class ButtonType {
    NextPage = 0,
    LastPage = 1,
    Confirm = 2,
    GoShop = 3,
    ReturnHome = 4,
    CheatDoor = 5,
    SceneLock = 6,
    MoveToShelf = 7,
    PauseGame = 8,
    ProceedGame = 9,
    OpenSetting = 10,
    PlayAd = 11,
    NoviceGuide = 12,
};

} // namespace Corvane::Velomir
