/*
 * Turns a parsed `author` command line into one of two kinds of work: joining a chart with note
 * records into an XML file, or running a scene in a game session of its own. The constructor binds
 * the options to the members, which hold the user's values once the command line has been parsed;
 * Run then picks its branch by asking which subcommand was parsed. The scene subcommands share one
 * frame loop and differ in the scene's name, the callback that registers it and, for the path, the
 * running time.
 */
#include "app/AuthorCommand.h"

#include <filesystem>
#include <iostream>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "authoring/AuthoringScenes.h"
#include "notes/NoteToKeyBoardMap.h"
#include "notes/tools/H_CombineList.h"
#include "platform/core/Engine.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "settings/LocalizationManager.h"

namespace Corvane::Velomir::App {

using namespace Platform;

// Both inputs are read, and the records parsed, before the data folder is made, so an unreadable
// file leaves the disk as it was. `why` is shared by the three reading calls and printed right
// after the one that failed.
int RunCombineCommand(const std::string& chartFile, const std::string& recordsFile, const std::string& name,
                      const std::string& dataDir, std::ostream& err) {
    std::string why;
    std::optional<std::string> chart = ReadFile(chartFile, FileKind::Chart, &why);
    if (!chart) {
        err << "velomir author combine: " << chartFile << " " << why << "\n";
        return 1;
    }
    std::optional<std::string> records = ReadFile(recordsFile, FileKind::NoteRecords, &why);
    if (!records) {
        err << "velomir author combine: " << recordsFile << " " << why << "\n";
        return 1;
    }
    std::optional<Notes::NoteToKeyBoardMap> holder = Notes::NoteToKeyBoardMap::FromJson(*records, &why);
    if (!holder) {
        err << "velomir author combine: " << recordsFile << ": " << why << "\n";
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    // A folder that already exists is no error, yet create_directories returns false for it; that
    // is why `ec` is tested and not the return value.
    if (ec) {
        err << "velomir author combine: cannot make the data folder " << dataDir << ": " << ec.message()
            << "\n";
        return 1;
    }

    // The tool works as it does in an author's work scene: a holder and the combiner on one object.
    Engine engine;
    SceneObject& work = engine.createObject("CombineList");
    auto& songHolder = work.addComponent<Notes::NoteToKeyBoardMap>(*holder);
    auto& combiner = work.addComponent<Notes::H_CombineList>();
    // The chart's text is moved out here, so `chart` must not be read below; the messages name
    // chartFile instead.
    combiner.smFileTxt = std::move(chart);
    // A plain pointer is enough: both components sit on one object of the local engine, which
    // lives until the function returns.
    combiner.noteToKeyBoardMapComponent = &songHolder;
    combiner.dataFolder = dataDir;
    // A false result returns before WriteToXml is reached, so NAME.xml is not touched.
    if (!combiner.Combine()) {
        err << "velomir author combine: " << chartFile << " has " << combiner.songNotes.size()
            << " notes but " << recordsFile << " has " << combiner.noteRecords.size()
            << " records; nothing written\n";
        return 1;
    }
    combiner.PrintNoteTime();
    if (!combiner.WriteToXml(name)) {
        err << "velomir author combine: " << name << ".xml was not written (the log says why)\n";
        return 1;
    }
    return 0;
}

int RunAuthorScene(const Options& options, const std::string& sceneName,
                   const std::function<void(Engine&)>& registerScene) {
    SessionOptions session;
    session.presentation = options.headless ? Presentation::Offscreen : Presentation::Window;
    session.seed = options.seed;
    session.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    session.fullscreen = options.fullscreen;
    session.assetRoots = options.assetRoots;
    session.contentDir = options.contentDir;
    GameSession game(session);
    Engine& engine = game.engine();
    // A work scene has no game manager to apply the run's language: it is applied here.
    if (!options.language.empty())
        Settings::LocalizationManager::SetLanguage(options.language);
    // Registration has to come before the lookup below, which finds a scene by name. For `author
    // scene` the callback is empty, so the name must be one the session's engine already knows.
    registerScene(engine);
    if (!engine.hasScene(sceneName) || !engine.loadSceneNow(sceneName)) {
        std::cerr << "velomir author: the scene " << sceneName << " cannot be built\n";
        return 1;
    }
    // Headless nobody closes the window: a short run, enough for a picture.
    const double seconds = options.seconds >= 0.0 ? options.seconds : options.headless ? 10.0 : -1.0;
    // A negative limit runs until the player quits. The small addition absorbs rounding in the
    // summed frame times: with a limit of 10, a clock at 9.9999999999 counts as done instead of
    // costing one more frame.
    while (!game.quitRequested() && (seconds < 0.0 || engine.time().unscaledTime + 1e-9 < seconds))
        game.Frame();
    // The picture is taken after the loop while the session is still alive, so it shows the state
    // the last frame left.
    if (!options.screenshot.empty() && !game.SaveScreenshot(options.screenshot)) {
        std::cerr << "velomir author: no picture to write to " << options.screenshot << "\n";
        return 1;
    }
    return 0;
}

// CLI11 keeps references to the members given to add_option and add_flag and writes them during
// parsing, so this object must stay in place until then and not be replaced by a copy. The
// subcommand pointers belong to `cli`, which must outlive it in turn.
AuthorCommands::AuthorCommands(CLI::App& cli) {
    m_author = cli.add_subcommand("author", "Tools for song authors: combine, previews, benches");
    m_author->require_subcommand(1);
    m_combine = m_author->add_subcommand("combine", "Join a chart with a song's note records into NAME.xml");
    m_combine->add_option("CHART", m_chart, "The chart (.sm)")->required();
    m_combine->add_option("RECORDS", m_records, "The song's note records (.json, as in assets/songs)")
        ->required();
    m_combine->add_option("NAME", m_name, "The file name, without .xml, in the data folder")->required();
    m_combine->add_option("--data-dir", m_dataDir, "The data folder (default: " + DefaultDataDir() + ")");
    m_stickBench =
        m_author->add_subcommand("stick-bench", "The stick-tuning bench: follow speed and stick size");
    m_preview = m_author->add_subcommand("preview", "Watch and hear a song's chart over its level");
    m_preview->add_option("--song", m_song, "The song (0 to 9)")->required()->check(WholeNumber(0, 9));
    m_preview->add_option("--start", m_start, "Start this many seconds into the song")
        ->check(Seconds(0.0, 3600.0));
    m_path = m_author->add_subcommand("path", "Draw a level's flight path as lines, seen from above");
    m_path->add_option("--level", m_level, "The level (0 to 9)")->required()->check(WholeNumber(0, 9));
    m_path->add_flag("--trail", m_trail, "Keep only the lines of the last ten seconds, as a trail");
    m_scene = m_author->add_subcommand("scene",
                                       "Open one of the game's scenes by name, without the game around it");
    m_scene->add_option("NAME", m_sceneName, "The scene (RimPractice, H_Test4, Shop, ...)")->required();
    // The game's own options (--headless, --seconds, --screenshot, ...) may follow a scene's name.
    for (CLI::App* scene : {m_stickBench, m_preview, m_path, m_scene})
        scene->fallthrough();
    // An unmatched option climbs one parent at a time. In `author path --level 3 --headless`,
    // `path` hands --headless to `author`, and this line lets `author` hand it on to the main
    // command line.
    m_author->fallthrough();
}

bool AuthorCommands::parsed() const {
    return m_author->parsed();
}

// Combine has a --data-dir of its own, stored apart from the common one, and it wins when given.
// Otherwise the common option is used, then the default folder.
std::string AuthorCommands::DataDir(const Options& options) const {
    if (m_combine->parsed() && !m_dataDir.empty())
        return m_dataDir;
    return !options.dataDir.empty() ? options.dataDir : DefaultDataDir();
}

int AuthorCommands::Run(const Options& options) {
    if (m_combine->parsed())
        return RunCombineCommand(m_chart, m_records, m_name, DataDir(options), std::cerr);
    if (m_stickBench->parsed())
        return RunAuthorScene(options, Authoring::kStickBenchScene, Authoring::RegisterStickBench);
    if (m_preview->parsed())
        return RunAuthorScene(options, Authoring::kChartPreviewScene, [this](Engine& engine) {
            Authoring::RegisterChartPreview(engine, m_song, m_start);
        });
    if (m_scene->parsed())
        return RunAuthorScene(options, m_sceneName, [](Engine&) {});
    if (m_path->parsed()) {
        // Headless, the whole route is flown before the picture is taken.
        Options run = options;
        // Without this, RunAuthorScene would stop a headless run after 10 seconds. A route of 60
        // seconds gets 61; a --seconds given by the user stands. The change is made on a copy
        // because the caller's options are const.
        if (run.headless && run.seconds < 0.0)
            run.seconds = Authoring::RouteSeconds(m_level) + 1.0;
        return RunAuthorScene(run, Authoring::kPathDrawingScene, [this](Engine& engine) {
            Authoring::RegisterPathDrawing(engine, m_level, m_trail);
        });
    }
    // Parsing demands exactly one subcommand under `author`, so this status is for a call made
    // when none of them was parsed.
    return 2;
}

} // namespace Corvane::Velomir::App
