#pragma once
// The analytics SDK of this build. It behaves like a real client: it is initialised from its own
// settings file ("services/analytics" in the assets: the declared resource currencies and item
// types, the name of the event file), it validates every event the way such an SDK does, drops an
// invalid one with one warning, and keeps every accepted event as one JSON line in
// `analytics.jsonl` in the data folder. That file is the game's local event record; nothing is sent
// anywhere. Main thread only.
//
// A crash never leaves a half line in the record: each line goes to the file in one append, and
// whatever a kill cut short at the end of the file is removed the next time the client opens it.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"

namespace Corvane::Velomir::Platform {

enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
enum class ResourceFlowType { Undefined = 0, Source = 1, Sink = 2 };

class AnalyticsClient final : public Subsystem {
public:
    // The engine's client; added on first use without a data folder (events are then validated and
    // kept in memory only). The app adds it with the data folder at start-up.
    static AnalyticsClient& of(Engine& engine);

    explicit AnalyticsClient(std::filesystem::path dataFolder = {});
    ~AnalyticsClient() override;
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    // Reads the settings from the assets and opens the record; false (with an error in the log) when
    // the settings are missing or malformed. Events before a successful initialise are dropped. A
    // record that cannot be opened (or written) is logged, and the events are still accepted: the
    // file is only their local copy.
    bool initialize();
    // The same from settings given as JSON text (tests, other builds).
    bool initialize(std::string_view settingsJson);
    bool initialized() const { return m_initialized; }

    void addProgressionEvent(ProgressionStatus status, std::string_view progression01);
    void addResourceEvent(ResourceFlowType flow, std::string_view currency, float amount,
                          std::string_view itemType, std::string_view itemId);

    // Every event accepted since this client was made, as written to the record.
    const std::vector<nlohmann::ordered_json>& acceptedEvents() const { return m_accepted; }
    // The record file; empty without a data folder.
    const std::filesystem::path& recordFile() const { return m_recordFile; }

    // Letters, digits, spaces and - _ . ( ) ! ?, 1 to 64 characters: what the back end accepts.
    static bool ValidEventString(std::string_view text);
    // The complete lines of a record file, parsed; a torn last line or a malformed line is skipped
    // (and reported in `skipped` when given).
    static std::vector<nlohmann::json> ReadRecord(const std::filesystem::path& file, int* skipped = nullptr);

private:
    void openRecord();
    void accept(nlohmann::ordered_json event);

    std::filesystem::path m_dataFolder;
    std::filesystem::path m_recordFile;
    int m_fd = -1;
    bool m_initialized = false;
    std::vector<std::string> m_currencies;
    std::vector<std::string> m_itemTypes;
    std::vector<nlohmann::ordered_json> m_accepted;
};

} // namespace Corvane::Velomir::Platform
