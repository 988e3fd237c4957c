/*
 * Imports the files named on the command line into the data folder, and later loads one of those
 * songs for the level catalogue. The constructor ties the members to the parser's options, so Run
 * must come after parsing. Run and SetUpImportedSong share nothing but the data folder and a
 * song's id.
 */
#include "app/ImportCommand.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "content/CustomLevel.h"
#include "music/SongAnalysis.h"
#include "music/SongChart.h"
#include "music/SongImport.h"

namespace Corvane::Velomir::App {

bool SetUpImportedSong(Platform::Engine& engine, const std::string& id, const std::string& dataDir,
                       std::string& why) {
    std::optional<Music::ImportedSong> song = Music::LoadSong(dataDir, id, why);
    // When loading fails, the && stops here: the engine is left alone and `why` keeps the loader's
    // reason.
    return song && Content::SetCustomSong(engine, *song, dataDir, why);
}

// The options hold references to this object's members, so it must stay in place, uncopied, until
// parsing is done; `cli` owns the subcommand.
ImportCommand::ImportCommand(CLI::App& cli) {
    m_import = cli.add_subcommand("import", "Make songs to fly of audio files or StepMania simfiles; "
                                            "print each as JSON");
    m_import->add_option("FILE", m_files, "Audio files (Ogg Vorbis, FLAC, WAV, MP3) or simfiles (.sm)")
        ->required();
    m_import
        ->add_option("--difficulty", m_difficulty,
                     "How many of the song's onsets become notes: easy (the strong beats), normal, hard "
                     "(the dense onsets)")
        ->check(CLI::IsMember({"easy", "normal", "hard"}));
    m_import->add_option("--data-dir", m_dataDir, "Folder of the save file; the songs go into its songs/");
}

bool ImportCommand::parsed() const {
    return m_import->parsed();
}

int ImportCommand::Run(const std::string& defaultDataDir, std::ostream& out, std::ostream& err) const {
    if (!Music::AnalysisAvailable()) {
        err << "velomir: " << Music::kCannotImport << "\n";
        return 1;
    }
    const std::string dataDir = m_dataDir.empty() ? defaultDataDir : m_dataDir;
    const Music::Difficulty difficulty =
        Music::DifficultyFromName(m_difficulty).value_or(Music::Difficulty::Normal);
    int status = 0;
    for (const std::string& file : m_files) {
        Music::ImportResult result = Music::ImportSong(file, difficulty, dataDir);
        nlohmann::ordered_json line;
        line["file"] = file;
        if (result.song) {
            const Music::SongInfo& song = *result.song;
            line["id"] = song.id;
            line["title"] = song.title;
            line["seconds"] = std::round(song.seconds * 100.0) / 100.0;
            // Widening before the division keeps the printed figure short: 127.96 gives 1279.6,
            // then 1280, then 128.0.
            line["tempo"] = std::round(static_cast<double>(song.tempo) * 10.0) / 10.0;
            line["notes"] = song.notes;
            line["longNotes"] = song.longNotes;
        } else {
            line["refused"] = result.refusal;
            err << "velomir: " << file << " is not imported: " << result.refusal << "\n";
            // A refusal doesn't end the loop; later files are still tried.
            status = 1;
        }
        // A file name that isn't valid UTF-8 would make a strict dump throw; `replace` substitutes
        // the bad bytes.
        out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    }
    return status;
}

} // namespace Corvane::Velomir::App
