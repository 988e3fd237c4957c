#pragma once
// The outcome of one level: completion, grade, total score and crystals, computed from the counters
// the combo counter gathered during play. Lives on the flight interface's result panel ("ResultUI"),
// which stays inactive while the level is flown.
//
// All arithmetic is single precision on purpose: a result has to come out the same on every device,
// down to the grade tolerance and the truncations.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "scoring/ScoreLevel.h"

namespace Corvane::Velomir::Platform {
class Image;
class SceneObject;
class Text;
class Texture;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::ScoreSystem {

// What a finished level earned, as the last result showed it.
struct ScoreResult {
    int hits = 0;
    int combo = 0;
    int addition = 0;
    bool success = false;
    int rebornCount = 0;
    float completion = 0.0f;
    ScoreLevel scoreLevel = ScoreLevel::C;
    int scoreLevelIndex = 0;
    int totalScore = 0;
    int crystalNum = 0;
};

class ScoreSystem : public Platform::Component {
public:
    // Revives offered per level attempt.
    static constexpr int s_maxRebornTimes = 3;

    ScoreSystem();

    // Hits that make 100 % of the hit part (notes of the chart minus its long notes); written at
    // level set-up.
    int MaxHits = 120;
    // Long-note segments that make 100 % of the long-note part; 0 when the chart has none.
    int LongNodeMaxAddition = 0;

    // Revives are counted per level attempt; the set-up of every level starts again from 0.
    void ResetRebornTimes() { m_rebornCount = 0; }
    int RebornCount() const { return m_rebornCount; }

    void Init();
    // Clears the figures of the result screen (hidden, "0", "0%", "x0").
    void ResetUIAndData();

    // The end of a level: stores the counters and computes the result.
    void DisplayResult(int hits, int combo, int addition, bool success);

    // The four calculations, in the order the result needs them; each reads what the previous one
    // stored.
    float CalcCompletion();
    // Sets the grade and returns the index of its picture.
    int CalcScoreLevel();
    int CalcTotalScore();
    int CalcCrystal();

    // The result of the last DisplayResult; empty before the first.
    const std::optional<ScoreResult>& LastResult() const { return m_lastResult; }
    ScoreLevel GetScoreLevel() const { return m_scoreLevel; }

    // --- settings of the scene object
    float m_factorHit = 178.0f;
    float m_factorCombo = 381.0f;
    float m_factorLong = 36.0f;
    float m_factorReborn = 7999.0f;
    float m_factorCrystal = 0.0013f;
    // Grade pictures in the order SSS, SS, S, A, B, C.
    std::vector<std::shared_ptr<Platform::Texture>> m_levelSprites;

    // --- scene references of the result screen
    Platform::Ref<Platform::SceneObject> m_detailsPanel;
    Platform::Ref<Platform::SceneObject> m_btns;
    // The grade stamp.
    Platform::Ref<Platform::Image> m_levelImg;
    // The five figures.
    Platform::Ref<Platform::Text> m_totalScoreText;
    Platform::Ref<Platform::Text> m_hitsText;
    Platform::Ref<Platform::Text> m_comboText;
    Platform::Ref<Platform::Text> m_completionText;
    Platform::Ref<Platform::Text> m_crystalText;
    // The grade in letters, for a result screen without stamp pictures.
    Platform::Ref<Platform::Text> m_levelText;

protected:
    void onDisable() override;

private:
    friend class ScoreSystemTestPeer;

    void ComputeResult();
    // The figures as they stand once counted up (the count-up animations come with the result
    // screen).
    void ShowFigures();
    void LoadReasonLevelContent();
    static void SetValueText(const Platform::Ref<Platform::Text>& text, std::string value);
    static void SetShown(Platform::SceneObject* object, bool shown);

    int m_hits = 0;
    int m_combo = 0;
    int m_longNodeAddition = 0;
    bool m_success = false;
    int m_rebornCount = 0;
    bool m_adCompleted = false;
    float m_completion = 0.0f;
    ScoreLevel m_scoreLevel = ScoreLevel::C;
    int m_scoreLevelIndex = 0;
    int m_totalScore = 0;
    int m_crystalNum = 0;
    bool m_inited = false;
    // The "levelReached" format for the reason under a locked next-level button.
    std::string m_reasonLevelContent;
    std::optional<ScoreResult> m_lastResult;
};

} // namespace Corvane::Velomir::ScoreSystem
