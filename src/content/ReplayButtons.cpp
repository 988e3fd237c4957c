#include "content/ReplayButtons.h"

#include <filesystem>

#include "content/ScreenKit.h"
#include "flow/GameManager.h"
#include "flow/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Text.h"
#include "replay/JournalFolder.h"
#include "shop/H_ShopGameSetting.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {
// The folder of the save file, where the journals are; empty for a game kept in memory.
std::filesystem::path DataFolder(Engine& engine) {
    const std::filesystem::path& file = engine.preferences().file();
    return file.empty() ? std::filesystem::path() : file.parent_path();
}
} // namespace

void ShowReplayBadge(Engine& engine) {
    // Over the flight interface and its result.
    SceneObject& canvas = Screens::OverlayCanvas(engine, "ReplayBadge", 21);
    engine.keepAcrossLoads(canvas);
    SceneObject& plate = Screens::Child(canvas, "Plate");
    // In the corner the flight and its result leave free.
    Screens::Place(plate, {1.0f, 0.0f}, {-24.0f, 24.0f}, {220.0f, 48.0f});
    Image& back = plate.addComponent<Image>();
    Screens::MakeRounded(back, {0.42f, 0.26f, 0.55f, 0.85f});
    back.raycastTarget = false;
    Text& caption = Screens::Label(plate, "Label", Localization::translate("replayBadge"), 28,
                                   glm::vec4(1.0f), {0.5f, 0.5f}, {0.0f, 0.0f}, {220.0f, 48.0f});
    LocalizedText::attach(caption, "replayBadge");
}

void WatchReplayOffer::onEnable() {
    GameManager* gm = GameManager::instance;
    // A practice and the tutorial are not journaled.
    const bool flown =
        Replay::Journaling() && gm && !gm->isGuideLevel && !gm->practice && !DataFolder(engine()).empty();
    if (SceneObject* b = button.get())
        b->setActive(flown);
}

void ReplaySign::M_OnClick() {
    H_ShopGameSetting* choice = setting.get();
    if (!choice || Replay::WatchRequested())
        return;
    SoundManager::PlaySfx("SFXPickup", false);
    Replay::RequestWatch({kind, choice->choosenLevel});
}

void BookReplaySigns::onEnable() {
    m_shownFor.reset();
    const std::filesystem::path data = DataFolder(engine());
    m_folder = data.empty() ? std::filesystem::path() : Replay::JournalFolder(data);
}

std::optional<std::filesystem::file_time_type> BookReplaySigns::FolderStamp() const {
    if (m_folder.empty())
        return std::nullopt;
    std::error_code error;
    const std::filesystem::file_time_type stamp = std::filesystem::last_write_time(m_folder, error);
    if (error)
        return std::nullopt;
    return stamp;
}

void BookReplaySigns::update() {
    // A page is looked up when it opens, and again when a journal has been written or removed
    // since (the folder's time changes with every file added, renamed or deleted in it).
    H_ShopGameSetting* choice = setting.get();
    const int level = choice ? choice->choosenLevel : -1;
    if (!m_shownFor || *m_shownFor != level || FolderStamp() != m_stampShown)
        Refresh(level);
}

void BookReplaySigns::Refresh(int level) {
    m_shownFor = level;
    m_stampShown = FolderStamp();
    const std::filesystem::path folder = DataFolder(engine());
    bool hasBest = false, hasLast = false;
    if (Replay::Journaling() && !folder.empty() && level >= 0) {
        std::error_code error;
        hasBest = std::filesystem::exists(Replay::BestFile(folder, level), error);
        hasLast = Replay::LastFlight(folder, level).has_value();
    }
    if (SceneObject* b = best.get())
        b->setActive(hasBest);
    if (SceneObject* l = last.get())
        l->setActive(hasLast);
}

} // namespace Corvane::Velomir::Content
