#pragma once
// The shop's small song browser: a text shows one song's title, the previous and next controls
// step through the list with the book's page-turn animation, and the shown song is recorded as the
// shop's chosen song. Stepping past either end is silent; a step during a turn is not refused.
// A title too wide for its plate is written smaller, and past a floor on two lines.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {
class Animator;
class AudioClip;
class Text;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir {

class H_ShopGameSetting;

class H_MusicChoice : public Platform::Component {
public:
    H_MusicChoice();

    std::vector<std::shared_ptr<const Platform::AudioClip>> songs;
    int choosenSong = 0;
    Platform::Ref<Platform::Text> text_UI;
    Platform::Ref<Platform::Animator> m_animator;
    Platform::Ref<H_ShopGameSetting> gameSetting;

    void LastPage();
    void NextPage();
    void Confirm();
    void ChangeSongName();
    // The title shown for a song's clip: the term "<clip name>Title" in the current language, or
    // the clip's name where the table has none.
    static std::string SongTitle(const std::string& clipName);

protected:
    void start() override;

    // The smallest size a long title shrinks to on one line before it takes two: still read from
    // the shop's eye at a 1280x720 frame (some 15 pixels high).
    static constexpr int k_minTitleSize = 10;

private:
    void ShowSongName();
    void FitTitle();
    Platform::Task PlayTurn(const char* state);

    // The size the title was made at: the one a short title keeps.
    int m_titleSize = 0;
};

} // namespace Corvane::Velomir
