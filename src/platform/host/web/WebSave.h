#pragma once
// The data folder of the browser's host: /velomir in the page's file system, kept in the browser's
// IndexedDB (Emscripten's IDBFS). Its contents are loaded from IndexedDB before main() runs (a run
// dependency taken in preRun, WebSave.js). While a WebSave lives, every write the game keeps whole
// (SaveWrites.h) schedules a copy of the folder back to IndexedDB on the browser's next turn:
// one copy in flight at a time, and one more after it when writes came meanwhile. The page reads
// `velomir.saves`, the copies completed, and `velomir.saveProblem`.
//
// The web host keeps one for the whole run, made before the first write (before the store opens),
// and its page links WebSave.js (`--js-library`, with `-lidbfs.js`).
//
// Without IndexedDB (private browsing, a quota used up, a browser that refuses it) the game runs on
// in memory; the player is told once, in the log and on the page, that progress cannot be kept,
// and no write counts as kept.
#include <optional>
#include <string>

#include "platform/core/SaveWrites.h"

namespace Corvane::Velomir::Platform::Host {

class WebSave : public SaveWriteListener {
public:
    static constexpr const char* kFolder = "/velomir";

    // Installs itself as the listener of kept writes; logs the loading's problem, if any.
    WebSave();
    ~WebSave() override;
    WebSave(const WebSave&) = delete;
    WebSave& operator=(const WebSave&) = delete;

    void written() override;
    // Every write noted so far is in IndexedDB.
    bool kept() const override;
    // Why progress cannot be kept; nothing while IndexedDB takes it.
    std::optional<std::string> problem() const;
    // Copies completed so far (`velomir.saves`).
    int saves() const;
};

} // namespace Corvane::Velomir::Platform::Host
