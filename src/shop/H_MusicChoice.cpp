#include "shop/H_MusicChoice.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/services/Localization.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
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
        m_titleSize = text_UI->fontSize();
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
    if (choosenSong < 0 || choosenSong >= static_cast<int>(songs.size()) || !songs[choosenSong] || !text_UI)
        return;
    text_UI->setText(SongTitle(songs[choosenSong]->name()));
    FitTitle();
}

void H_MusicChoice::FitTitle() {
    // The title's own canvas: its rectangle is the plate's text area and its size is its size delta
    // (laid out or not yet).
    Text& text = *text_UI;
    const auto* rect = text.object().getComponent<RectTransform>();
    const auto* canvas = text.object().getComponent<Canvas>();
    if (!rect || m_titleSize <= 0)
        return;
    const glm::vec2 area = rect->sizeDelta;
    const float pixelsPerUnit = canvas ? canvas->dynamicPixelsPerUnit : 1.0f;
    auto fits = [&](int size, bool wrap) {
        text.setFontSize(size);
        text.wrap = wrap;
        text.updateLayout(area, pixelsPerUnit);
        return text.textSize().x <= area.x && text.textSize().y <= area.y;
    };
    // One line, as large as fits down to the floor; below it two lines at the largest size that fits.
    for (int size = m_titleSize; size >= k_minTitleSize; --size)
        if (fits(size, false))
            return;
    for (int size = m_titleSize; size > k_minTitleSize; --size)
        if (fits(size, true))
            return;
    fits(k_minTitleSize, true);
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
