// The pitch table, the sound families' names and the clip path rules.
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "notes/NoteSoundType.h"
#include "notes/NoteUtility.h"

namespace Corvane::Velomir::Notes {
namespace {

// Pins down how a note's name and sound family become the path of an audio clip. A pitch is looked
// up in NoteUtility::keys, its position becomes a two-digit suffix, and GetAudioPathByInfo joins
// that suffix to the folder its NoteKeyBoardMap holds for the family. The family names are checked
// separately, as a mapping that must survive the trip to text and back. No engine is needed, as
// each test calls free or static functions on plain values.
TEST(PitchTable, ListsThePianoKeysFromA0ToC8) {
    // The table as the note folders are numbered, written out by hand.
    std::istringstream written(
        "a0 b0f b0 c1 d1f d1 e1f e1 f1 g1f g1 a1f a1 b1f b1 c2 d2f d2 e2f e2 f2 g2f g2 a2f a2 b2f b2 c3 d3f "
        "d3 e3f e3 "
        "f3 g3f g3 a3f a3 b3f b3 c4 d4f d4 e4f e4 f4 g4f g4 a4f a4 b4f b4 c5 d5f d5 e5f e5 f5 g5f g5 a5f a5 "
        "b5f b5 c6 "
        "d6f d6 e6f e6 f6 g6f g6 a6f a6 b6f b6 c7 d7f d7 e7f e7 f7 g7f g7 a7f a7 b7f b7 c8");
    std::vector<std::string> expected;
    for (std::string key; written >> key;)
        expected.push_back(key);
    // 3 keys below c1, 7 octaves of 12 and c8 make 88. A failure stops the test here, before the
    // loop uses the list's size to index keys.
    ASSERT_EQ(expected.size(), 88u);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(NoteUtility::keys[i], expected[i]) << "position " << i + 1;
}

TEST(PitchTable, NumbersPitchesByPosition) {
    // The number is the one-based position in the table: c4 follows 3 + 3 * 12 = 39 keys, so it is
    // _40. Position 0 is never a key, which leaves _00 free to mean "not found".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a0", "_01"},
        {"b0f", "_02"},
        {"c1", "_04"},
        {"g1f", "_10"},
        {"c4", "_40"},
        {"a4", "_49"},
        {"c8", "_88"},
        // No upper case, no sharps, no flats of white keys, nothing beyond the keyboard.
        {"C4", "_00"},
        {"d#4", "_00"},
        {"c4s", "_00"},
        {"c1f", "_00"},
        {"d8", "_00"},
        {"", "_00"},
        {"c4 ", "_00"}};
    for (const auto& [pitch, number] : cases)
        EXPECT_EQ(NoteUtility::PitchToNumber(pitch), number) << "\"" << pitch << "\"";
}

TEST(PitchTable, BuildsClipPathsPerFamily) {
    // For pitched families the folder name appears twice, as directory and as clip prefix: b0f is
    // key 2, so "bell" gives bell/bell_02.
    NoteKeyBoardMap folders;
    folders.Set(NoteSoundType::pitch, "bell");
    folders.Set(NoteSoundType::pitch_pure_piano, "piano");
    folders.Set(NoteSoundType::knock_light_fast, "woodblock");
    folders.Set(NoteSoundType::knock_heavy_slow, "kick");
    folders.Set(NoteSoundType::Timpani, "notes");

    struct Case {
        NoteSoundType family;
        const char* note;
        const char* path;
    };
    const std::vector<Case> cases = {
        {NoteSoundType::pitch_pure_piano, "c4", "piano/piano_40"},
        {NoteSoundType::pitch_pure_piano, "a0", "piano/piano_01"},
        {NoteSoundType::pitch, "b0f", "bell/bell_02"},
        // A knock's clip does not depend on the note name.
        {NoteSoundType::knock_light_fast, "c4", "woodblock/knock"},
        {NoteSoundType::knock_light_fast, "anything", "woodblock/knock"},
        {NoteSoundType::knock_heavy_slow, "0", "kick/knock"},
        // The "notes" folder names its clips by the note itself.
        {NoteSoundType::Timpani, "bell3", "notes/bell3"},
        // An unknown pitch names a clip that does not exist.
        {NoteSoundType::pitch_pure_piano, "C4", "piano/piano_00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoteUtility::GetAudioPathByInfo(NoteRecord{c.family, c.note, 1.0f}, folders), c.path)
            << NoteSoundTypeName(c.family) << " " << c.note;
}

TEST(NoteSoundTypes, NamesRoundTripAndOnlyOneToSixAreKnocks) {
    // A set drops duplicates, so its size at the end shows whether two families share a name.
    std::set<std::string> names;
    for (int v = 0; v < kNoteSoundTypeCount; ++v) {
        auto type = static_cast<NoteSoundType>(v);
        std::string_view name = NoteSoundTypeName(type);
        ASSERT_FALSE(name.empty()) << v;
        names.insert(std::string(name));
        // An empty result compares unequal to any type, so a name that fails to parse fails here
        // too.
        EXPECT_EQ(NoteSoundTypeFromName(name), type);
        EXPECT_EQ(IsKnock(type), v >= 1 && v <= 6) << name;
    }
    EXPECT_EQ(names.size(), 16u);
    EXPECT_EQ(NoteSoundTypeName(NoteSoundType::Timpani), "Timpani");
    EXPECT_EQ(NoteSoundTypeName(NoteSoundType::knock_average_slow), "knock_average_slow");
    for (const char* unknown : {"Pitch", "timpani", "piano", "", "knock"})
        EXPECT_FALSE(NoteSoundTypeFromName(unknown)) << unknown;
    // Valid values run from 0 to 15, so 16 is the first one past the end.
    EXPECT_TRUE(NoteSoundTypeName(static_cast<NoteSoundType>(16)).empty());
}

} // namespace
} // namespace Corvane::Velomir::Notes
