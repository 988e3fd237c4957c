#include "app/AuthorCommand.h"

#include <filesystem>
#include <iostream>

#include "app/App.h"
#include "notes/NoteToKeyBoardMap.h"
#include "notes/tools/H_CombineList.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace Corvane::Velomir::App {

using namespace Platform;

int RunCombineCommand(const std::string& chartFile, const std::string& recordsFile, const std::string& name,
                      const std::string& dataDir, std::ostream& err) {
    std::optional<std::string> chart = Resources::readFile(chartFile);
    if (!chart) {
        err << "velomir author combine: cannot read " << chartFile << "\n";
        return 1;
    }
    std::optional<std::string> records = Resources::readFile(recordsFile);
    if (!records) {
        err << "velomir author combine: cannot read " << recordsFile << "\n";
        return 1;
    }
    std::string why;
    std::optional<Notes::NoteToKeyBoardMap> holder = Notes::NoteToKeyBoardMap::FromJson(*records, &why);
    if (!holder) {
        err << "velomir author combine: " << recordsFile << ": " << why << "\n";
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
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
    combiner.smFileTxt = std::move(chart);
    combiner.noteToKeyBoardMapComponent = &songHolder;
    combiner.dataFolder = dataDir;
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

AuthorCommands::AuthorCommands(CLI::App& cli) {
    m_author = cli.add_subcommand("author", "Tools for song authors: combine, previews, benches");
    m_author->require_subcommand(1);
    m_combine = m_author->add_subcommand("combine", "Join a chart with a song's note records into NAME.xml");
    m_combine->add_option("CHART", m_chart, "The chart (.sm)")->required();
    m_combine->add_option("RECORDS", m_records, "The song's note records (.json, as in assets/songs)")
        ->required();
    m_combine->add_option("NAME", m_name, "The file name, without .xml, in the data folder")->required();
    m_combine->add_option("--data-dir", m_dataDir, "The data folder (default: " + DefaultDataDir() + ")");
}

bool AuthorCommands::parsed() const {
    return m_author->parsed();
}

int AuthorCommands::Run(const Options& options) {
    if (m_combine->parsed()) {
        std::string dataDir = !m_dataDir.empty()         ? m_dataDir
                              : !options.dataDir.empty() ? options.dataDir
                                                         : DefaultDataDir();
        return RunCombineCommand(m_chart, m_records, m_name, dataDir, std::cerr);
    }
    return 2;
}

} // namespace Corvane::Velomir::App
