// The note sound loader: one load per distinct (family, note) pair of a song, lookups by pair,
// and nothing left to look up once the level's clips are released.
#include <gtest/gtest.h>

#include "notes/H_NoteLoader.h"
#include "notes/NoteToKeyBoardMap.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Resources.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Notes {
namespace {

class NoteLoaderTest : public Testing::EngineTest {
protected:
    H_NoteLoader* loader = nullptr;
    NoteToKeyBoardMap holder;

    void SetUp() override {
        Platform::Resources::setRoots({VELOMIR_GENERATED_ASSETS, VELOMIR_SOURCE_ASSETS});
        loader = &engine.createObject("Loader").addComponent<H_NoteLoader>();
        holder.noteSoundTypePath.Set(NoteSoundType::pitch, "piano");
        holder.noteSoundTypePath.Set(NoteSoundType::knock_light_fast, "knock_light_fast");
        const char* pitches[] = {"c4", "d4", "e4", "f4", "g4", "a4", "b4", "c5", "d5", "e5"};
        // 200 records over 12 pairs: ten pitches, and one knock family under two note names.
        for (int i = 0; i < 200; ++i) {
            NoteRecord record;
            if (i % 6 == 5) {
                record.noteSoundType = NoteSoundType::knock_light_fast;
                record.note = i % 12 == 5 ? "x" : "y";
            } else {
                record.note = pitches[i % 10];
            }
            holder.noteRecords.push_back(record);
        }
        // A family the song has no folder for: never loaded.
        holder.noteRecords.push_back(NoteRecord{NoteSoundType::Timpani, "c4", 1.0f});
    }
};

TEST_F(NoteLoaderTest, LoadsEachPairOnceAndServesItByFamilyAndNote) {
    loader->LoadNote(holder);
    EXPECT_EQ(loader->loadsRequested(), 12);
    auto c4 = H_NoteLoader::GetAC(NoteSoundType::pitch, "c4");
    ASSERT_TRUE(c4);
    EXPECT_EQ(c4->name(), "piano_40");
    EXPECT_TRUE(H_NoteLoader::GetAC(NoteSoundType::knock_light_fast, "x"));
    // Two note names of one knock family: the same clip under two keys.
    EXPECT_EQ(H_NoteLoader::GetAC(NoteSoundType::knock_light_fast, "x"),
              H_NoteLoader::GetAC(NoteSoundType::knock_light_fast, "y"));
    EXPECT_FALSE(H_NoteLoader::GetAC(NoteSoundType::Timpani, "c4"));
    EXPECT_FALSE(H_NoteLoader::GetAC(NoteSoundType::pitch, "g6"));
    EXPECT_FALSE(loader->ACRecorder.contains(NoteSoundType::Timpani));

    // A second load replaces the table and counts again.
    loader->LoadNote(holder);
    EXPECT_EQ(loader->loadsRequested(), 12);
}

TEST_F(NoteLoaderTest, NothingToLookUpAfterUnloading) {
    loader->LoadNote(holder);
    loader->UnLoadNote();
    for (const NoteRecord& record : holder.noteRecords)
        EXPECT_FALSE(H_NoteLoader::GetAC(record.noteSoundType, record.note)) << record.note;
    EXPECT_TRUE(loader->ACRecorder.empty());
}

TEST_F(NoteLoaderTest, ARecordWithoutASoundIsAWarningNamingTheSongAndTheRecord) {
    NoteToKeyBoardMap song;
    song.name = "song7";
    song.noteSoundTypePath.Set(NoteSoundType::pitch, "piano");
    song.noteRecords = {{NoteSoundType::pitch, "c4", 1.0f},
                        {NoteSoundType::pitch, "h9", 1.0f},
                        {NoteSoundType::pitch, "c4", 1.0f}};
    song.noteSoundTypePath.Set(NoteSoundType::knock_heavy_slow, "no_such_folder");
    song.noteRecords.push_back({NoteSoundType::knock_heavy_slow, "k", 1.0f});
    loader->LoadNote(song);
    EXPECT_TRUE(log.contains(Platform::LogLevel::Warning,
                             "Song \"song7\", note record 1: pitch \"h9\" is not one of the 88 keys"));
    EXPECT_TRUE(log.contains(Platform::LogLevel::Warning, "Song \"song7\", note record 3: its sound "
                                                          "\"no_such_folder/knock\" is missing"));
    EXPECT_EQ(log.count(Platform::LogLevel::Warning, "Song \"song7\""), 2) << "the good records say nothing";
    EXPECT_FALSE(H_NoteLoader::GetAC(NoteSoundType::pitch, "h9"));
    EXPECT_TRUE(H_NoteLoader::GetAC(NoteSoundType::pitch, "c4"));
}

} // namespace
} // namespace Corvane::Velomir::Notes
