/*
 * Draws the full-screen cover for a rewarded video and turns a tap or the back key into a request
 * to close it. The constructor hooks the object into the render system, which takes its quads and
 * triangles from collectCoverUi, while uiEvents handles input. Both ask the service for the
 * current video on each call and do nothing without one, so no playback state is kept here.
 * Drawing and hit testing share the same button geometry, which keeps the visible button and its
 * tap area together. Coordinates are pixels with y pointing up, and later shapes cover earlier
 * ones.
 */
#include "platform/services/VideoOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/input/InputSystem.h"
#include "platform/render/Font.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextLayout.h"
#include "platform/services/Localization.h"
#include "platform/services/RewardVideoService.h"

namespace Corvane::Velomir::Platform {

namespace {

constexpr float kPi = 3.14159265f;

// The two colours belong to the lower and upper edge, so the quad blends vertically between them.
// The null last argument means no texture; text passes a font page there.
void rect(UiDrawList& list, glm::vec2 min, glm::vec2 max, glm::vec4 bottom, glm::vec4 top) {
    list.addQuad({{min.x, min.y, 0.0f}, {0, 0}, bottom}, {{min.x, max.y, 0.0f}, {0, 1}, top},
                 {{max.x, max.y, 0.0f}, {1, 1}, top}, {{max.x, min.y, 0.0f}, {1, 0}, bottom}, nullptr);
}

void rect(UiDrawList& list, glm::vec2 min, glm::vec2 max, glm::vec4 color) {
    rect(list, min, max, color, color);
}

// Builds a fan of 32 triangles around the centre, each spanning 11.25 degrees. A triangle's end
// angle is computed like the next one's start angle, so neighbours meet without gaps.
void disc(UiDrawList& list, glm::vec2 center, float radius, glm::vec4 color) {
    constexpr int kSegments = 32;
    for (int i = 0; i < kSegments; ++i) {
        float a0 = 2.0f * kPi * static_cast<float>(i) / kSegments;
        float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kSegments;
        list.addTriangle({{center, 0.0f}, {0.5f, 0.5f}, color},
                         {{center + radius * glm::vec2(std::cos(a0), std::sin(a0)), 0.0f}, {0, 0}, color},
                         {{center + radius * glm::vec2(std::cos(a1), std::sin(a1)), 0.0f}, {0, 0}, color},
                         nullptr);
    }
}

// A bar of `width` from a to b.
void stroke(UiDrawList& list, glm::vec2 a, glm::vec2 b, float width, glm::vec4 color) {
    glm::vec2 along = b - a;
    float length = glm::length(along);
    // Equal end points have no direction, and the division by length below would give invalid
    // coordinates.
    if (length <= 0.0f)
        return;
    // The perpendicular of the line, scaled to half the width. From (0,0) to (10,0) with width 4
    // it is (0,2), so the bar covers y from -2 to 2.
    glm::vec2 side = glm::vec2(-along.y, along.x) / length * (width * 0.5f);
    list.addQuad({{a - side, 0.0f}, {0, 0}, color}, {{a + side, 0.0f}, {0, 1}, color},
                 {{b + side, 0.0f}, {1, 1}, color}, {{b - side, 0.0f}, {1, 0}, color}, nullptr);
}

void triangle(UiDrawList& list, glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec4 color) {
    list.addTriangle({{a, 0.0f}, {0, 0}, color}, {{b, 0.0f}, {0, 0}, color}, {{c, 0.0f}, {0, 0}, color},
                     nullptr);
}

// The crystal of the reward: a cut gem whose facets catch the light as it turns.
void crystal(UiDrawList& list, glm::vec2 center, float size, float t) {
    // Turning is faked by narrowing the gem between 100% and 55% of its size; it never collapses
    // to a line. Heights depend on size alone, so only the width moves: size 100 at t = 0 gives
    // width 100, crown 32, pavilion 62 and table 45.
    float turn = 0.55f + 0.45f * std::abs(std::cos(t * 1.6f));
    float w = size * turn, crown = size * 0.32f, pavilion = size * 0.62f, table = w * 0.45f;
    glm::vec2 left = center + glm::vec2(-w * 0.5f, 0.0f), right = center + glm::vec2(w * 0.5f, 0.0f);
    glm::vec2 tableLeft = center + glm::vec2(-table * 0.5f, crown),
              tableRight = center + glm::vec2(table * 0.5f, crown);
    glm::vec2 tip = center + glm::vec2(0.0f, -pavilion);
    float glint = 0.5f + 0.5f * std::sin(t * 3.0f);
    glm::vec4 light{0.72f, 0.95f, 1.0f, 1.0f}, mid{0.30f, 0.78f, 0.98f, 1.0f},
        deep{0.12f, 0.45f, 0.86f, 1.0f};
    // Crown: the table and two slanted facets.
    rect(list, {tableLeft.x, center.y}, {tableRight.x, tableRight.y}, mid,
         glm::mix(light, glm::vec4(1.0f), glint));
    triangle(list, left, {tableLeft.x, center.y}, tableLeft, light);
    triangle(list, right, tableRight, {tableRight.x, center.y}, mid);
    // Pavilion: three facets down to the tip.
    triangle(list, left, tip, {tableLeft.x, center.y}, mid);
    triangle(list, {tableLeft.x, center.y}, tip, {tableRight.x, center.y}, glm::mix(mid, deep, 0.4f));
    triangle(list, {tableRight.x, center.y}, tip, right, deep);
}

// Easing that overshoots its target and settles back: 0 gives 0, 0.5 gives about 1.09 and 1 gives
// 1. Past 1 it keeps growing, so the caller has to cap x.
float outBack(float x) {
    const float c1 = 1.70158f, c3 = c1 + 1.0f;
    float u = x - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
}

} // namespace

VideoOverlay::VideoOverlay(RewardVideoService& service, RenderSystem& render)
    : m_service(service), m_render(render), m_font(Font::defaultFont()) {
    // Registered last, when the members the hook uses are already set. The destructor calls the
    // render system again, so that system must outlive this object.
    m_render.addUiHook(this);
}

VideoOverlay::~VideoOverlay() {
    m_render.removeUiHook(this);
}

// Places the button in the upper right corner, with a radius of 4.5% of the shorter side but at
// least 18 pixels. A 1080x1920 frame gives radius 48.6 and a centre near (1002, 1842).
OverlayRect VideoOverlay::CloseButton(glm::ivec2 frameSize) {
    glm::vec2 size(frameSize);
    float radius = std::max(18.0f, std::min(size.x, size.y) * 0.045f);
    float margin = radius * 0.6f;
    glm::vec2 center(size.x - margin - radius, size.y - margin - radius);
    return {center - glm::vec2(radius), center + glm::vec2(radius)};
}

// The card is centred and keeps a 5:3 shape, because half its height is 0.3 of its width. The
// smaller limit decides the width: 1920x1080 allows 1056 by width and 1026 by height, so it
// becomes 1026 wide.
OverlayRect VideoOverlay::Card(glm::ivec2 frameSize) {
    glm::vec2 size(frameSize);
    float width = std::min(size.x * 0.55f, size.y * 0.95f);
    glm::vec2 half(width * 0.5f, width * 0.3f);
    glm::vec2 center = size * 0.5f;
    return {center - half, center + half};
}

// The amount comes from what the game announced, not from the slot's own reward; without an
// announced amount a general line is used.
VideoOverlay::CardTexts VideoOverlay::Texts(const VideoView& video) {
    CardTexts texts;
    texts.title = Localization::translate("videoTitle");
    texts.reward = video.paidCrystals
                       ? Localization::format("videoRewardCrystals", {std::to_string(*video.paidCrystals)})
                       : Localization::translate("videoReward");
    texts.note = Localization::translate(video.closeable ? "videoRewardGiven" : "videoWatchToEnd");
    return texts;
}

void VideoOverlay::uiEvents(Engine& engine) {
    auto video = m_service.currentVideo();
    auto* input = engine.subsystem<InputSystem>();
    // Input before the countdown ends is dropped here, so an early tap is not remembered for
    // later.
    if (!video || !video->closeable || !input)
        return;
    // The back key closes a video that may be closed, as the phone's back button does.
    if (input->suspendedBackPressed()) {
        m_service.requestClose();
        return;
    }
    OverlayRect button = CloseButton(m_render.targetSize());
    // A finger is not a mouse pointer: the button takes taps a little outside its drawn circle.
    OverlayRect target{button.min - glm::vec2(8.0f), button.max + glm::vec2(8.0f)};
    // Returning at the first hit keeps several taps in one call from asking to close more than
    // once.
    for (glm::vec2 tap : input->suspendedTaps())
        if (target.contains(tap)) {
            m_service.requestClose();
            return;
        }
}

// Draws one unwrapped line centred on the given point. A maxWidth of zero or less turns off the
// shrinking.
void VideoOverlay::text(UiDrawList& list, std::u32string_view line, glm::vec2 center, int pixelSize,
                        glm::vec4 color, float maxWidth) {
    if (!m_font)
        return;
    TextSettings settings;
    settings.pixelSize = std::clamp(pixelSize, 10, 160);
    // The layout box is centred on the point and the text is centred in the box, so its size
    // follows the font size and has to be set again whenever that changes.
    settings.rectSize = glm::vec2(static_cast<float>(settings.pixelSize) * 24.0f,
                                  static_cast<float>(settings.pixelSize) * 2.0f);
    settings.alignment = TextAnchor::MiddleCenter;
    settings.wrap = false;
    TextLayout layout;
    layoutText(*m_font, line, settings, layout);
    // A longer text (another language, a larger amount) is set smaller to keep within its room.
    if (maxWidth > 0.0f && layout.size.x > maxWidth && settings.pixelSize > 10) {
        // Scales by the ratio of room to measured width: size 60 measuring 400 in a room of 300
        // becomes 45. The floor of 10 wins over the fit, so a very long line can still stick out.
        settings.pixelSize =
            std::max(10, static_cast<int>(static_cast<float>(settings.pixelSize) * maxWidth / layout.size.x));
        settings.rectSize = glm::vec2(static_cast<float>(settings.pixelSize) * 24.0f,
                                      static_cast<float>(settings.pixelSize) * 2.0f);
        layoutText(*m_font, line, settings, layout);
    }
    const auto& pages = m_font->pages();
    glm::vec2 origin = center - settings.rectSize * 0.5f;
    for (const TextQuad& q : layout.quads) {
        // A glyph without a valid font page is skipped, as its index would read outside the page
        // list.
        if (q.page < 0 || static_cast<std::size_t>(q.page) >= pages.size())
            continue;
        glm::vec2 a = origin + q.min, b = origin + q.max;
        list.addQuad({{a.x, a.y, 0.0f}, {q.uvMin.x, q.uvMin.y}, color},
                     {{a.x, b.y, 0.0f}, {q.uvMin.x, q.uvMax.y}, color},
                     {{b.x, b.y, 0.0f}, {q.uvMax.x, q.uvMax.y}, color},
                     {{b.x, a.y, 0.0f}, {q.uvMax.x, q.uvMin.y}, color},
                     pages[static_cast<std::size_t>(q.page)].get());
    }
}

void VideoOverlay::collectCoverUi(glm::ivec2 frameSize, UiDrawList& list) {
    auto video = m_service.currentVideo();
    if (!video)
        return;
    glm::vec2 size(frameSize);
    // All animation follows the video's own elapsed time, so the same moment of a video gives the
    // same picture.
    float t = static_cast<float>(video->elapsed);
    float unit = std::min(size.x, size.y);

    // The "video": a slowly shifting gradient with bands of light sweeping across it.
    float hue = 0.5f + 0.5f * std::sin(t * 0.7f);
    glm::vec4 top = glm::mix(glm::vec4(0.36f, 0.20f, 0.62f, 1.0f), glm::vec4(0.10f, 0.52f, 0.66f, 1.0f), hue);
    glm::vec4 bottom =
        glm::mix(glm::vec4(0.05f, 0.05f, 0.16f, 1.0f), glm::vec4(0.12f, 0.06f, 0.22f, 1.0f), hue);
    rect(list, {0.0f, 0.0f}, size, bottom, top);
    for (int i = 0; i < 6; ++i) {
        // The six bands are a sixth of a cycle apart and wrap around. At t = 5 band 3 has 0.6 +
        // 0.5 = 1.1, which wraps to 0.1 and puts its lower left corner at -0.14 frame widths.
        float phase = std::fmod(t * 0.12f + static_cast<float>(i) / 6.0f, 1.0f);
        float x = -0.3f * size.x + phase * 1.6f * size.x;
        float w = size.x * (0.05f + 0.03f * static_cast<float>(i % 3));
        float lean = size.y * 0.35f;
        glm::vec4 band(1.0f, 1.0f, 1.0f, 0.05f + 0.03f * static_cast<float>(i % 2));
        list.addQuad({{x, 0.0f, 0.0f}, {0, 0}, band}, {{x + lean, size.y, 0.0f}, {0, 1}, band},
                     {{x + lean + w, size.y, 0.0f}, {1, 1}, band}, {{x + w, 0.0f, 0.0f}, {1, 0}, band},
                     nullptr);
    }

    // The card springs in, then floats.
    OverlayRect card = Card(frameSize);
    // Capping the input at 1 ends the spring after 0.45 seconds and holds the card at full size.
    float grow = outBack(std::min(t / 0.45f, 1.0f));
    glm::vec2 center = card.center() + glm::vec2(0.0f, std::sin(t * 1.8f) * unit * 0.01f);
    glm::vec2 half = (card.max - card.min) * 0.5f * std::max(grow, 0.0f);
    // At the very start the card has almost no size, so it and its contents are left out.
    if (half.x > 1.0f && half.y > 1.0f) {
        glm::vec2 shadow(unit * 0.008f, -unit * 0.012f);
        rect(list, center - half + shadow, center + half + shadow, glm::vec4(0.0f, 0.0f, 0.0f, 0.28f));
        rect(list, center - half, center + half, glm::vec4(0.93f, 0.95f, 1.0f, 0.97f), glm::vec4(1.0f));
        float header = half.y * 0.34f;
        rect(list, {center.x - half.x, center.y + half.y - header}, center + half,
             glm::vec4(1.0f, 0.74f, 0.22f, 1.0f), glm::vec4(1.0f, 0.84f, 0.36f, 1.0f));
        // This is the spring factor again, and half.y already contains it, so the note grows with
        // its square and lags behind the card until both settle.
        float scale = half.y / ((card.max.y - card.min.y) * 0.5f);
        int titleSize = static_cast<int>(header * 0.5f);
        const CardTexts texts = Texts(*video);
        text(list, decodeUtf8(texts.title), {center.x, center.y + half.y - header * 0.5f}, titleSize,
             glm::vec4(1.0f), half.x * 1.8f);
        // The gem on the left, what it pays on the right: the line shrinks rather than run into the
        // gem.
        crystal(list, center + glm::vec2(-half.x * 0.55f, -half.y * 0.12f), half.y * 0.75f, t);
        int rewardSize = static_cast<int>(half.y * 0.3f);
        // Centred at 0.42 of the half width with 0.95 of it as room, the line starts no further
        // left than about -0.06, while the gem ends near -0.33.
        text(list, decodeUtf8(texts.reward), center + glm::vec2(half.x * 0.42f, -half.y * 0.02f), rewardSize,
             glm::vec4(0.10f, 0.18f, 0.38f, 1.0f), half.x * 0.95f);
        int noteSize = static_cast<int>(half.y * 0.13f * scale + 1.0f);
        text(list, decodeUtf8(texts.note), center + glm::vec2(0.0f, -half.y * 0.76f), noteSize,
             glm::vec4(0.35f, 0.40f, 0.52f, 1.0f), half.x * 1.9f);
    }

    // The countdown, then the close button in its place.
    OverlayRect button = CloseButton(frameSize);
    glm::vec2 c = button.center();
    float r = (button.max.x - button.min.x) * 0.5f;
    disc(list, c, r, glm::vec4(0.0f, 0.0f, 0.0f, 0.55f));
    if (video->closeable) {
        float arm = r * 0.42f;
        glm::vec4 white(1.0f);
        stroke(list, c + glm::vec2(-arm, -arm), c + glm::vec2(arm, arm), r * 0.16f, white);
        stroke(list, c + glm::vec2(-arm, arm), c + glm::vec2(arm, -arm), r * 0.16f, white);
    } else {
        // Rounding up shows 3 for the whole first second of a 3-second video. The small
        // subtraction keeps a remainder such as 2.0000000001 from showing as 3.
        int remaining = static_cast<int>(std::ceil(video->duration - video->elapsed - 1e-6));
        text(list, decodeUtf8(std::to_string(std::max(remaining, 0))), c, static_cast<int>(r * 0.95f),
             glm::vec4(1.0f));
    }

    // How much of the video has played.
    float bar = std::max(4.0f, unit * 0.012f);
    // A video without a duration counts as fully played, which also avoids dividing by zero.
    float played = video->duration > 0.0 ? static_cast<float>(video->elapsed / video->duration) : 1.0f;
    rect(list, {0.0f, 0.0f}, {size.x, bar}, glm::vec4(0.0f, 0.0f, 0.0f, 0.5f));
    rect(list, {0.0f, 0.0f}, {size.x * std::clamp(played, 0.0f, 1.0f), bar},
         glm::vec4(1.0f, 0.78f, 0.25f, 1.0f));
}

} // namespace Corvane::Velomir::Platform
