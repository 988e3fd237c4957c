/*
 * Passes notices of save writes on to the page's script, and asks that script for the state of the
 * copies and for the text of a problem.
 */
#include "platform/host/web/WebSave.h"

#include "platform/core/Log.h"

// WebSave.js
extern "C" {
void velomir_save_written();
int velomir_save_kept();
int velomir_save_count();
int velomir_save_problem(char* buffer, int size);
void velomir_save_on_problem(void (*report)());
}

namespace Corvane::Velomir::Platform::Host {

namespace {
// Called by the page once, when the folder could not be loaded or a copy was refused.
void ReportProblem() {
    char why[512];
    if (velomir_save_problem(why, sizeof why))
        Log::warning(std::string("Progress cannot be kept in this browser: ") + why);
}
} // namespace

WebSave::WebSave() {
    // Registers this object by address, so it must stay in place until the destructor clears both
    // registrations.
    SetSaveWriteListener(this);
    velomir_save_on_problem(&ReportProblem);
}

WebSave::~WebSave() {
    velomir_save_on_problem(nullptr);
    SetSaveWriteListener(nullptr);
}

void WebSave::written() {
    velomir_save_written();
}

bool WebSave::kept() const {
    return velomir_save_kept() != 0;
}

std::optional<std::string> WebSave::problem() const {
    // Starts uninitialised, so it is read only after a nonzero return; the text must then end in a
    // zero within the 512 bytes.
    char why[512];
    if (!velomir_save_problem(why, sizeof why))
        return std::nullopt;
    return std::string(why);
}

int WebSave::saves() const {
    return velomir_save_count();
}

} // namespace Corvane::Velomir::Platform::Host
