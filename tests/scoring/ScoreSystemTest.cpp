/*
 * Finishes levels with chosen counts and checks the completion, grade, total score and crystals
 * worked out from them, then the reset of the result panel. Tests of a finished level go through
 * Finish, which sets the maxima and revives before DisplayResult and hands back the last result,
 * while the crystal test sets the billed score through the peer. Where a figure is drawn at
 * random, a test repeats the draw and checks the lowest and highest values seen. The panel test
 * attaches its own texts, image and buttons, since the fixture supplies only grade sprites.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <utility>

#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scoring/ScoreSystem.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::ScoreSystem {

// Reaches the per-attempt state that the revive flow and the owed video drive.
class ScoreSystemTestPeer {
public:
    static void SetRebornCount(ScoreSystem& s, int count) { s.m_rebornCount = count; }
    static void SetAdCompleted(ScoreSystem& s, bool completed) { s.m_adCompleted = completed; }
    // CalcCrystal takes no arguments and depends on these two members and the video flag, so a
    // score can be tried without finishing a level.
    static void SetBilled(ScoreSystem& s, int totalScore, bool success) {
        s.m_totalScore = totalScore;
        s.m_success = success;
    }
};

namespace {

using Platform::SceneObject;
using Testing::EngineTest;

class ScoreSystemTest : public EngineTest {
protected:
    ScoreSystem* score = nullptr;

    void SetUp() override {
        SceneObject& panel = engine.createObject("ResultUI");
        score = &panel.addComponent<ScoreSystem>();
        // One sprite for each of the six grades, matching scoreLevelIndex 0 for SSS to 5 for C.
        for (int i = 0; i < 6; ++i)
            score->m_levelSprites.push_back(
                Platform::Texture::solid(glm::vec4(0.1f * static_cast<float>(i))));
    }

    // A level set up and finished: the maxima first, revives during the attempt, then the counters.
    const ScoreResult& Finish(int maxHits, int longMax, int reborn, int hits, int combo, int addition,
                              bool success) {
        // The reset sets the revive count to 0, so it must come before SetRebornCount or the count
        // would be lost.
        score->ResetRebornTimes();
        score->MaxHits = maxHits;
        score->LongNodeMaxAddition = longMax;
        ScoreSystemTestPeer::SetRebornCount(*score, reborn);
        score->DisplayResult(hits, combo, addition, success);
        // A failed level offers a revive first; the player here declines it.
        if (!score->ResultShown())
            score->Skip();
        // Refers to the score system's own last result, so read it before finishing another level.
        return *score->LastResult();
    }
};

// Completion starts from the hit part, hits * 100 / maxHits, capped at 100. With a long-note
// maximum it is averaged with addition * 100 / longMax, capped likewise; each revive then takes
// one point, not below 0. For 130 of 100 hits and 20 of 40 additions: (100 + 50) / 2 = 75, where
// an uncapped hit part would give 90. With no hit maximum the hit part is 0, so 30 of 40 gives 75
// / 2 = 37.5.
struct CompletionCase {
    const char* label;
    int maxHits;
    int longMax;
    int reborn;
    int hits;
    int addition;
    float completion;
    ScoreLevel grade;
    int index;
};

// Completions such as 97.995 come from hits / MaxHits; the grade tolerance of 0.01 decides them.
const CompletionCase kCompletionCases[] = {
    {"all hit", 100, 0, 0, 100, 0, 100.0f, ScoreLevel::SSS, 0},
    {"within the tolerance of SSS", 20000, 0, 0, 19599, 0, 97.995f, ScoreLevel::SSS, 0},
    {"just outside the tolerance of SSS", 5000, 0, 0, 4899, 0, 97.98f, ScoreLevel::SS, 1},
    {"S", 100, 0, 0, 92, 0, 92.0f, ScoreLevel::S, 2},
    {"A", 100, 0, 0, 80, 0, 80.0f, ScoreLevel::A, 3},
    {"within the tolerance of B", 20000, 0, 0, 13999, 0, 69.995f, ScoreLevel::B, 4},
    {"just outside the tolerance of B", 5000, 0, 0, 3499, 0, 69.98f, ScoreLevel::C, 5},
    {"long notes counted as hits are clamped", 100, 0, 0, 130, 0, 100.0f, ScoreLevel::SSS, 0},
    {"the hit part is clamped before the average", 100, 40, 0, 130, 20, 75.0f, ScoreLevel::B, 4},
    {"hit part and long part averaged", 100, 40, 0, 100, 20, 75.0f, ScoreLevel::B, 4},
    {"long part clamped", 100, 40, 0, 90, 55, 95.0f, ScoreLevel::SS, 1},
    {"no hit maximum: half the long part", 0, 40, 0, 7, 30, 37.5f, ScoreLevel::C, 5},
    {"one point per revive", 100, 0, 2, 100, 0, 98.0f, ScoreLevel::SSS, 0},
    {"three revives", 100, 0, 3, 93, 0, 90.0f, ScoreLevel::S, 2},
    {"revives never go below 0", 100, 0, 3, 1, 0, 0.0f, ScoreLevel::C, 5},
    {"nothing hit", 100, 0, 0, 0, 0, 0.0f, ScoreLevel::C, 5},
};

TEST_F(ScoreSystemTest, CompletionAndGradeFollowTheTable) {
    for (const CompletionCase& c : kCompletionCases) {
        SCOPED_TRACE(c.label);
        const ScoreResult& r = Finish(c.maxHits, c.longMax, c.reborn, c.hits, c.hits, c.addition, true);
        EXPECT_FLOAT_EQ(r.completion, c.completion);
        EXPECT_EQ(r.scoreLevel, c.grade) << ToString(r.scoreLevel);
        EXPECT_EQ(r.scoreLevelIndex, c.index);
        EXPECT_EQ(score->GetScoreLevel(), c.grade);
    }
}

TEST_F(ScoreSystemTest, GradeNamesAndOrder) {
    EXPECT_EQ(ToString(ScoreLevel::SSS), "SSS");
    EXPECT_EQ(ToString(ScoreLevel::C), "C");
    // A better grade counts as at least a lower one, and a grade as at least itself.
    EXPECT_TRUE(IsAtLeast(ScoreLevel::SS, ScoreLevel::S));
    EXPECT_TRUE(IsAtLeast(ScoreLevel::A, ScoreLevel::A));
    EXPECT_FALSE(IsAtLeast(ScoreLevel::B, ScoreLevel::A));
}

// The combo enters through its logarithm, so 200 instead of 100 adds just ln(2) * 381, about 264,
// before the factor. With two revives on a success, 39418 - 15998 = 23420, times 4 is 93680.
struct TotalScoreCase {
    const char* label;
    int reborn;
    bool success;
    int hits;
    int combo;
    int addition;
    int total;
};

// raw = hits * 178 + ln(combo) * 381 + addition * 36 - revives * 7999 (success only), truncated, times 4.
const TotalScoreCase kTotalScoreCases[] = {
    // 17800 + 1754.5698 = 19554.57
    {"hits and combo", 0, true, 100, 100, 0, 19554 * 4},
    // 35600 + 2018.6588 + 1800 = 39418.66
    {"with long notes", 0, true, 200, 200, 50, 39418 * 4},
    {"two revives on a success cost 2 x 7999 before the factor", 2, true, 200, 200, 50,
     (39418 - 2 * 7999) * 4},
    {"revives on a failed level cost nothing", 2, false, 200, 200, 50, 39418 * 4},
};

TEST_F(ScoreSystemTest, TotalScoreFollowsTheFormula) {
    for (const TotalScoreCase& c : kTotalScoreCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Finish(1000, 100, c.reborn, c.hits, c.combo, c.addition, c.success).totalScore, c.total);
    }
}

// All three cases fall under the floor: a combo of 0 has no finite logarithm, one hit gives 178 *
// 4 = 712, and three revives take 23997 from a raw 1503. The result is then drawn from 1000 to
// 5999, so one call proves little and each case is finished 400 times.
TEST_F(ScoreSystemTest, ScoresBelowTheFloorGetARandomFloor) {
    struct {
        const char* label;
        int reborn, hits, combo;
    } cases[] = {
        {"nothing hit", 0, 0, 0}, {"one hit", 0, 1, 1}, {"revive penalty above the raw score", 3, 5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        int low = 6000, high = 0;
        for (int i = 0; i < 400; ++i) {
            int total = Finish(100, 0, c.reborn, c.hits, c.combo, 0, true).totalScore;
            low = std::min(low, total);
            high = std::max(high, total);
        }
        EXPECT_GE(low, 1000);
        EXPECT_LE(high, 5999);
        EXPECT_LT(low, 1200) << "the floor covers its whole range";
        EXPECT_GT(high, 5800);
    }
}

TEST_F(ScoreSystemTest, NothingHitIsGradeCAndScoresTheFloor) {
    const ScoreResult& r = Finish(100, 0, 0, 0, 0, 0, true);
    EXPECT_EQ(r.completion, 0.0f);
    EXPECT_EQ(r.scoreLevel, ScoreLevel::C);
    EXPECT_GE(r.totalScore, 1000);
    EXPECT_LE(r.totalScore, 5999);
}

// The product is totalScore * 0.0013, cut to a whole number: 100000 gives 130 and 166923 gives
// 216.9999, so 216. The cap is drawn from 217 to 257, and 197693 gives 257.0009, so from there the
// product cannot be under the cap. Equal low and high mean a fixed result.
struct CrystalCase {
    const char* label;
    int totalScore;
    bool success;
    bool adCompleted;
    int low;
    int high;
};

const CrystalCase kCrystalCases[] = {
    {"100,000 earns 130", 100000, true, true, 130, 130},
    {"the last score that earns its product", 166923, true, true, 216, 216},
    {"from here on always the random cap", 197693, true, true, 217, 257},
    {"300,000 earns the random cap", 300000, true, true, 217, 257},
    {"failed", 300000, false, true, 0, 0},
    {"revive video not watched to its reward", 300000, true, false, 0, 0},
};

TEST_F(ScoreSystemTest, CrystalsFollowTheScoreUpToTheRandomCap) {
    for (const CrystalCase& c : kCrystalCases) {
        SCOPED_TRACE(c.label);
        ScoreSystemTestPeer::SetBilled(*score, c.totalScore, c.success);
        ScoreSystemTestPeer::SetAdCompleted(*score, c.adCompleted);
        int low = 1000, high = -1;
        for (int i = 0; i < 300; ++i) {
            int crystals = score->CalcCrystal();
            low = std::min(low, crystals);
            high = std::max(high, crystals);
        }
        // Both ends are compared exactly, so a random row needs its 300 draws to include 217 and
        // 257 themselves.
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

TEST_F(ScoreSystemTest, AFinishedLevelHasItsWholeResult) {
    const ScoreResult& r = Finish(120, 0, 0, 120, 120, 0, true);
    EXPECT_EQ(r.hits, 120);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.scoreLevel, ScoreLevel::SSS);
    // 21360 + ln(120) * 381 = 23184.06
    EXPECT_EQ(r.totalScore, 23184 * 4);
    // 92736 * 0.0013 = 120.56, cut to 120.
    EXPECT_EQ(r.crystalNum, 120);

    const ScoreResult& failed = Finish(120, 0, 0, 60, 30, 0, false);
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.crystalNum, 0);
}

TEST_F(ScoreSystemTest, ARetryCountsRevivesFromZero) {
    // Two revives leave 98 here; a count carried into the retry would keep the next completion
    // under 100.
    Finish(100, 0, 2, 100, 100, 0, true);
    score->ResetRebornTimes();
    score->DisplayResult(100, 100, 0, true);
    EXPECT_FLOAT_EQ(score->LastResult()->completion, 100.0f);
    EXPECT_EQ(score->LastResult()->rebornCount, 0);
}

TEST_F(ScoreSystemTest, ResettingTheDisplayZeroesAndHidesTheFigures) {
    SceneObject& panel = score->object();
    SceneObject& details = engine.createObject("Details", &panel.transform());
    SceneObject& buttons = engine.createObject("Btns", &panel.transform());
    SceneObject& heading = engine.createObject("HitsHead", &details.transform());
    heading.addComponent<Platform::Text>("Hits");
    // Every figure starts with text other than its reset value, so a reset that skips one is
    // noticed.
    auto figure = [&](const char* name) {
        return &engine.createObject(name, &details.transform()).addComponent<Platform::Text>("1234");
    };
    score->m_detailsPanel = &details;
    score->m_btns = &buttons;
    score->m_totalScoreText = figure("TotalScore");
    score->m_hitsText = figure("Hits");
    score->m_comboText = figure("Combo");
    score->m_completionText = figure("Completion");
    score->m_crystalText = figure("Crystal");
    score->m_levelImg = &engine.createObject("Grade", &details.transform()).addComponent<Platform::Image>();
    const std::pair<Platform::Text*, const char*> expected[] = {{score->m_totalScoreText.get(), "0"},
                                                                {score->m_hitsText.get(), "0"},
                                                                {score->m_comboText.get(), "0"},
                                                                {score->m_completionText.get(), "0%"},
                                                                {score->m_crystalText.get(), "x0"}};

    // activeSelf reads an object's own flag, so a closed panel above does not by itself make these
    // checks pass.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(details.activeSelf());
        EXPECT_FALSE(buttons.activeSelf());
        for (const auto& [text, value] : expected) {
            EXPECT_EQ(text->text(), value) << text->object().name();
            EXPECT_FALSE(text->object().activeSelf()) << text->object().name();
        }
        EXPECT_FALSE(score->m_levelImg->object().activeSelf());
        EXPECT_TRUE(heading.activeSelf()) << "headings are left as they are";
        EXPECT_EQ(heading.getComponent<Platform::Text>()->text(), "Hits");
    };
    score->ResetUIAndData();
    check("reset");

    // Everything is filled and shown again, so that closing the panel has to do the whole reset a
    // second time with no call to ResetUIAndData.
    details.setActive(true);
    buttons.setActive(true);
    for (const auto& [text, value] : expected) {
        text->setText("99");
        text->object().setActive(true);
    }
    score->m_levelImg->object().setActive(true);
    panel.setActive(false);
    check("panel closed");
}

} // namespace
} // namespace Corvane::Velomir::ScoreSystem
