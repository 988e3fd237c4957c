/*
 * Builds and paints a plot of judged notes, with time running across and distance upward, misses
 * in a strip of their own at the top. Create lays out the text labels as children of the plot
 * area, SetRecord takes a record and derives the time scale from it, and draw paints the bands,
 * lines and notes from that state. Labels and painting both divide by m_timeSpan and
 * k_TopDistance, which is what keeps them aligned. Painting reads the state directly, but labels
 * follow only when UpdateLabels runs, so a change of scale or counts must end with it.
 */
#include "scoring/AccuracyPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir::ScoreSystem {

using namespace Platform;

namespace {

const glm::vec4 k_AreaColor{0.04f, 0.06f, 0.12f, 0.92f};
const glm::vec4 k_AxisColor{0.85f, 0.88f, 0.95f, 1.0f};
const glm::vec4 k_GridColor{1.0f, 1.0f, 1.0f, 0.08f};
const glm::vec4 k_LabelColor{0.85f, 0.88f, 0.95f, 1.0f};
// Perfect, Great, Good, Miss.
const glm::vec4 k_BandColors[4] = {{0.36f, 0.86f, 0.48f, 1.0f},
                                   {0.96f, 0.84f, 0.30f, 1.0f},
                                   {0.98f, 0.56f, 0.24f, 1.0f},
                                   {0.98f, 0.30f, 0.32f, 1.0f}};
constexpr float k_BandFillAlpha = 0.2f;
// Localization terms, in the same band order as the colours, the bounds and the counts in
// UpdateLabels; reordering one table means reordering them all.
const char* const k_BandTerms[4] = {"accuracyPerfect", "accuracyGreat", "accuracyGood", "accuracyMiss"};
// Names for the label objects only; the words shown come from the terms above.
const char* const k_BandNames[4] = {"Perfect", "Great", "Good", "Miss"};
// The distances the bands span, from the centre up; Miss is the strip above them.
const float k_BandFrom[4] = {0.0f, AccuracyRecord::k_PerfectBound, AccuracyRecord::k_GreatBound,
                             AccuracyPlot::k_MissStripBottom};
const float k_BandTo[4] = {AccuracyRecord::k_PerfectBound, AccuracyRecord::k_GreatBound,
                           AccuracyRecord::k_GoodBound, AccuracyPlot::k_TopDistance};
constexpr float k_DistanceTicks[] = {0.0f, AccuracyRecord::k_PerfectBound, AccuracyRecord::k_GreatBound,
                                     AccuracyRecord::k_GoodBound};
constexpr float k_DotSize = 7.0f;
constexpr float k_CrossSize = 10.0f;
constexpr float k_LabelSize = 18.0f;
constexpr int k_LabelFont = 17;
constexpr int k_TitleFont = 19;

const glm::vec2 k_NoUv[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};

void Fill(UiDrawContext& ctx, glm::vec2 a, glm::vec2 b, const glm::vec4& color) {
    const glm::vec2 p[4] = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
    ctx.quad(p, k_NoUv, color, nullptr, nullptr);
}

void Line(UiDrawContext& ctx, glm::vec2 a, glm::vec2 b, float width, const glm::vec4& color) {
    glm::vec2 along = b - a;
    float length = glm::length(along);
    // A line without length has no direction, and dividing by it below would give NaN corners.
    if (length <= 0.0f)
        return;
    // The perpendicular, scaled to half the width. From (0, 0) to (10, 0) at width 2 it is (0, 1),
    // so the corners are (0, -1), (0, 1), (10, 1) and (10, -1), in the same turning order as
    // Fill's.
    glm::vec2 side = glm::vec2(-along.y, along.x) / length * (width * 0.5f);
    const glm::vec2 p[4] = {a - side, a + side, b + side, b - side};
    ctx.quad(p, k_NoUv, color, nullptr, nullptr);
}

// Multiplies the alpha instead of replacing it, so a colour keeps its own translucency as the plot
// fades: 0.92 at half fade becomes 0.46.
glm::vec4 Faded(glm::vec4 color, float alpha) {
    color.a *= alpha;
    return color;
}

// Makes a text pinned to one point of the parent, given as a fraction of its size. Callers that
// want a label spanning an edge set wider anchors on it afterwards.
Text& Label(SceneObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pivot,
            glm::vec2 position, glm::vec2 size, int fontSize, TextAnchor alignment) {
    SceneObject& object = parent.engine().createObject(name, &parent.transform());
    auto& rect = object.addComponent<RectTransform>();
    rect.setAnchors(anchor, anchor);
    rect.pivot = pivot;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    Text& text = object.addComponent<Text>();
    text.setFontSize(fontSize);
    text.setColor(k_LabelColor);
    text.alignment = alignment;
    text.wrap = false;
    text.raycastTarget = false;
    return text;
}

// Rounds to a whole number, halves away from zero; the distance labels use it as well as the time
// ticks.
std::string Seconds(float value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(std::lround(value)));
    return text;
}

} // namespace

AccuracyPlot& AccuracyPlot::Create(SceneObject& frame) {
    if (!frame.getComponent<RectTransform>())
        frame.addComponent<RectTransform>().stretch();
    SceneObject& area = frame.engine().createObject("PlotArea", &frame.transform());
    auto& areaRect = area.addComponent<RectTransform>();
    areaRect.setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    areaRect.pivot = {0.5f, 0.5f};
    // The anchors span the whole frame, so the size is given as what to take off it, and the
    // centre moves by half the difference of opposite margins. With 60 on the left and 20 on the
    // right, the width shrinks by 80 and the centre moves 20 to the right, which leaves exactly
    // those margins.
    areaRect.sizeDelta = {-(k_MarginLeft + k_MarginRight), -(k_MarginBottom + k_MarginTop)};
    areaRect.anchoredPosition = {(k_MarginLeft - k_MarginRight) * 0.5f,
                                 (k_MarginBottom - k_MarginTop) * 0.5f};
    AccuracyPlot& plot = area.addComponent<AccuracyPlot>();
    plot.raycastTarget = false;

    // Distances on the left, at their heights.
    for (float distance : k_DistanceTicks)
        Label(area, "Distance" + Seconds(distance), {0.0f, distance / k_TopDistance}, {1.0f, 0.5f},
              {-6.0f, 0.0f}, {k_MarginLeft - 8.0f, 22.0f}, k_LabelFont, TextAnchor::MiddleRight)
            .setText(Seconds(distance));
    // Each band's name and count at the middle of its band, right of the area.
    for (int band = 0; band < 4; ++band) {
        // For Miss this is the same height at which draw puts the crosses.
        float middle = (k_BandFrom[band] + k_BandTo[band]) * 0.5f;
        Text& text =
            Label(area, k_BandNames[band], {1.0f, middle / k_TopDistance}, {0.0f, 0.5f}, {10.0f, 0.0f},
                  {k_MarginRight - 14.0f, k_LabelSize + 6.0f}, k_LabelFont, TextAnchor::MiddleLeft);
        text.setColor(k_BandColors[band]);
        // The "0" is a first argument for the term; UpdateLabels puts the real count in its place.
        LocalizedText::attach(text, k_BandTerms[band], {"0"});
        plot.m_bandLabels[band] = &text;
    }
    // The axes' titles: distance above the area, time below its ticks.
    {
        Text& title = Label(area, "DistanceAxis", {0.0f, 1.0f}, {0.0f, 0.0f}, {-k_MarginLeft, 4.0f},
                            {k_MarginLeft, 30.0f}, k_TitleFont, TextAnchor::MiddleLeft);
        auto* rect = title.object().getComponent<RectTransform>();
        // Now anchored along the whole top edge, the title's k_MarginLeft of width counts on top
        // of the area's, so it reaches from the left margin to the area's right side.
        rect->setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        LocalizedText::attach(title, "accuracyDistanceAxis");
    }
    {
        Text& title = Label(area, "TimeAxis", {0.0f, 0.0f}, {0.5f, 1.0f}, {0.0f, -30.0f}, {0.0f, 28.0f},
                            k_TitleFont, TextAnchor::MiddleCenter);
        // The width of 0 passed above relies on these anchors: the title is as wide as the area.
        title.object().getComponent<RectTransform>()->setAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
        LocalizedText::attach(title, "accuracyTimeAxis");
    }
    // Time ticks: as many as the longest song needs, placed when a record comes.
    for (int i = 0; i < k_MaxTimeTicks; ++i) {
        Text& tick = Label(area, "Time" + std::to_string(i), {0.0f, 0.0f}, {0.5f, 1.0f}, {0.0f, -4.0f},
                           {56.0f, 24.0f}, k_LabelFont, TextAnchor::MiddleCenter);
        // Hidden and all at time 0 until UpdateLabels gives each tick its place.
        tick.object().setActive(false);
        plot.m_timeTicks.emplace_back(&tick);
    }
    {
        Text& empty = Label(area, "Empty", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {420.0f, 30.0f},
                            k_TitleFont, TextAnchor::MiddleCenter);
        empty.object().getComponent<RectTransform>()->setAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
        // Replaces the fixed 420 width with the area's own, less 10 at either side.
        empty.object().getComponent<RectTransform>()->sizeDelta = {-20.0f, 30.0f};
        LocalizedText::attach(empty, "accuracyEmpty");
        plot.m_emptyText = &empty;
    }
    // Comes after every label is stored, so that counts, ticks and the empty message agree with
    // the plot's state even before the first SetRecord.
    plot.UpdateLabels();
    return plot;
}

void AccuracyPlot::SetRecord(const AccuracyRecord& record, float songSeconds) {
    m_notes = record.Notes();
    m_counts = record.Counts();
    // The span is the longer of the song and the last note with its room, and at least 1 so that
    // it can be divided by. A last note at 100 in a song of 90 seconds gives 100 * 1.02 + 1 = 103.
    float last = record.LastTime();
    // A little room after the last note, so that its dot does not sit on the frame.
    m_timeSpan = std::max({songSeconds, last > 0.0f ? last * 1.02f + 1.0f : 0.0f, 1.0f});
    static constexpr float k_Steps[] = {1.0f,  2.0f,  5.0f,   10.0f,  15.0f, 20.0f,
                                        30.0f, 60.0f, 120.0f, 300.0f, 600.0f};
    // Stays at the longest step when even that needs more than 8 intervals, which is the case for
    // spans above 4800 seconds.
    m_timeStep = k_Steps[std::size(k_Steps) - 1];
    // The steps must ascend, since the first that fits in 8 intervals wins. A span of 103 needs
    // 10.3 intervals at step 10 but about 6.9 at step 15, so 15 is taken.
    for (float step : k_Steps)
        if (m_timeSpan / step <= 8.0f) {
            m_timeStep = step;
            break;
        }
    UpdateLabels();
}

void AccuracyPlot::UpdateLabels() {
    const int counts[4] = {m_counts.perfect, m_counts.great, m_counts.good, m_counts.miss};
    for (int band = 0; band < 4; ++band)
        if (m_bandLabels[band])
            if (auto* localized = m_bandLabels[band]->object().getComponent<LocalizedText>())
                localized->setArguments({std::to_string(counts[band])});
    // An empty entry is passed over but still uses up its index, so the other ticks keep their
    // times.
    for (std::size_t i = 0; i < m_timeTicks.size(); ++i) {
        Text* tick = m_timeTicks[i].get();
        if (!tick)
            continue;
        float at = static_cast<float>(i) * m_timeStep;
        // The same small tolerance as in draw's loops, so that a tick falling on the very end of
        // the span gets both its label and its mark. With span 103 and step 15, tick 6 stands at
        // 90 and tick 7, at 105, is hidden.
        bool shown = at <= m_timeSpan + 1e-3f;
        tick->object().setActive(shown);
        if (!shown)
            continue;
        auto* rect = tick->object().getComponent<RectTransform>();
        rect->setAnchors({at / m_timeSpan, 0.0f}, {at / m_timeSpan, 0.0f});
        tick->setText(Seconds(at));
    }
    if (m_emptyText)
        m_emptyText->object().setActive(m_notes.empty());
}

// Maps a time and a distance to a point, clamping both so that nothing lands outside the area. In
// an area at (10, 20) of size (200, 100), time 30 of 60 at half of k_TopDistance gives (110, 70).
glm::vec2 AccuracyPlot::PointOf(const Rect& area, float time, float distance, float timeSpan) {
    float x = timeSpan > 0.0f ? std::clamp(time / timeSpan, 0.0f, 1.0f) : 0.0f;
    float y = std::clamp(distance / k_TopDistance, 0.0f, 1.0f);
    return area.min + glm::vec2(x, y) * area.size;
}

void AccuracyPlot::draw(UiDrawContext& ctx, const Rect& r) {
    const float alpha = drawColor().a;
    if (alpha <= 0.0f || r.size.x <= 0.0f || r.size.y <= 0.0f)
        return;
    auto at = [&](float time, float distance) { return PointOf(r, time, distance, m_timeSpan); };
    // Painted from back to front: background, bands, grid, bounds, axes and last the notes, which
    // must not be covered.
    Fill(ctx, r.min, r.max(), Faded(k_AreaColor, alpha));
    for (int band = 0; band < 4; ++band)
        Fill(ctx, at(0.0f, k_BandFrom[band]), at(m_timeSpan, k_BandTo[band]),
             Faded(k_BandColors[band], k_BandFillAlpha * alpha));
    // Starts one step in, because the distance axis already stands at time 0.
    for (float t = m_timeStep; t <= m_timeSpan + 1e-3f; t += m_timeStep)
        Line(ctx, at(t, 0.0f), at(t, k_TopDistance), 1.0f, Faded(k_GridColor, alpha));
    // The bands' bounds in their colours.
    for (int band = 0; band < 3; ++band)
        Line(ctx, at(0.0f, k_BandTo[band]), at(m_timeSpan, k_BandTo[band]), 1.5f,
             Faded(k_BandColors[band], 0.8f * alpha));
    // The axes, with a tick at every labelled time.
    Line(ctx, r.min, {r.min.x, r.max().y}, 2.0f, Faded(k_AxisColor, alpha));
    Line(ctx, r.min, {r.max().x, r.min.y}, 2.0f, Faded(k_AxisColor, alpha));
    // Starts at 0, unlike the grid, since time 0 has a label too.
    for (float t = 0.0f; t <= m_timeSpan + 1e-3f; t += m_timeStep) {
        glm::vec2 foot = at(t, 0.0f);
        Line(ctx, foot, foot - glm::vec2(0.0f, 5.0f), 2.0f, Faded(k_AxisColor, alpha));
    }
    // A miss is placed by its time alone; its distance is not used, and every cross sits at the
    // middle of the strip.
    const float missAt = (k_MissStripBottom + k_TopDistance) * 0.5f;
    for (const JudgedNote& note : m_notes) {
        AccuracyBand band = AccuracyRecord::BandOf(note);
        // The band's value serves as the index, so AccuracyBand must count in the order of
        // k_BandColors.
        const glm::vec4 color = Faded(k_BandColors[static_cast<int>(band)], alpha);
        if (band == AccuracyBand::Miss) {
            glm::vec2 c = at(note.time, missAt);
            // Half the cross's size each way: the two strokes run between opposite corners of a 10
            // by 10 square around the note's point.
            glm::vec2 d(k_CrossSize * 0.5f);
            Line(ctx, c - d, c + d, 2.5f, color);
            Line(ctx, c + glm::vec2(-d.x, d.y), c + glm::vec2(d.x, -d.y), 2.5f, color);
        } else {
            // Capped so that the dot of a note that was hit does not rise past the Good band
            // towards the misses.
            glm::vec2 c = at(note.time, std::min(note.distance, AccuracyRecord::k_GoodBound));
            Fill(ctx, c - glm::vec2(k_DotSize * 0.5f), c + glm::vec2(k_DotSize * 0.5f), color);
        }
    }
}

} // namespace Corvane::Velomir::ScoreSystem
