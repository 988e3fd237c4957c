/*
 * Lists the player's imported songs a page at a time and imports new ones from the music folder in
 * the background. start() reads the stored songs, then gives a worker thread its own copies of the
 * folders and the known files; after that the two sides share only the atomics of Scan. The worker
 * raises the counters, and update() polls them, re-reads the stored list when the count moves and
 * joins the thread once it reports the end. The worker touches no widget, nor m_songs or m_page.
 * m_scan is released only in StopScan, because the thread holds a raw pointer into it.
 */
#include "shop/H_MyMusic.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <system_error>

#include "flow/ProgressStore.h"
#include "music/SongImport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/ThreadPriority.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scoring/ScoreLevel.h"

namespace Corvane::Velomir {

namespace fs = std::filesystem;
using namespace Platform;

namespace {
// Judges by the name alone, in lower case, so "SONG.MP3" passes. The lambda takes unsigned char
// because std::tolower is undefined for negative char values.
bool Importable(const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".ogg" || ext == ".oga" || ext == ".flac" || ext == ".wav" || ext == ".mp3" || ext == ".sm";
}

// Rounds to a whole second before splitting, so 59.6 reads "1:00" and not "0:60". Minutes do not
// roll over into hours: 3700 seconds read "61:40".
std::string Length(double seconds) {
    const int whole = static_cast<int>(seconds + 0.5);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}
} // namespace

// A variable that is set but empty counts as unset. With neither, the result is the empty path,
// which StartScan takes as nothing to scan.
fs::path H_MyMusic::DefaultMusicFolder() {
    if (const char* xdg = std::getenv("XDG_MUSIC_DIR"); xdg && *xdg)
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / "Music";
    return {};
}

// Destroying a std::thread that is still joinable ends the program, so the join is repeated here;
// after onDestroy it finds no scan and does nothing.
H_MyMusic::~H_MyMusic() {
    StopScan();
}

void H_MyMusic::start() {
    if (dataDir.empty())
        dataDir = engine().preferences().file().parent_path();
    // Must come before StartScan, which builds its set of known files from the m_songs filled
    // here.
    Refresh();
    StartScan();
    if (panel)
        panel->setActive(false);
}

void H_MyMusic::onDestroy() {
    StopScan();
}

bool H_MyMusic::Importing() const {
    return m_scan && !m_scan->finished.load();
}

void H_MyMusic::StartScan() {
    if (!Music::AnalysisAvailable() || musicFolder.empty())
        return;
    std::error_code error;
    if (!fs::is_directory(musicFolder, error))
        return;
    // The files already imported from where they lie now are not analysed again.
    std::set<fs::path> known;
    for (const Music::SongInfo& song : m_songs)
        known.insert(song.audio);
    m_scan = std::make_unique<Scan>();
    // Folders and known files are captured by value, so Refresh may replace m_songs meanwhile.
    // Only `scan` is a raw pointer, valid until StopScan has joined the thread.
    m_scan->worker = std::thread([scan = m_scan.get(), folder = musicFolder, data = dataDir, known] {
        // Behind the game's own threads: the frames and the sound come first.
        Platform::RunThisThreadInTheBackground();
        std::vector<fs::path> files;
        std::error_code walkError;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, walkError),
            end;
        // A walk error ends the loop without throwing, and the files gathered so far are still
        // imported. The limit counts new files only; known ones do not use it up.
        for (; !walkError && it != end && files.size() < kMaxScanned; it.increment(walkError)) {
            std::error_code fileError;
            if (!it->is_regular_file(fileError) || !Importable(it->path()) ||
                it->file_size(fileError) > kMaxFileBytes || fileError)
                continue;
            if (!known.contains(fs::absolute(it->path(), fileError).lexically_normal()))
                files.push_back(it->path());
        }
        // Directory order is unspecified; sorting makes the import order repeatable.
        std::sort(files.begin(), files.end());
        // Stays 0 during the folder walk, which ShowStatus reads as nothing to show yet and which
        // keeps it from dividing by zero.
        scan->total = static_cast<int>(files.size());
        Music::AnalysisControl control;
        control.cancel = &scan->cancel;
        control.progress = [scan](float share) { scan->current = share; };
        for (const fs::path& file : files) {
            if (scan->cancel)
                break;
            scan->current = 0.0f;
            Music::ImportResult result = Music::ImportSong(file, Music::Difficulty::Normal, data, control);
            if (!result.song && !scan->cancel)
                Log::info("The music file " + file.string() + " is not imported: " + result.refusal);
            // Refused files count too, so an uncancelled scan reaches its total.
            ++scan->done;
        }
        scan->finished = true;
    });
}

void H_MyMusic::StopScan() {
    if (!m_scan)
        return;
    // The order matters: cancel first so the loop stops early, then join, and only then free the
    // Scan the thread was using.
    m_scan->cancel = true;
    if (m_scan->worker.joinable())
        m_scan->worker.join();
    m_scan.reset();
}

void H_MyMusic::update() {
    if (!m_scan)
        return;
    const int done = m_scan->done.load();
    // m_shownDone begins at -1, so the first update refreshes even while the count is still 0.
    if (done != m_shownDone) {
        // Each song as soon as it is in.
        m_shownDone = done;
        Refresh();
    }
    // The worker may count its last file after `done` was read above, so the list is read once
    // more after the join.
    if (m_scan->finished.load()) {
        StopScan();
        m_shownDone = -1;
        Refresh();
        return;
    }
    ShowStatus();
}

void H_MyMusic::Refresh() {
    m_songs = Music::ListSongs(dataDir);
    // Rounds up: 7 songs on 3 rows give (7 + 2) / 3 = 3 pages. No songs still make one page, and
    // the inner max avoids dividing by zero when there are no rows.
    const int pages = std::max<int>(
        1, static_cast<int>((m_songs.size() + rows.size() - 1) / std::max<std::size_t>(1, rows.size())));
    m_page = std::clamp(m_page, 0, pages - 1);
    ShowPage();
    ShowStatus();
}

void H_MyMusic::ShowPage() {
    ProgressStore progress(engine().preferences());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        Button* row = rows[r].get();
        Text* text = r < rowTexts.size() ? rowTexts[r].get() : nullptr;
        if (!row)
            continue;
        // Page 2 with 4 rows puts song 2 * 4 + 1 = 9 on row 1. Rows past the last song are hidden.
        const std::size_t i = static_cast<std::size_t>(m_page) * rows.size() + r;
        row->object().setActive(i < m_songs.size());
        if (i >= m_songs.size() || !text)
            continue;
        const Music::SongInfo& song = m_songs[i];
        std::string line = song.title + "   " + Length(song.seconds) + "   ";
        if (song.audioMissing()) {
            line += Localization::translate("myMusicMissing");
        } else if (auto best = progress.SongBest(song.id)) {
            line += Localization::format("myMusicBest", {std::to_string(best->totalScore)}) + " " +
                    std::string(ScoreSystem::ToString(best->grade));
        }
        text->setText(line);
        row->setInteractable(!song.audioMissing());
    }
}

void H_MyMusic::ShowStatus() {
    const bool importing = m_scan && m_scan->total.load() > 0 && !m_scan->finished.load();
    if (Image* fill = progressFill.get()) {
        fill->object().setActive(importing);
        // The file at work adds its share: 3 done, 0.5 of the fourth and 10 in all fill 0.35 of
        // the bar.
        if (importing)
            fill->setFillAmount((static_cast<float>(m_scan->done.load()) + m_scan->current.load()) /
                                static_cast<float>(m_scan->total.load()));
    }
    if (Text* text = status.get()) {
        if (importing)
            text->setText(Localization::format("myMusicImporting", {std::to_string(m_scan->done.load() + 1),
                                                                    std::to_string(m_scan->total.load())}));
        else if (m_songs.empty())
            text->setText(Localization::format("myMusicEmpty", {musicFolder.string()}));
        else
            text->setText("");
    }
}

void H_MyMusic::Open() {
    if (panel)
        panel->setActive(true);
    Refresh();
}

void H_MyMusic::Close() {
    if (panel)
        panel->setActive(false);
}

void H_MyMusic::FlyRow(int row) {
    // A negative row would wrap to a huge index here, but `row >= 0` is tested before the index is
    // used.
    const std::size_t i = static_cast<std::size_t>(m_page) * rows.size() + static_cast<std::size_t>(row);
    if (row >= 0 && i < m_songs.size() && !m_songs[i].audioMissing() && onFly)
        onFly(m_songs[i].id);
}

// Steps without a bounds check, as LastPage does; the clamp in Refresh holds the page at either
// end.
void H_MyMusic::NextPage() {
    ++m_page;
    Refresh();
}

void H_MyMusic::LastPage() {
    --m_page;
    Refresh();
}

} // namespace Corvane::Velomir
