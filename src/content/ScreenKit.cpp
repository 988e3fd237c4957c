/*
 * Assembles scene objects and interface widgets from engine components and hands back references,
 * so that the caller can wire up behaviour. Most widgets follow one path: Child creates the
 * object, Place or a stretched rect gives it its area, then images, texts and controls are added.
 * Texts are kept out of tap handling so that the control behind them receives the tap. Two
 * resources are made on first use and then shared for the rest of the run: the lit materials
 * behind Solid and the texture behind MakeRounded.
 */
#include "content/ScreenKit.h"

#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>
#include <vector>

#include "flow/SkipScene.h"
#include "platform/anim/CameraFader.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderScene.h"
#include "platform/render/Texture.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace Corvane::Velomir::Content::Screens {

using namespace Platform;

SceneObject& Child(SceneObject& parent, const char* name) {
    return parent.engine().createObject(name, &parent.transform());
}

Camera& MainCamera(SceneObject& object, const Sky& sky, float fadeIn) {
    object.setTag("MainCamera");
    Camera& camera = object.addComponent<Camera>();
    camera.fieldOfView = 55.0f;
    camera.nearClip = 0.5f;
    camera.farClip = 6000.0f;
    camera.clear = CameraClear::Sky;
    camera.setSkyGradient(sky.top, sky.horizon, sky.bottom);
    CameraFader& fader = object.addComponent<CameraFader>();
    // Opaque black hides the first picture; a negative `fadeIn` acts like 0 and leaves it dark.
    fader.initialColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    fader.defaultDuration = 1.0f;
    if (fadeIn > 0.0f)
        fader.fadeIn(fadeIn, false);
    return camera;
}

// Ambient light and fog live in the engine's one environment, so a second call replaces them, but
// it also adds a second sun.
void Air(Engine& engine, const glm::vec3& sunEuler, const glm::vec4& sunColor, float intensity,
         const glm::vec4& ambient, const Sky& sky, float fogStart, float fogEnd) {
    SceneObject& sun = engine.createObject("Directional Light");
    sun.transform().setLocalEulerAngles(sunEuler);
    Light& light = sun.addComponent<Light>();
    light.color = sunColor;
    light.intensity = intensity;
    Environment& env = RenderScene::of(engine).environment;
    env.ambientColor = ambient;
    env.fog.mode = FogMode::Linear;
    // Distant ground fades into the same colour the sky has at the horizon, which hides where the
    // ground ends.
    env.fog.color = sky.horizon;
    env.fog.start = fogStart;
    env.fog.end = fogEnd;
}

namespace {
// One flat and one smooth material serve every mesh made by Solid. Changing a property on one
// object's material therefore changes all the others of that kind; an object that needs its own
// look needs its own material, as in GlowRing.
MaterialPtr LitMaterial(bool flat) {
    static MaterialPtr flatMaterial, smoothMaterial;
    // A reference, so the assignment below fills the static itself and the next call finds it.
    MaterialPtr& slot = flat ? flatMaterial : smoothMaterial;
    if (!slot) {
        slot = Material::create("Velomir/Lit");
        if (flat)
            slot->setFloat("_Flat", 1.0f);
    }
    return slot;
}
} // namespace

SceneObject& Solid(SceneObject& parent, const char* name, MeshPtr mesh, bool flat) {
    SceneObject& object = Child(parent, name);
    object.addComponent<MeshRenderer>(std::move(mesh), LitMaterial(flat));
    return object;
}

// As above, but the object stands at the root of the scene, with no parent.
SceneObject& Solid(Engine& engine, const char* name, MeshPtr mesh, bool flat) {
    SceneObject& object = engine.createObject(name);
    object.addComponent<MeshRenderer>(std::move(mesh), LitMaterial(flat));
    return object;
}

// Merges all parts into one mesh, so the plane needs a single renderer; the part colours are
// passed to the mesh builders, not to a material. Each matrix turns the part about its own origin
// first and then moves it to its place in the model.
MeshPtr SmallPlane(const glm::vec4& body, const glm::vec4& wing, const glm::vec4& trim) {
    auto mesh = std::make_shared<Mesh>();
    const glm::mat4 I(1.0f);
    const glm::vec3 X(1, 0, 0);
    // Fuselage: a tube with a rounded nose cone and a tapering tail cone.
    Meshes::append(*mesh, *Meshes::cylinder(0.75f, 5.2f, 12, body),
                   glm::rotate(glm::translate(I, {0, 0, 0.4f}), glm::radians(90.0f), X));
    // Turning by 90 degrees about X sends the part's y axis to +z. The tube runs from z = -2.2 to
    // 3.0 (0.4 plus or minus 2.6) and this cone is 1.2 long around 3.6, so it begins where the
    // tube ends. Change one length and the other offsets must follow.
    Meshes::append(*mesh, *Meshes::cone(0.75f, 1.2f, 12, trim),
                   glm::rotate(glm::translate(I, {0, 0, 3.6f}), glm::radians(90.0f), X));
    // The opposite turn points the tip backwards; 3.0 long around -3.7, it meets the tube at -2.2.
    Meshes::append(*mesh, *Meshes::cone(0.75f, 3.0f, 12, body),
                   glm::rotate(glm::translate(I, {0, 0.15f, -3.7f}), glm::radians(-90.0f), X));
    // Wings with coloured tips, the tailplane and the fin.
    Meshes::append(*mesh, *Meshes::box({9.4f, 0.16f, 1.5f}, wing), glm::translate(I, {0, -0.25f, 0.9f}));
    // The tips are 0.02 thicker and deeper than the wing and end at 4.71 against its 4.70, so
    // their faces do not coincide with the wing's and flicker.
    for (float x : {-4.4f, 4.4f})
        Meshes::append(*mesh, *Meshes::box({0.62f, 0.18f, 1.52f}, trim),
                       glm::translate(I, {x, -0.25f, 0.9f}));
    Meshes::append(*mesh, *Meshes::box({3.4f, 0.12f, 0.9f}, wing), glm::translate(I, {0, 0.25f, -4.6f}));
    Meshes::append(*mesh, *Meshes::box({0.12f, 1.5f, 1.1f}, trim), glm::translate(I, {0, 0.95f, -4.7f}));
    // Canopy and the wheels.
    Meshes::append(*mesh, *Meshes::sphere(0.62f, 12, 8, {0.55f, 0.78f, 0.95f, 1.0f}),
                   glm::scale(glm::translate(I, {0, 0.62f, 1.0f}), {1.0f, 0.8f, 1.8f}));
    // Turned about z instead of x, so that the wheel's axle lies across the plane.
    for (float x : {-1.2f, 1.2f})
        Meshes::append(*mesh, *Meshes::cylinder(0.32f, 0.18f, 10, {0.12f, 0.12f, 0.14f, 1.0f}),
                       glm::rotate(glm::translate(I, {x, -1.25f, 1.3f}), glm::radians(90.0f), {0, 0, 1}));
    // The spinning propeller reads as a faint disc.
    Meshes::append(*mesh, *Meshes::cylinder(1.05f, 0.03f, 16, {0.30f, 0.30f, 0.33f, 1.0f}),
                   glm::rotate(glm::translate(I, {0, 0, 4.25f}), glm::radians(90.0f), X));
    return mesh;
}

// Each ring gets its own material, so it can be recoloured or dimmed without touching the others.
// The mesh is white and leaves the colour to the material; the tube is 12% of the radius, 1.2 for
// a ring of 10.
SceneObject& GlowRing(SceneObject& parent, const char* name, const glm::vec4& color, float radius) {
    SceneObject& ring = Child(parent, name);
    auto material = Material::create("Velomir/Lit");
    material->setColor(color);
    material->setColor("_EmissionColor", color * 0.8f);
    ring.addComponent<MeshRenderer>(Meshes::torus(radius, radius * 0.12f, 40, 10, glm::vec4(1.0f)), material);
    return ring;
}

// Reuses a rect that is already there, so it can be called again to move an object.
RectTransform& Place(SceneObject& object, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    auto* r = object.getComponent<RectTransform>();
    if (!r)
        r = &object.addComponent<RectTransform>();
    r->place(anchor, position, size);
    return *r;
}

// Adds the text without a string: the caller sets one or attaches a term. The object should have
// its rect already, as it does wherever this is called here.
Text& Caption(SceneObject& object, int size, const glm::vec4& color, TextAnchor alignment) {
    Text& text = object.addComponent<Text>();
    text.setFontSize(size);
    text.setColor(color);
    text.alignment = alignment;
    text.wrap = false;
    text.raycastTarget = false;
    return text;
}

SceneObject& OverlayCanvas(Engine& engine, const char* name, int sortingOrder) {
    SceneObject& root = engine.createObject(name);
    Place(root, {0.5f, 0.5f}, {0.0f, 0.0f}, {1280.0f, 720.0f});
    Canvas& canvas = root.addComponent<Canvas>();
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1280.0f, 720.0f};
    canvas.sortingOrder = sortingOrder;
    return root;
}

// Unlike Caption, this one wraps, so longer text can run over several lines within `rectSize`.
Text& Label(SceneObject& parent, const char* name, const std::string& value, int size, const glm::vec4& color,
            glm::vec2 anchor, glm::vec2 position, glm::vec2 rectSize) {
    SceneObject& object = Child(parent, name);
    Place(object, anchor, position, rectSize);
    Text& text = object.addComponent<Text>(value);
    text.setFontSize(size);
    text.setColor(color);
    text.alignment = TextAnchor::MiddleCenter;
    text.wrap = true;
    text.raycastTarget = false;
    return text;
}

Button& LabelledButton(SceneObject& parent, const char* name, const std::string& caption, glm::vec2 anchor,
                       glm::vec2 position, glm::vec2 rectSize, const glm::vec4& color, int fontSize) {
    SceneObject& object = Child(parent, name);
    Place(object, anchor, position, rectSize);
    Image& back = object.addComponent<Image>();
    back.setColor(color);
    Button& button = object.addComponent<Button>();
    SceneObject& captionObject = Child(object, "Label");
    captionObject.addComponent<RectTransform>().stretch();
    Text& text = captionObject.addComponent<Text>(caption);
    text.setFontSize(fontSize);
    text.setColor({1.0f, 1.0f, 1.0f, 1.0f});
    text.alignment = TextAnchor::MiddleCenter;
    text.wrap = false;
    text.raycastTarget = false;
    return button;
}

Toggle& CheckOption(SceneObject& parent, const char* name, glm::vec2 position, float width, const char* term,
                    const std::string& fixedCaption, ToggleGroup* group, Text** caption) {
    static const glm::vec4 kBack{0.18f, 0.25f, 0.40f, 1.0f}, kCheck{0.45f, 0.85f, 1.0f, 1.0f},
        kCream{1.0f, 0.97f, 0.9f, 1.0f};
    SceneObject& object = Child(parent, name);
    Place(object, {0.5f, 1.0f}, position, {width, 56.0f});
    // The background is the one part of the row that takes taps. Box, mark and caption all switch
    // theirs off, so a tap anywhere on the row reaches the toggle.
    Image& back = object.addComponent<Image>();
    back.setColor(kBack);
    Toggle& toggle = object.addComponent<Toggle>();
    toggle.setTargetGraphic(&back);
    toggle.setIsOnWithoutNotify(false);

    SceneObject& box = Child(object, "Box");
    Place(box, {0.0f, 0.5f}, {30.0f, 0.0f}, {34.0f, 34.0f});
    Image& boxImage = box.addComponent<Image>();
    boxImage.setColor({0.06f, 0.09f, 0.16f, 1.0f});
    boxImage.raycastTarget = false;
    SceneObject& mark = Child(box, "Checkmark");
    Place(mark, {0.5f, 0.5f}, {0.0f, 0.0f}, {22.0f, 22.0f});
    Image& markImage = mark.addComponent<Image>();
    markImage.setColor(kCheck);
    markImage.raycastTarget = false;
    // The toggle shows or hides this mark with its state; the box around it stays.
    toggle.setGraphic(&markImage);

    SceneObject& label = Child(object, "Label");
    // The 84 is the caption's offset of 76 plus 8 spare at the right: a row 230 wide leaves 146
    // for the caption.
    Place(label, {0.0f, 0.5f}, {76.0f, 0.0f}, {width - 84.0f, 50.0f});
    Text& text = Caption(label, 26, kCream, TextAnchor::MiddleLeft);
    // A null term counts as empty too.
    if (term && *term)
        LocalizedText::attach(text, term);
    else
        text.setText(fixedCaption);
    // Without a group the option switches on its own, whatever the others are set to.
    if (group)
        toggle.setGroup(group);
    if (caption)
        *caption = &text;
    return toggle;
}

// The button is 46 high in a bar of 84, so its offset of (84 - 46) / 2 = 19 from the bottom
// centres it there.
SceneObject& SkipButton(SceneObject& canvas) {
    // A quiet pill in the corner: it must be findable without competing with the picture.
    SceneObject& object = Child(canvas, "SkipScene");
    // Inside the lower bar of a cut scene, in the corner of the view elsewhere.
    Place(object, {1.0f, 0.0f}, {-36.0f, (kLetterboxBar - 46.0f) * 0.5f}, {236.0f, 46.0f});
    Image& back = object.addComponent<Image>();
    MakeRounded(back, {1.0f, 1.0f, 1.0f, 0.10f});
    Button& button = object.addComponent<Button>();
    SkipScene& skip = object.addComponent<SkipScene>();
    // The listener holds a reference to `skip`, which sits on the same object as the button;
    // removing that component alone would leave the reference dangling.
    button.onClick.addListener([&skip] { skip.Skip(); });
    SceneObject& caption = Child(object, "Text");
    caption.addComponent<RectTransform>().stretch();
    // The first string and the attached term must name the same entry, or the caption would change
    // when it is next translated.
    Text& text = caption.addComponent<Text>(Localization::translate("skipHint"));
    LocalizedText::attach(text, "skipHint");
    text.setFontSize(22);
    text.setColor({0.92f, 0.93f, 0.96f, 1.0f});
    text.alignment = TextAnchor::MiddleCenter;
    text.wrap = false;
    text.raycastTarget = false;
    return object;
}

const TexturePtr& RoundedCorners() {
    static const TexturePtr texture = [] {
        constexpr int kSize = 64;
        constexpr float kRadius = 20.0f;
        // Starts as opaque white; the loop below changes alpha alone, so the tint decides the
        // colour.
        std::vector<std::uint8_t> pixels(kSize * kSize * 4, 255);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Distance outside the rounded square, measured from the pixel's centre; a one-pixel
                // ramp keeps the edge smooth.
                glm::vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                // The nearest point of the inner square from 20 to 44. Pixel (0, 0) has its centre
                // 27.6 from (20, 20), so it lies 7.6 outside and is clear; pixel (0, 32) is 19.5
                // from its nearest point, so it lies 0.5 inside and is opaque.
                glm::vec2 inner = glm::clamp(p, glm::vec2(kRadius), glm::vec2(kSize - kRadius));
                float outside = glm::length(p - inner) - kRadius;
                float alpha = glm::clamp(0.5f - outside, 0.0f, 1.0f);
                // Alpha is the fourth byte of each pixel; the added 0.5 rounds instead of cutting
                // off.
                pixels[(y * kSize + x) * 4 + 3] = static_cast<std::uint8_t>(alpha * 255.0f + 0.5f);
            }
        return Texture::fromPixels(kSize, kSize, pixels.data());
    }();
    return texture;
}

// The border of 24 must stay larger than the texture's corner radius of 20: the curve then lies
// wholly in the unstretched corners, and just the straight middle of 16 pixels is stretched.
void MakeRounded(Image& image, const glm::vec4& color) {
    image.sprite = RoundedCorners();
    image.type = ImageType::Sliced;
    image.border = glm::vec4(24.0f);
    image.setColor(color);
}

void Letterbox(SceneObject& canvas) {
    for (auto [name, anchor] :
         {std::pair{"BarTop", glm::vec2(0.5f, 1.0f)}, std::pair{"BarBottom", glm::vec2(0.5f, 0.0f)}}) {
        // Each bar is anchored to its own edge of the canvas, so it needs no offset.
        SceneObject& bar = Child(canvas, name);
        Place(bar, anchor, {0.0f, 0.0f}, {1280.0f, kLetterboxBar});
        Image& image = bar.addComponent<Image>();
        image.setColor({0.0f, 0.0f, 0.0f, 1.0f});
        // A tap on a bar goes through to whatever lies behind it.
        image.raycastTarget = false;
    }
}

} // namespace Corvane::Velomir::Content::Screens
