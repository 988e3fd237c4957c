// The preview part of SMParseMain: plays the song and shows each chart note as it falls due.
#include <charconv>
#include <string>

#include "notes/SMParseMain.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir::Notes {

using namespace Platform;

namespace {

// The shortest text that reads back as the same value ("2.5", "0", "0.6666666666666666").
std::string Number(double value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

} // namespace

std::string SMParseMain::PreviewText(const SongNote& note) {
    return "Pos:" + std::to_string(note.pos) + "\nType:" + std::to_string(note.type) +
           "\nTime: " + Number(note.time) + "\n Length:" + Number(note.length);
}

void SMParseMain::awake() {
    _as = object().getComponent<AudioSource>();
}

void SMParseMain::start() {
    aha.clear();
    if (!smData) {
        Log::error("SMParseMain on '" + object().name() + "' has no chart to preview");
    } else if (auto notes = ParseSM(*smData)) {
        aha.assign(notes->begin(), notes->end());
    }
    if (_as)
        _as->play();
    startTime = static_cast<float>(engine().time().time);
}

void SMParseMain::update() {
    if (aha.empty())
        return;
    const SongNote& next = aha.front();
    if (engine().time().time < next.time + startTime)
        return;
    if (tm)
        tm->setText(PreviewText(next));
    aha.pop_front();
}

} // namespace Corvane::Velomir::Notes
