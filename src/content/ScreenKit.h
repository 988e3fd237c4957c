#pragma once
// Small builders shared by the menu and cut-scene screens: a camera that opens with a fade-in, the
// sun and the air, lit meshes, an overlay canvas with its texts and buttons, the skip button and a
// small aeroplane model.
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir::Platform {
class Engine;
class Image;
class SceneObject;
class Camera;
class RectTransform;
class Text;
class Button;
class Toggle;
class ToggleGroup;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Content::Screens {

struct Sky {
    glm::vec4 top, horizon, bottom;
};

Platform::SceneObject& Child(Platform::SceneObject& parent, const char* name);
// Places `object`'s rect (added when it has none) from its parent's `anchor`.
Platform::RectTransform& Place(Platform::SceneObject& object, glm::vec2 anchor, glm::vec2 position,
                               glm::vec2 size);
// A text on `object` in the panels' style: one line, no tap target.
Platform::Text& Caption(Platform::SceneObject& object, int size, const glm::vec4& color,
                        Platform::TextAnchor alignment);

// The scene's main camera with the sky, and a fader that is dark at first; `fadeIn` > 0 opens the
// view by itself over that many seconds (the cut scenes), 0 leaves it to the loader (home).
Platform::Camera& MainCamera(Platform::SceneObject& object, const Sky& sky, float fadeIn);
// The key light and the ambient light, with fog in the horizon's colour.
void Air(Platform::Engine& engine, const glm::vec3& sunEuler, const glm::vec4& sunColor, float intensity,
         const glm::vec4& ambient, const Sky& sky, float fogStart, float fogEnd);
// A lit, vertex-coloured mesh on a new child; flat-shaded when `flat`.
Platform::SceneObject& Solid(Platform::SceneObject& parent, const char* name, Platform::MeshPtr mesh,
                             bool flat = true);
Platform::SceneObject& Solid(Platform::Engine& engine, const char* name, Platform::MeshPtr mesh,
                             bool flat = true);

// A small trainer with a propeller disc, about 9 m across, nose along +z.
Platform::MeshPtr SmallPlane(const glm::vec4& body, const glm::vec4& wing, const glm::vec4& trim);
// A glowing ring the size of a note ring.
Platform::SceneObject& GlowRing(Platform::SceneObject& parent, const char* name, const glm::vec4& color,
                                float radius);

// A root canvas over the whole view, measured as 1280 x 720.
Platform::SceneObject& OverlayCanvas(Platform::Engine& engine, const char* name, int sortingOrder);
// A text in a rectangle placed at `anchor` of its parent.
Platform::Text& Label(Platform::SceneObject& parent, const char* name, const std::string& text, int size,
                      const glm::vec4& color, glm::vec2 anchor, glm::vec2 position, glm::vec2 rectSize);
// A rounded button with a caption.
Platform::Button& LabelledButton(Platform::SceneObject& parent, const char* name, const std::string& caption,
                                 glm::vec2 anchor, glm::vec2 position, glm::vec2 rectSize,
                                 const glm::vec4& color, int fontSize);
// A check option of the menus' panels, `width` wide, placed from the top middle of `parent`: a box
// with its check mark on the left, the caption beside it (`term` empty: written as given, as a
// language's own name reads the same in every language), in `group` when given; off until the
// panel shows what is stored, so that building it writes nothing. `caption` receives its text.
Platform::Toggle& CheckOption(Platform::SceneObject& parent, const char* name, glm::vec2 position,
                              float width, const char* term, const std::string& fixedCaption,
                              Platform::ToggleGroup* group, Platform::Text** caption = nullptr);
// The blinking "double-tap to skip" button, bottom right.
Platform::SceneObject& SkipButton(Platform::SceneObject& canvas);

// A white square with soft rounded corners, for sliced panels and buttons (tinted by the image's
// colour); one texture shared by every screen.
const Platform::TexturePtr& RoundedCorners();
// Makes `image` a rounded panel of its rectangle's size and the given colour.
void MakeRounded(Platform::Image& image, const glm::vec4& color);
// The black bars of a cut scene, above and below the picture; captions sit in the lower one.
void Letterbox(Platform::SceneObject& canvas);
// The height of each bar, and of a caption centred in the lower one.
inline constexpr float kLetterboxBar = 84.0f;
inline constexpr float kCaptionHeight = 44.0f;
inline constexpr float kCaptionY = (kLetterboxBar - kCaptionHeight) * 0.5f;

// The home screen's scene builder.
void BuildHome(Platform::Engine& engine);

} // namespace Corvane::Velomir::Content::Screens
