#pragma once
// The interface sounds the note engine asks for by clip name (a missed ring's "miss"). The game's
// sound manager plays them and registers itself while it lives; with none, nothing sounds.
#include <string_view>

namespace Corvane::Velomir::Notes {

class NoteSfx {
public:
    inline static NoteSfx* current = nullptr;

    virtual void PlayNoteSfx(std::string_view sfxName) = 0;

protected:
    ~NoteSfx() = default;
};

} // namespace Corvane::Velomir::Notes
