#pragma once
// A "watch replay" asked for in the menus. Watching runs the journal in a game of its own, apart
// from the player's progress, so the running game ends first; the app takes the request when a
// frame is over, finds the journal (the last flight's is written as its game ends) and, after
// the watching, brings the player back to the shop.
#include <optional>

namespace Corvane::Velomir::Replay {

struct WatchRequest {
    enum class Kind {
        LastFlight, // the newest flight of `level`
        Best        // the journal of `level`'s personal best
    };
    Kind kind = Kind::LastFlight;
    int level = 0;
};

// Whether this game journals its flights, so that there is something to watch (a game that is
// itself a replay journals nothing and offers no "watch replay").
void SetJournaling(bool journaling);
bool Journaling();

void RequestWatch(const WatchRequest& request);
bool WatchRequested();
// The request, cleared.
std::optional<WatchRequest> TakeWatchRequest();

} // namespace Corvane::Velomir::Replay
