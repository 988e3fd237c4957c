#pragma once
// The accuracy plot: every judged note of a flight as a dot at its time on the song (across) and
// its distance from the ring's centre (up), over the three bands of the judgement, each drawn in
// its colour, with the misses as crosses in a strip above the bands. The axes carry their ticks and
// titles, and beside every band stands its name and how many notes fell in it.
//
// `AccuracyPlot::Create` fills a rectangle the caller has placed (any size, any canvas): the plot's
// area is inset from it by room for the labels, which lie around the area. The result screen's
// details view shows it, and so can any screen that holds an accuracy record.
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "scoring/AccuracyRecord.h"

namespace Corvane::Velomir::Platform {
class SceneObject;
class Text;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::ScoreSystem {

class AccuracyPlot : public Platform::Graphic {
public:
    // Room around the area, in canvas units: tick numbers and the time axis title below, the
    // distance ticks on the left, the distance axis title above, the band labels on the right.
    static constexpr float k_MarginLeft = 48.0f;
    static constexpr float k_MarginRight = 168.0f;
    static constexpr float k_MarginBottom = 62.0f;
    static constexpr float k_MarginTop = 38.0f;
    // The distance axis runs from the centre to the top of the miss strip, which sits above Good.
    static constexpr float k_MissStripBottom = 21.0f;
    static constexpr float k_TopDistance = 24.0f;
    static constexpr int k_MaxTimeTicks = 16;

    // Builds the plot inside `frame` (given a RectTransform if it has none; the caller places it):
    // the area "PlotArea" with this component and the labels around it.
    static AccuracyPlot& Create(Platform::SceneObject& frame);

    // Shows a record (copied); the time axis covers `songSeconds`, or the last judged note when
    // that is later.
    void SetRecord(const AccuracyRecord& record, float songSeconds = 0.0f);
    const AccuracyCounts& Counts() const { return m_counts; }
    const std::vector<JudgedNote>& Notes() const { return m_notes; }
    // The seconds the time axis spans and its tick step.
    float TimeSpan() const { return m_timeSpan; }
    float TimeStep() const { return m_timeStep; }

    // Where a note's dot sits in the area's own rectangle.
    static glm::vec2 PointOf(const Platform::Rect& area, float time, float distance, float timeSpan);

    void draw(Platform::UiDrawContext& context, const Platform::Rect& rect) override;

private:
    void UpdateLabels();

    std::vector<JudgedNote> m_notes;
    AccuracyCounts m_counts;
    float m_timeSpan = 60.0f;
    float m_timeStep = 10.0f;
    Platform::Ref<Platform::Text> m_bandLabels[4];
    std::vector<Platform::Ref<Platform::Text>> m_timeTicks;
    Platform::Ref<Platform::Text> m_emptyText;
};

} // namespace Corvane::Velomir::ScoreSystem
