// An imported song's level: its route lasts the song and the level's tail, keeps its rings over the
// ground, and turns on the song's phrases.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "content/CustomLevel.h"
#include "platform/anim/AnimationClip.h"

namespace Corvane::Velomir {
namespace {

// Two minutes at 120 beats a minute: a phrase of 16 beats every 8 s, turning left and right in
// turn, every other phrase 40 m up.
Music::ImportedSong TwoMinuteSong() {
    Music::ImportedSong song;
    song.info.id = "00000000000000aa";
    song.info.seconds = 120.0;
    for (int i = 0; i * 8.0 < song.info.seconds; ++i)
        song.path.push_back({i * 8.0, i % 2 ? -0.6f : 0.6f, i % 2 ? 0.0f : 40.0f});
    return song;
}

// Heading (radians about y) of the route at sample `k`.
float HeadingAt(const std::vector<glm::vec3>& points, std::size_t k) {
    const glm::vec3 d = points[std::min(k + 1, points.size() - 1)] - points[k];
    return std::atan2(d.x, d.z);
}

TEST(CustomLevel, ItsRouteLastsTheSongTurnsOnItsPhrasesAndKeepsTheRingsClear) {
    for (int look : {0, 5, 9}) {
        SCOPED_TRACE(look);
        const Content::LevelContent level = Content::MakeCustomLevel(TwoMinuteSong(), look);
        ASSERT_TRUE(level.path.clip);
        EXPECT_EQ(level.path.clip->name(), "MyMusic");
        // The song after the lead of 4 s, then the pre-flight marker's 3 s and the fly-past.
        EXPECT_GE(level.path.clip->length(), 120.0f + 4.0f + 9.0f);
        const auto& points = level.path.points;
        const float reach = static_cast<float>(look) + 26.0f + 6.0f + 4.0f;
        float lowest = 1e9f;
        for (const glm::vec3& p : points)
            lowest = std::min(lowest, p.y - std::max(level.ground.height(p.x, p.z), level.ground.waterLevel));
        EXPECT_GE(lowest, reach) << "the lowest rings would touch the ground";
        // Samples are 0.25 s apart; the song starts 4 s into the route. Within each phrase the
        // heading turns the phrase's way, by about its turn.
        for (int phrase = 1; phrase < 13; ++phrase) {
            const auto from = static_cast<std::size_t>((4.0 + 8.0 * phrase) / 0.25);
            const auto to = static_cast<std::size_t>((4.0 + 8.0 * (phrase + 1)) / 0.25);
            const float turned = std::remainder(HeadingAt(points, to) - HeadingAt(points, from), 6.2831853f);
            EXPECT_NEAR(turned, phrase % 2 ? -0.6f : 0.6f, 0.15f) << "phrase " << phrase;
        }
    }
}

} // namespace
} // namespace Corvane::Velomir
