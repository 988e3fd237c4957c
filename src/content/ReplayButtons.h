#pragma once
// "Watch replay": on the result panel for the flight just flown, and beside the level book for the
// open level's best and its last flight. A button only shows where there is a journal to watch.
#include <filesystem>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "replay/WatchRequest.h"
#include "shop/RayClickable.h"

namespace Corvane::Velomir {
class H_ShopGameSetting;
}
namespace Corvane::Velomir::Platform {
class Engine;
}

namespace Corvane::Velomir::Content {

// A watched replay says so: "Replay" in a corner of the view for the whole flight and its result,
// over the scenes it loads. Called by the game that plays a journal, once its level starts.
void ShowReplayBadge(Platform::Engine& engine);

// On the result's button row: each time the row comes up, its watch button shows when this game
// journals flights and the flight was a level (not the tutorial, not a practice).
class WatchReplayOffer : public Platform::Component {
public:
    Platform::Ref<Platform::SceneObject> button;
    void onEnable() override;
};

// One of the book's watch plates, tapped through the camera's ray like the other 3D controls.
class ReplaySign : public Platform::Component, public RayClickable {
public:
    Replay::WatchRequest::Kind kind = Replay::WatchRequest::Kind::Best;
    Platform::Ref<H_ShopGameSetting> setting;
    void M_OnClick() override;
};

// Shows the book's two plates for the open page's level when it has a best, a last flight. The
// journal of the flight just flown may be written after the shop has opened, so the plates are
// looked up again whenever the journal folder changes, not only when a page opens.
class BookReplaySigns : public Platform::Component {
public:
    Platform::Ref<H_ShopGameSetting> setting;
    Platform::Ref<Platform::SceneObject> best;
    Platform::Ref<Platform::SceneObject> last;
    void onEnable() override;
    void update() override;

private:
    void Refresh(int level);
    // The journal folder's last change, or nothing while it does not exist.
    std::optional<std::filesystem::file_time_type> FolderStamp() const;
    std::optional<int> m_shownFor;
    std::filesystem::path m_folder;
    std::optional<std::filesystem::file_time_type> m_stampShown;
};

} // namespace Corvane::Velomir::Content
