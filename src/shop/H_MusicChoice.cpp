#include "shop/H_MusicChoice.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/services/Localization.h"
#include "platform/ui/LocalizedText.h"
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
    // The title follows the language; the plate writes it again when the language changes.
    if (text_UI) {
        Ref<H_MusicChoice> self = this;
        LocalizedText::attach(*text_UI, "").setOnLocalize([self] {
            if (self)
                self->ShowSongName();
        });
    }
    ChangeSongName();
}

std::string H_MusicChoice::SongTitle(const std::string& clipName) {
    // A song's title is the term named after its clip; a clip without one shows its own name.
    const std::string term = clipName + "Title";
    return Localization::hasTerm(Localization::language(), term) ? Localization::translate(term) : clipName;
}

void H_MusicChoice::ShowSongName() {
    if (choosenSong >= 0 && choosenSong < static_cast<int>(songs.size()) && songs[choosenSong] && text_UI)
        text_UI->setText(SongTitle(songs[choosenSong]->name()));
}

void H_MusicChoice::ChangeSongName() {
    ShowSongName();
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
    if (m_animator)
        m_animator->play("Idle", 0.0f);
    co_await Wait::nextFrame();
    if (m_animator)
        m_animator->play(state, 0.0f);
}

} // namespace Corvane::Velomir
