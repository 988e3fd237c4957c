#pragma once
// One level of the catalogue: which scene it flies, which song, how long, what it costs.

namespace Corvane::Velomir {

class Level {
public:
    Level() = default;
    Level(int _scene, int _music, float _length, int _price)
        : scene(_scene), music(_music), length(_length), price(_price) {}

    int scene = 0;
    int music = 0;
    // Seconds from the level's set-up to the start of its end transition.
    float length = 0.0f;
    // Crystals to unlock it in the level book; 0 for the first level.
    int price = 0;
    bool isUnlocked = false;
};

} // namespace Corvane::Velomir
