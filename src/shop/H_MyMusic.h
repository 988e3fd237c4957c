#pragma once
// The shop's "My music" page: the player's imported songs (title, length, best, or that the audio
// has gone), a page of rows at a time, each row flying its song; and the import of the music the
// player keeps in `musicFolder`, scanned when the shop starts, on a worker thread with a progress
// bar, so no frame waits for it. The scan takes at most kMaxScanned files of at most kMaxFileBytes
// each and passes over the ones already imported from the same place.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "music/SongLibrary.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class Button;
class Image;
class Text;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir {

class H_MyMusic : public Platform::Component {
public:
    // Where the player's music is looked for (--music-dir; by default the desktop's music folder);
    // empty: nowhere.
    inline static std::filesystem::path musicFolder;
    static constexpr std::size_t kMaxScanned = 200;
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{200} << 20;
    // The desktop's music folder: $XDG_MUSIC_DIR, else ~/Music.
    static std::filesystem::path DefaultMusicFolder();

    ~H_MyMusic() override;

    // The folder the songs are kept in (the save folder).
    std::filesystem::path dataDir;
    // Flies the song of that id; set by the shop's builder.
    std::function<void(const std::string& id)> onFly;

    Platform::Ref<Platform::SceneObject> panel;
    std::vector<Platform::Ref<Platform::Button>> rows;
    std::vector<Platform::Ref<Platform::Text>> rowTexts;
    Platform::Ref<Platform::Text> status;
    Platform::Ref<Platform::Image> progressFill;

    void Open();
    void Close();
    void NextPage();
    void LastPage();
    // Flies the song the row `row` of the page shows.
    void FlyRow(int row);
    // The stored songs again, and the rows showing them.
    void Refresh();
    // The songs on show, in title order.
    const std::vector<Music::SongInfo>& Songs() const { return m_songs; }
    // The scan is running.
    bool Importing() const;

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    struct Scan {
        std::thread worker;
        std::atomic<int> done{0}, total{0};
        std::atomic<float> current{0.0f};
        std::atomic<bool> finished{false}, cancel{false};
    };
    void StartScan();
    void StopScan();
    void ShowPage();
    void ShowStatus();

    std::vector<Music::SongInfo> m_songs;
    int m_page = 0;
    std::unique_ptr<Scan> m_scan;
    int m_shownDone = -1;
};

} // namespace Corvane::Velomir
