/*
 * Moves a song index through the list without wrapping round; each step that succeeds updates the
 * name, hands the index to the shop settings and plays a page turn. Start does the first two for
 * the initial song, so text and settings agree before any tap.
 */
#include "shop/H_MusicChoice.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "shop/H_ShopGameSetting.h"

namespace Corvane::Velomir {

using namespace Platform;

H_MusicChoice::H_MusicChoice() {
    onMessage("LastPage", &H_MusicChoice::LastPage);
    onMessage("NextPage", &H_MusicChoice::NextPage);
    onMessage("Confirm", &H_MusicChoice::Confirm);
}

void H_MusicChoice::start() {
    ChangeSongName();
}

void H_MusicChoice::ChangeSongName() {
    if (choosenSong >= 0 && choosenSong < static_cast<int>(songs.size()) && songs[choosenSong] && text_UI)
        text_UI->setText(songs[choosenSong]->name());
    if (gameSetting)
        gameSetting->choosenEffect = choosenSong;
}

void H_MusicChoice::LastPage() {
    if (choosenSong <= 0)
        return;
    --choosenSong;
    ChangeSongName();
    startTask(PlayTurn("shangyiye"));
    Log::info("上一首歌");
}

void H_MusicChoice::NextPage() {
    // The size is cast before the subtraction: an empty list gives -1 and the step is refused,
    // where unsigned arithmetic would wrap to a huge number.
    if (choosenSong >= static_cast<int>(songs.size()) - 1)
        return;
    ++choosenSong;
    ChangeSongName();
    startTask(PlayTurn("xiayiye"));
    Log::info("下一首歌");
}

void H_MusicChoice::Confirm() {
    Log::info("音乐确定");
}

Task H_MusicChoice::PlayTurn(const char* state) {
    // Idle gets one frame first, so a turn starts from rest even if the last is still playing.
    if (m_animator)
        m_animator->play("Idle", 0.0f);
    co_await Wait::nextFrame();
    if (m_animator)
        m_animator->play(state, 0.0f);
}

} // namespace Corvane::Velomir
