#pragma once
// What the rewarded-video service shows in a window: a full-screen cover over the game while a video
// plays, as the SDK's own screen covers a phone's. A moving backdrop stands for the video; in front
// of it an animated card with what the game pays for it, in the player's language, a countdown, a progress
// bar along the bottom, and once the countdown is over a close button in the top-right corner. A tap on the
// button closes the video; taps anywhere else and keys are swallowed (the service suspends the game's input).
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/UiDrawList.h"
#include "platform/services/RewardVideoService.h"

namespace Corvane::Velomir::Platform {

class Font;
class RenderSystem;
class RewardVideoService;

struct OverlayRect {
    glm::vec2 min{0.0f}, max{0.0f};
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
};

class VideoOverlay final : public Subsystem, public UiRenderHook {
public:
    VideoOverlay(RewardVideoService& service, RenderSystem& render);
    ~VideoOverlay() override;
    VideoOverlay(const VideoOverlay&) = delete;
    VideoOverlay& operator=(const VideoOverlay&) = delete;

    // Where the close button sits on a frame of this size (pixels, origin bottom left).
    static OverlayRect CloseButton(glm::ivec2 frameSize);
    static OverlayRect Card(glm::ivec2 frameSize);
    // The card's lines in the current language: its title, what the video pays, and the note under it.
    struct CardTexts {
        std::string title, reward, note;
    };
    static CardTexts Texts(const VideoView& video);

    // Taps on the close button and the back key, once the video may be closed (the input system
    // notes them while the game's input is suspended).
    void uiEvents(Engine& engine) override;

    void collectCameraUi(const Camera&, UiDrawList&, UiDrawList&) override {}
    void collectOverlayUi(glm::ivec2, UiDrawList&) override {}
    // Over everything, fades included.
    void collectCoverUi(glm::ivec2 frameSize, UiDrawList& cover) override;

private:
    // One line centred on `center`, set smaller when it would be wider than `maxWidth` (if given).
    void text(UiDrawList& list, std::u32string_view text, glm::vec2 center, int pixelSize, glm::vec4 color,
              float maxWidth = 0.0f);

    RewardVideoService& m_service;
    RenderSystem& m_render;
    std::shared_ptr<Font> m_font;
};

} // namespace Corvane::Velomir::Platform
