// The songs' note records against the clips the build generated: a record naming a clip that was
// never synthesised would play a silent note, which no flight test can hear; and between them the
// songs play every sound family.
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

#include "notes/NoteToKeyBoardMap.h"
#include "notes/NoteUtility.h"
#include "platform/core/Resources.h"

namespace Corvane::Velomir::Notes {
namespace {

const std::filesystem::path kGenerated = VELOMIR_GENERATED_ASSETS;
const std::filesystem::path kSource = VELOMIR_SOURCE_ASSETS;

std::vector<std::filesystem::path> songHolders() {
    std::vector<std::filesystem::path> holders;
    for (const auto& entry : std::filesystem::directory_iterator(kSource / "songs"))
        if (entry.path().extension() == ".json")
            holders.push_back(entry.path());
    std::sort(holders.begin(), holders.end());
    return holders;
}

TEST(SongClips, EveryRecordNamesAClipTheBuildGenerated) {
    // Only the generated folder: a clip must come from the build, not from anything committed.
    const auto savedRoots = Platform::Resources::roots();
    Platform::Resources::setRoots({kGenerated});
    const auto holders = songHolders();
    ASSERT_FALSE(holders.empty());
    for (const auto& file : holders) {
        SCOPED_TRACE(file.filename().string());
        auto text = Platform::ReadFile(file, Platform::FileKind::NoteRecords);
        ASSERT_TRUE(text);
        std::string error;
        auto holder = NoteToKeyBoardMap::FromJson(*text, &error);
        ASSERT_TRUE(holder) << error;
        ASSERT_FALSE(holder->noteRecords.empty());
        std::set<std::string> checked;
        for (const NoteRecord& record : holder->noteRecords) {
            const std::string& folder = holder->noteSoundTypePath.Get(record.noteSoundType);
            EXPECT_FALSE(folder.empty()) << NoteSoundTypeName(record.noteSoundType) << " has no folder";
            const std::string path = NoteUtility::GetAudioPathByInfo(record, holder->noteSoundTypePath);
            if (!checked.insert(path).second)
                continue;
            EXPECT_TRUE(Platform::Resources::resolve(path, {".wav", ".ogg"}))
                << record.note << " (" << NoteSoundTypeName(record.noteSoundType) << ") names " << path
                << ", which the build did not generate";
        }
    }
    Platform::Resources::setRoots(savedRoots);
}

TEST(SongClips, TheSongsTogetherPlayEveryFamily) {
    // Each family a song plays has its generated clips (above); together the songs must play all of
    // them, so no synthesised set goes unheard and a family without a set cannot hide.
    std::set<int> played;
    for (const auto& file : songHolders()) {
        auto text = Platform::ReadFile(file, Platform::FileKind::NoteRecords);
        ASSERT_TRUE(text);
        auto holder = NoteToKeyBoardMap::FromJson(*text);
        ASSERT_TRUE(holder);
        for (const NoteRecord& record : holder->noteRecords)
            played.insert(static_cast<int>(record.noteSoundType));
    }
    for (int value = 0; value < kNoteSoundTypeCount; ++value)
        EXPECT_TRUE(played.count(value))
            << NoteSoundTypeName(static_cast<NoteSoundType>(value)) << " is played by no song";
}

} // namespace
} // namespace Corvane::Velomir::Notes
