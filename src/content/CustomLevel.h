#pragma once
// An imported song flown as a level of its own: the catalogue's slot after the ten levels
// (GameManager::kCustomLevel), the scene "MyMusic" with the meadow's scenery under the sky, light
// and fog of the level whose look suits the song, and a route made from the song: it turns and
// banks on the song's phrases, climbs with its louder passages, and lasts as long as the song.
#include <filesystem>
#include <memory>
#include <string>

#include "content/LevelContent.h"
#include "music/SongLibrary.h"
#include "notes/NoteToKeyBoardMap.h"

namespace Corvane::Velomir::Platform {
class AudioClip;
class Engine;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Content {

// The song the note manager's custom slot plays: its note records and its music.
struct CustomSongSlot {
    Notes::NoteToKeyBoardMap holder;
    std::shared_ptr<const Platform::AudioClip> music;
};

// The imported song set up last, or none.
const LevelContent* CustomLevel();
const CustomSongSlot* CustomSong();

// The level content of an imported song (plain data): its route over the meadow, the look of level
// `look`. Its route lasts the song, the pre-flight lead and the fly-past.
LevelContent MakeCustomLevel(const Music::ImportedSong& song, int look);

// Readies `song` (stored in `dataDir`) to be flown: its level content, the route clip on the flight
// rig, the note manager's custom slot, the chart's folder among the resources, the catalogue's
// custom level and the game manager's record of it; the level then starts through the catalogue
// like any other. `look` overrides the song's own (-1: the song's). False, with `why`, when the song
// cannot be flown (its audio moved or deleted, or undecodable).
bool SetCustomSong(Platform::Engine& engine, const Music::ImportedSong& song,
                   const std::filesystem::path& dataDir, std::string& why, int look = -1);

// Registers the scene "MyMusic", built from the song set up last.
void RegisterCustomLevelScene(Platform::Engine& engine);

} // namespace Corvane::Velomir::Content
