#include "scoring/ScoreSystem.h"

#include <cstdio>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scoring/ResultHost.h"

namespace Corvane::Velomir::ScoreSystem {

namespace {

// Grades tested from the top; the position is the grade picture's index. C is what is left.
constexpr std::array<ScoreLevel, 5> k_GradesFromTop = {ScoreLevel::SSS, ScoreLevel::SS, ScoreLevel::S,
                                                       ScoreLevel::A, ScoreLevel::B};
// A completion this close below a threshold still earns the grade, so that 97.995 % reads as SSS.
constexpr float k_GradeTolerance = 0.01f;

constexpr int k_ScoreFloorMin = 1000;
constexpr int k_ScoreFloorMaxExclusive = 6000;
constexpr int k_CrystalCapMin = 217;
constexpr int k_CrystalCapMaxExclusive = 258;

float Clamp100(float value) {
    return std::clamp(value, 0.0f, 100.0f);
}

// Truncation toward zero into a 32-bit integer. Values the integer cannot hold (minus infinity when
// nothing was hit, NaN) give the lowest integer, which loses to any floor.
std::int64_t TruncateToInt(float value) {
    if (!(value > static_cast<float>(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (!(value < static_cast<float>(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

} // namespace

const char* ToString(NextLevelUnlockedResult result) {
    switch (result) {
    case NextLevelUnlockedResult::Success:
        return "Success";
    case NextLevelUnlockedResult::Unlocked:
        return "Unlocked";
    case NextLevelUnlockedResult::DontExist:
        return "DontExist";
    case NextLevelUnlockedResult::LevelNotReached:
        return "LevelNotReached";
    case NextLevelUnlockedResult::AdAborted:
        return "AdAborted";
    }
    return "LevelNotReached";
}

ScoreSystem::ScoreSystem() = default;

void ScoreSystem::Init() {
    m_inited = true;
    ResetUIAndData();
    WireButtons();
    RecordHeadScales();
}

void ScoreSystem::ResetUIAndData() {
    SetShown(m_detailsPanel.get(), false);
    SetShown(m_btns.get(), false);
    LoadReasonLevelContent();
    SetValueText(m_totalScoreText, "0");
    SetValueText(m_comboText, "0");
    SetValueText(m_hitsText, "0");
    SetValueText(m_completionText, "0%");
    SetValueText(m_crystalText, "x0");
    // The headings stay as they are; only the figures and the stamp wait for the count-up.
    for (const auto* text : {&m_totalScoreText, &m_hitsText, &m_comboText, &m_completionText, &m_crystalText})
        SetShown(*text ? &(*text)->object() : nullptr, false);
    SetShown(m_levelImg ? &m_levelImg->object() : nullptr, false);
    SetShown(m_newBestBadge.get(), false);
    SetShown(m_accuracyPanel.get(), false);
    if (m_accuracyBtn)
        m_accuracyBtn->object().setActive(false);
}

float ScoreSystem::CalcCompletion() {
    float hitPart = 0.0f;
    if (MaxHits > 0)
        hitPart = Clamp100(static_cast<float>(m_hits) * 100.0f / static_cast<float>(MaxHits));
    float completion = hitPart;
    if (LongNodeMaxAddition > 0) {
        float longPart = Clamp100(static_cast<float>(m_longNodeAddition) * 100.0f /
                                  static_cast<float>(LongNodeMaxAddition));
        completion = (hitPart + longPart) * 0.5f;
    }
    // Every revive costs one percentage point.
    return Clamp100(completion - static_cast<float>(m_rebornCount));
}

int ScoreSystem::CalcScoreLevel() {
    m_scoreLevel = ScoreLevel::C;
    for (std::size_t i = 0; i < k_GradesFromTop.size(); ++i) {
        if (static_cast<float>(static_cast<int>(k_GradesFromTop[i])) - m_completion <= k_GradeTolerance) {
            m_scoreLevel = k_GradesFromTop[i];
            return static_cast<int>(i);
        }
    }
    // C has no lower bound and always shows the last picture.
    return static_cast<int>(m_levelSprites.size()) - 1;
}

int ScoreSystem::CalcTotalScore() {
    float penalty = m_success ? static_cast<float>(m_rebornCount) * m_factorReborn : 0.0f;
    // ln(0) is minus infinity: a level without a single hit scores the floor.
    float logCombo = static_cast<float>(std::log(static_cast<double>(m_combo)));
    float raw = static_cast<float>(m_hits) * m_factorHit + logCombo * m_factorCombo +
                static_cast<float>(m_longNodeAddition) * m_factorLong - penalty;
    std::int64_t score = TruncateToInt(raw) * 4;
    int floor = engine().random().range(k_ScoreFloorMin, k_ScoreFloorMaxExclusive);
    return static_cast<int>(std::clamp<std::int64_t>(score, floor, std::numeric_limits<std::int32_t>::max()));
}

int ScoreSystem::CalcCrystal() {
    if (!m_success || !m_adCompleted || (ResultHost::current && !ResultHost::current->PaysRewards()))
        return 0;
    auto earned = static_cast<int>(TruncateToInt(static_cast<float>(m_totalScore) * m_factorCrystal));
    int cap = engine().random().range(k_CrystalCapMin, k_CrystalCapMaxExclusive);
    return std::min(earned, cap);
}

void ScoreSystem::ComputeResult() {
    m_completion = CalcCompletion();
    m_scoreLevelIndex = CalcScoreLevel();
    m_totalScore = CalcTotalScore();
    m_crystalNum = CalcCrystal();
}

void ScoreSystem::LoadReasonLevelContent() {
    m_reasonLevelContent = Platform::Localization::translate("levelReached");
}

void ScoreSystem::SetValueText(const Platform::Ref<Platform::Text>& text, std::string value) {
    if (text)
        text->setText(std::move(value));
}

void ScoreSystem::SetShown(Platform::SceneObject* object, bool shown) {
    if (object)
        object->setActive(shown);
}

std::string ScoreSystem::CompletionText(float completion) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(completion));
    return text;
}

} // namespace Corvane::Velomir::ScoreSystem
