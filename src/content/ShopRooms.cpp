#include "content/ShopRooms.h"
#include "content/SettingsPanel.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "content/MyMusicScreens.h"
#include "content/PlaneModels.h"
#include "content/PracticeScreens.h"
#include "content/ReplayButtons.h"
#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/CameraFader.h"
#include "platform/audio/AudioClips.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderScene.h"
#include "platform/render/Texture.h"
#include "platform/services/Localization.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "shop/CurrentSelect.h"
#include "shop/H_Book.h"
#include "shop/H_Coins.h"
#include "shop/H_FlightButton.h"
#include "shop/H_MusicChoice.h"
#include "shop/H_ShopGameSetting.h"
#include "shop/H_UIClick.h"
#include "shop/PlanePriceAnimationManager.h"
#include "shop/RayClick.h"
#include "shop/ShopMusicSwitch.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {

// Where the player stands: the camera's height in the middle of the room.
const glm::vec3 kEye{0.0f, 3.0f, 0.0f};
// The desk with the level book, under the window.
const glm::vec3 kDesk{-5.4f, 0.0f, 0.0f};

// A point `distance` metres from the eye, `yaw` degrees round (0 along +z), at height `y`.
glm::vec3 AroundEye(float yaw, float distance, float y) {
    return {std::sin(glm::radians(yaw)) * distance, y, std::cos(glm::radians(yaw)) * distance};
}

struct RoomLook {
    glm::vec4 skyTop, skyHorizon, skyBottom;
    glm::vec4 ambient;
    glm::vec4 lightColor;
    glm::vec3 lightEuler;
    float lightIntensity;
    glm::vec4 floorA, floorB, wall, wallLow, trim, beam, desk, shelf, lampGlow, window;
    bool night;
};

// Morning sun through the big window, whitewashed planks, honey-coloured wood.
RoomLook Day() {
    RoomLook look{};
    look.skyTop = {0.30f, 0.55f, 0.90f, 1.0f};
    look.skyHorizon = {0.86f, 0.90f, 0.92f, 1.0f};
    look.skyBottom = {0.55f, 0.66f, 0.52f, 1.0f};
    look.ambient = {0.52f, 0.50f, 0.48f, 1.0f};
    look.lightColor = {1.0f, 0.93f, 0.80f, 1.0f};
    look.lightEuler = {38.0f, 75.0f, 0.0f};
    look.lightIntensity = 0.95f;
    look.floorA = {0.62f, 0.44f, 0.28f, 1.0f};
    look.floorB = {0.55f, 0.38f, 0.24f, 1.0f};
    look.wall = {0.88f, 0.84f, 0.74f, 1.0f};
    look.wallLow = {0.36f, 0.50f, 0.56f, 1.0f};
    look.trim = {0.45f, 0.30f, 0.18f, 1.0f};
    look.beam = {0.38f, 0.28f, 0.20f, 1.0f};
    look.desk = {0.58f, 0.36f, 0.20f, 1.0f};
    look.shelf = {0.50f, 0.34f, 0.21f, 1.0f};
    look.lampGlow = {1.0f, 0.92f, 0.70f, 1.0f};
    look.window = {0.25f, 0.22f, 0.20f, 1.0f};
    look.night = false;
    return look;
}

// The same room after dark: a deep blue window with the moon, warm lamplight inside.
RoomLook Night() {
    RoomLook look = Day();
    look.skyTop = {0.02f, 0.03f, 0.10f, 1.0f};
    look.skyHorizon = {0.10f, 0.14f, 0.30f, 1.0f};
    look.skyBottom = {0.04f, 0.06f, 0.10f, 1.0f};
    look.ambient = {0.20f, 0.20f, 0.30f, 1.0f};
    look.lightColor = {1.0f, 0.72f, 0.42f, 1.0f};
    look.lightEuler = {62.0f, -120.0f, 0.0f};
    look.lightIntensity = 0.9f;
    look.wall = {0.78f, 0.70f, 0.58f, 1.0f};
    look.floorA = {0.44f, 0.31f, 0.21f, 1.0f};
    look.floorB = {0.39f, 0.27f, 0.18f, 1.0f};
    look.lampGlow = {1.0f, 0.78f, 0.45f, 1.0f};
    look.night = true;
    return look;
}

struct Room {
    Engine& engine;
    const RoomLook& look;
    MaterialPtr lit = Material::create("Velomir/Lit");
    MaterialPtr glow = Material::create("Velomir/Unlit");

    SceneObject& object(const std::string& name, SceneObject* parent, const glm::vec3& position,
                        const glm::vec3& euler = glm::vec3(0.0f)) {
        SceneObject& o = engine.createObject(name, parent ? &parent->transform() : nullptr);
        o.transform().setLocalPosition(position);
        o.transform().setLocalEulerAngles(euler);
        return o;
    }
    SceneObject& solid(const std::string& name, SceneObject* parent, const glm::vec3& position, MeshPtr mesh,
                       const glm::vec3& euler = glm::vec3(0.0f)) {
        SceneObject& o = object(name, parent, position, euler);
        o.addComponent<MeshRenderer>(std::move(mesh), lit);
        return o;
    }
    SceneObject& lamp(const std::string& name, SceneObject* parent, const glm::vec3& position, MeshPtr mesh) {
        SceneObject& o = object(name, parent, position);
        o.addComponent<MeshRenderer>(std::move(mesh), glow);
        return o;
    }
};

// The yaw (degrees) that turns an object's +z from the eye towards `position`: a label turned so
// reads the right way round to the player.
float YawFromEye(const glm::vec3& position) {
    glm::vec3 d = position - kEye;
    return glm::degrees(std::atan2(d.x, d.z));
}

// A caption on a small world-space canvas, `size` metres wide and high, facing its parent's -z.
Text& Label(Room& room, SceneObject& parent, const std::string& value, glm::vec2 size, int fontSize,
            const glm::vec3& position, const glm::vec4& color = glm::vec4(1.0f)) {
    constexpr float kUnitsPerMetre = 100.0f;
    SceneObject& o = room.object("Label", &parent, position);
    o.transform().setLocalScale(glm::vec3(1.0f / kUnitsPerMetre));
    o.addComponent<RectTransform>().place({0.5f, 0.5f}, {0.0f, 0.0f}, size * kUnitsPerMetre);
    Canvas& canvas = o.addComponent<Canvas>();
    canvas.renderMode = CanvasMode::WorldSpace;
    canvas.dynamicPixelsPerUnit = 1.5f;
    Text& text = o.addComponent<Text>(value);
    text.setFontSize(fontSize);
    text.setColor(color);
    text.alignment = TextAnchor::MiddleCenter;
    text.wrap = false;
    text.raycastTarget = false;
    return text;
}

// A world button of the menus: a coloured plate with its caption, turned to the player, with a
// collider for the camera's ray click. The control's own object keeps scale 1 (hovering grows it).
enum class Mount { Desk, Post, BackWall };

H_UIClick& Control(Room& room, SceneObject& parent, const char* name, ButtonType type,
                   const glm::vec3& position, const std::string& caption, const glm::vec4& color,
                   glm::vec2 size = {1.3f, 0.46f}, Mount mount = Mount::Desk) {
    // On the back wall a plate hangs flat; elsewhere it turns to the player.
    float yaw = mount == Mount::BackWall ? -90.0f : YawFromEye(position);
    SceneObject& o = room.object(name, &parent, position, {0.0f, yaw, 0.0f});
    constexpr float kDepth = 0.12f;
    room.solid("Plate", &o, glm::vec3(0.0f), Meshes::box({size, kDepth}, color));
    if (mount == Mount::Post) {
        // A signpost down to the floor.
        float height = position.y - size.y * 0.5f;
        room.solid("Post", &o, {0.0f, -size.y * 0.5f - height * 0.5f, 0.05f},
                   Meshes::cylinder(0.04f, height, 8, room.look.trim));
        room.solid("Foot", &o, {0.0f, -position.y + 0.04f, 0.05f},
                   Meshes::cylinder(0.25f, 0.08f, 12, room.look.trim));
    }
    Label(room, o, caption, size, 30, {0.0f, 0.0f, -kDepth * 0.5f - 0.01f});
    o.addComponent<BoxCollider>().setSize({size, kDepth});
    auto& control = o.addComponent<H_UIClick>();
    control.m_buttonType = type;
    return control;
}

void BuildShell(Room& room, SceneObject& root) {
    const RoomLook& look = room.look;
    // Floor planks running away from the player.
    auto floor = std::make_shared<Mesh>();
    for (int i = 0; i < 24; ++i) {
        float z = -12.0f + static_cast<float>(i) + 0.5f;
        Meshes::append(*floor, *Meshes::box({20.0f, 0.1f, 0.96f}, (i % 2) ? look.floorA : look.floorB),
                       glm::translate(glm::mat4(1.0f), {-2.0f, -0.05f, z}));
    }
    Meshes::append(*floor, *Meshes::box({20.0f, 0.1f, 24.0f}, look.trim),
                   glm::translate(glm::mat4(1.0f), {-2.0f, -0.12f, -0.5f}));
    room.solid("Floor", &root, glm::vec3(0.0f), floor);

    // Walls: the back wall with the big window, the side walls and the one behind the player.
    auto walls = std::make_shared<Mesh>();
    auto wallBox = [&](glm::vec3 size, glm::vec3 at, glm::vec4 color) {
        Meshes::append(*walls, *Meshes::box(size, color), glm::translate(glm::mat4(1.0f), at));
    };
    const float backX = -10.0f, height = 8.0f;
    // Window opening: z from -2.5 to 5.5, y from 2 to 6.2.
    wallBox({0.3f, 2.0f, 24.0f}, {backX, 1.0f, -0.5f}, look.wallLow);
    wallBox({0.3f, height - 6.2f, 24.0f}, {backX, 6.2f + (height - 6.2f) * 0.5f, -0.5f}, look.wall);
    wallBox({0.3f, 4.2f, 9.5f}, {backX, 4.1f, -7.25f}, look.wall);
    wallBox({0.3f, 4.2f, 6.0f}, {backX, 4.1f, 8.5f}, look.wall);
    wallBox({16.0f, height, 0.3f}, {-2.0f, height * 0.5f, -12.5f}, look.wall);
    wallBox({16.0f, height, 0.3f}, {-2.0f, height * 0.5f, 11.5f}, look.wall);
    wallBox({0.3f, height, 24.0f}, {6.0f, height * 0.5f, -0.5f}, look.wall);
    // Wainscot along the side walls and a skirting trim.
    wallBox({16.0f, 2.0f, 0.32f}, {-2.0f, 1.0f, -12.45f}, look.wallLow);
    wallBox({16.0f, 2.0f, 0.32f}, {-2.0f, 1.0f, 11.45f}, look.wallLow);
    wallBox({0.34f, 0.18f, 24.0f}, {backX + 0.05f, 2.0f, -0.5f}, look.trim);
    room.solid("Walls", &root, glm::vec3(0.0f), walls);

    // Window frame: mullions and a sill.
    auto frame = std::make_shared<Mesh>();
    auto bar = [&](glm::vec3 size, glm::vec3 at) {
        Meshes::append(*frame, *Meshes::box(size, look.window), glm::translate(glm::mat4(1.0f), at));
    };
    for (float z : {-2.5f, 1.5f, 5.5f})
        bar({0.4f, 4.3f, 0.16f}, {backX, 4.1f, z});
    for (float y : {2.0f, 4.1f, 6.2f})
        bar({0.4f, 0.16f, 8.2f}, {backX, y, 1.5f});
    Meshes::append(*frame, *Meshes::box({0.9f, 0.12f, 8.6f}, look.trim),
                   glm::translate(glm::mat4(1.0f), {backX + 0.3f, 1.95f, 1.5f}));
    room.solid("WindowFrame", &root, glm::vec3(0.0f), frame);

    // Roof trusses: dark beams across the room.
    auto beams = std::make_shared<Mesh>();
    for (int i = 0; i < 5; ++i) {
        float z = -10.0f + static_cast<float>(i) * 5.0f;
        Meshes::append(*beams, *Meshes::box({16.0f, 0.35f, 0.35f}, look.beam),
                       glm::translate(glm::mat4(1.0f), {-2.0f, 7.4f, z}));
    }
    Meshes::append(*beams, *Meshes::box({16.2f, 0.1f, 24.2f}, look.beam),
                   glm::translate(glm::mat4(1.0f), {-2.0f, 8.0f, -0.5f}));
    room.solid("Roof", &root, glm::vec3(0.0f), beams);

    // Outside the window: the airfield's hills, a hangar across the field, and the sky.
    SceneObject& outside = room.object("Outside", &root, {-40.0f, 0.0f, 1.5f});
    auto hills = std::make_shared<Mesh>();
    glm::vec4 grass =
        look.night ? glm::vec4(0.08f, 0.12f, 0.12f, 1.0f) : glm::vec4(0.42f, 0.64f, 0.30f, 1.0f);
    glm::vec4 farGrass =
        look.night ? glm::vec4(0.06f, 0.09f, 0.12f, 1.0f) : glm::vec4(0.52f, 0.68f, 0.55f, 1.0f);
    Meshes::append(*hills, *Meshes::box({60.0f, 0.2f, 120.0f}, grass), glm::mat4(1.0f));
    for (int i = 0; i < 6; ++i) {
        float z = -50.0f + static_cast<float>(i) * 20.0f;
        Meshes::append(*hills, *Meshes::sphere(14.0f + static_cast<float>(i % 3) * 4.0f, 10, 6, farGrass),
                       glm::scale(glm::translate(glm::mat4(1.0f), {-30.0f, -6.0f, z}), {1.0f, 0.6f, 1.0f}));
    }
    glm::vec4 farHangar = look.night ? glm::vec4(0.10f, 0.12f, 0.18f, 1.0f) : look.wallLow;
    Meshes::append(*hills, *Meshes::box({6.0f, 4.0f, 10.0f}, farHangar),
                   glm::translate(glm::mat4(1.0f), {-10.0f, 2.0f, -8.0f}));
    room.solid("Hills", &outside, glm::vec3(0.0f), hills);
    if (look.night) {
        room.lamp("Moon", &outside, {-60.0f, 26.0f, 14.0f},
                  Meshes::sphere(3.0f, 16, 10, {0.95f, 0.93f, 0.80f, 1.0f}));
        auto stars = std::make_shared<Mesh>();
        for (int i = 0; i < 40; ++i) {
            float a = static_cast<float>(i) * 2.3999f;
            glm::vec3 at{-80.0f, 14.0f + std::fmod(static_cast<float>(i) * 7.3f, 30.0f), 30.0f * std::sin(a)};
            Meshes::append(*stars, *Meshes::sphere(0.18f, 4, 3, {1.0f, 1.0f, 0.9f, 1.0f}),
                           glm::translate(glm::mat4(1.0f), at));
        }
        room.lamp("Stars", &outside, glm::vec3(0.0f), stars);
    }

    // A round rug under the desk and a wooden propeller on the wall above the shelf.
    auto rug = std::make_shared<Mesh>();
    const glm::vec4 rugColors[] = {{0.52f, 0.24f, 0.20f, 1.0f},
                                   {0.74f, 0.62f, 0.42f, 1.0f},
                                   {0.32f, 0.38f, 0.48f, 1.0f},
                                   {0.52f, 0.24f, 0.20f, 1.0f}};
    for (int i = 0; i < 4; ++i)
        Meshes::append(*rug, *Meshes::cylinder(3.4f - static_cast<float>(i) * 0.7f, 0.02f, 32, rugColors[i]),
                       glm::translate(glm::mat4(1.0f), {0.0f, 0.01f + static_cast<float>(i) * 0.004f, 0.0f}));
    room.solid("Rug", &root, {-5.2f, 0.0f, 0.0f}, rug);
    auto propeller = std::make_shared<Mesh>();
    Meshes::append(*propeller, *Meshes::box({0.28f, 3.2f, 0.08f}, look.desk), glm::mat4(1.0f));
    Meshes::append(*propeller, *Meshes::cylinder(0.2f, 0.2f, 12, look.trim),
                   glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0)));
    room.solid("Propeller", &root, {-2.0f, 5.6f, 11.3f}, propeller, {0.0f, 0.0f, 35.0f});

    // A lamp over the desk; by night it is the room's light.
    SceneObject& lamp = room.object("DeskLamp", &root, {-5.6f, 6.2f, 0.0f});
    room.solid("Cord", &lamp, {0.0f, 0.9f, 0.0f}, Meshes::cylinder(0.03f, 1.8f, 6, look.beam));
    room.solid("Shade", &lamp, glm::vec3(0.0f), Meshes::cone(0.6f, 0.5f, 16, look.wallLow),
               {180.0f, 0.0f, 0.0f});
    room.lamp("Bulb", &lamp, {0.0f, -0.2f, 0.0f}, Meshes::sphere(0.2f, 12, 8, look.lampGlow));
}

void BuildDesk(Room& room, SceneObject& root) {
    const RoomLook& look = room.look;
    SceneObject& desk = room.object("Desk", &root, kDesk);
    auto mesh = std::make_shared<Mesh>();
    Meshes::append(*mesh, *Meshes::box({2.0f, 0.14f, 4.4f}, look.desk),
                   glm::translate(glm::mat4(1.0f), {0.0f, 1.1f, 0.0f}));
    Meshes::append(*mesh, *Meshes::box({1.6f, 0.5f, 4.0f}, look.trim),
                   glm::translate(glm::mat4(1.0f), {0.05f, 0.8f, 0.0f}));
    for (float x : {-0.86f, 0.86f})
        for (float z : {-2.08f, 2.08f})
            Meshes::append(*mesh, *Meshes::box({0.14f, 1.1f, 0.14f}, look.trim),
                           glm::translate(glm::mat4(1.0f), {x, 0.55f, z}));
    room.solid("Top", &desk, glm::vec3(0.0f), mesh);

    // The level book lies open on a lectern; its builder fills this place.
    room.object("LevelBookPlace", &desk, {0.0f, 1.17f, 0.0f});
}

// A price tag on a small world-space canvas: "/price" over the balance, and a bar filling towards
// the price. Children "need money" and "money" carry the two texts.
SceneObject& PriceTag(Room& room, SceneObject& parent, const glm::vec3& position, int price) {
    constexpr float kUnitsPerMetre = 100.0f;
    SceneObject& tag = room.object("PriceTag", &parent, position);
    tag.transform().setLocalScale(glm::vec3(1.0f / kUnitsPerMetre));
    tag.addComponent<RectTransform>().place({0.5f, 0.5f}, {0.0f, 0.0f}, {150.0f, 70.0f});
    Canvas& canvas = tag.addComponent<Canvas>();
    canvas.renderMode = CanvasMode::WorldSpace;
    canvas.dynamicPixelsPerUnit = 1.5f;
    Image& back = tag.addComponent<Image>();
    back.setColor({0.10f, 0.12f, 0.18f, 0.85f});
    back.raycastTarget = false;
    auto text = [&](const char* name, const std::string& value, glm::vec2 at, glm::vec2 size, int fontSize,
                    const glm::vec4& color) {
        SceneObject& o = room.object(name, &tag, glm::vec3(0.0f));
        o.addComponent<RectTransform>().place({0.5f, 0.5f}, at, size);
        Text& t = o.addComponent<Text>(value);
        t.setFontSize(fontSize);
        t.setColor(color);
        t.alignment = TextAnchor::MiddleCenter;
        t.wrap = false;
        t.raycastTarget = false;
        return &t;
    };
    text("money", "0", {-32.0f, 12.0f}, {80.0f, 34.0f}, 26, {0.55f, 0.88f, 1.0f, 1.0f});
    text("need money", "/" + std::to_string(price), {34.0f, 12.0f}, {80.0f, 34.0f}, 26,
         {1.0f, 0.92f, 0.65f, 1.0f});
    SceneObject& bar = room.object("Progress", &tag, glm::vec3(0.0f));
    bar.addComponent<RectTransform>().place({0.5f, 0.5f}, {0.0f, -18.0f}, {126.0f, 12.0f});
    Image& track = bar.addComponent<Image>();
    track.setColor({0.25f, 0.28f, 0.36f, 1.0f});
    track.raycastTarget = false;
    Slider& slider = bar.addComponent<Slider>();
    slider.setInteractable(false);
    SceneObject& fill = room.object("Fill", &bar, glm::vec3(0.0f));
    RectTransform& fillRect = fill.addComponent<RectTransform>();
    fillRect.stretch();
    Image& fillImage = fill.addComponent<Image>();
    fillImage.setColor({0.45f, 0.85f, 1.0f, 1.0f});
    fillImage.raycastTarget = false;
    slider.setFillRect(&fillRect);
    return tag;
}

// A burst of sparks for an unlock.
ParticleSystem& Sparkle(Room& room, SceneObject& parent, const glm::vec3& position, const glm::vec4& color) {
    SceneObject& o = room.object("UnlockEffect", &parent, position);
    auto& sparks = o.addComponent<ParticleSystem>();
    sparks.playOnAwake = false;
    sparks.looping = false;
    sparks.duration = 1.0f;
    sparks.rateOverTime = 0.0f;
    sparks.shape = ParticleShape::Sphere;
    sparks.shapeRadius = 0.2f;
    sparks.startSpeed = FloatRange(1.2f, 2.6f);
    sparks.startLifetime = FloatRange(0.5f, 1.0f);
    sparks.startSize = FloatRange(0.05f, 0.12f);
    sparks.startColor = color;
    sparks.startColorAlt = glm::vec4(1.0f);
    sparks.gravityModifier = 0.15f;
    sparks.drag = 1.5f;
    sparks.maxParticles = 64;
    sparks.colorOverLifetimeEnd = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    sparks.bursts = {ParticleBurst{0.0f, 40, 50, 1, 0.01f}};
    o.setActive(false);
    return sparks;
}

// The page picture of each level, rendered from the level's own scene by the content build.
MaterialPtr PageMaterial(int level) {
    MaterialPtr page = Material::create("Velomir/Unlit");
    std::string path = "book/page" + std::to_string(level);
    if (TexturePtr picture = Texture::load(path)) {
        picture->wrap = TextureWrap::Clamp;
        page->setTexture("_MainTex", picture);
    } else {
        // The loader has said which picture is missing; the page shows plain paper.
        page->setColor({0.85f, 0.82f, 0.74f, 1.0f});
    }
    return page;
}

// The two page-turn clips and the resting one. A leaf swings about the spine towards the reader,
// and the page under it changes half way ("changeImages").
std::shared_ptr<AnimatorController> BookTurns() {
    constexpr float kTurn = 0.6f;
    auto idle = AnimationClip::create("Idle");
    idle->track("Leaf").scale(0.0f, glm::vec3(0.0f));
    idle->setLength(0.1f);
    auto turn = [&](const char* name, float from, float to) {
        auto clip = AnimationClip::create(name);
        clip->track("Leaf")
            .scale(0.0f, glm::vec3(1.0f))
            .scale(kTurn - 0.01f, glm::vec3(1.0f))
            .scale(kTurn, glm::vec3(0.0f))
            .euler(0.0f, {0.0f, from, 0.0f})
            .euler(kTurn * 0.5f, {0.0f, (from + to) * 0.5f, 0.0f})
            .euler(kTurn, {0.0f, to, 0.0f});
        clip->addEvent(kTurn * 0.5f, "changeImages");
        return clip;
    };
    auto controller = AnimatorController::create();
    controller->addState("Idle", idle)
        .addState("xiayiye", turn("xiayiye", 0.0f, -180.0f))
        .addState("shangyiye", turn("shangyiye", -180.0f, 0.0f))
        .addTransitionAtEnd("xiayiye", "Idle")
        .addTransitionAtEnd("shangyiye", "Idle");
    return controller;
}

// The open level book on its lectern: the page picture on the right, the level's requirement on the
// left, the lock over a locked page, and the page and confirm controls around it.
H_Book& BuildBook(Room& room, SceneObject& desk, H_Coins& coins, H_ShopGameSetting& setting) {
    const glm::vec4 cover{0.16f, 0.24f, 0.46f, 1.0f}, paper{0.96f, 0.93f, 0.85f, 1.0f};
    SceneObject& place = *desk.find("LevelBookPlace");
    // Turned to the reader (its -z faces the eye) and leaning back on the lectern.
    glm::vec3 at = kDesk + place.transform().localPosition() + glm::vec3(0.0f, 0.55f, 0.0f);
    SceneObject& bookObject =
        room.object("Book", &place, {0.0f, 0.95f, 0.0f}, {-40.0f, YawFromEye(at), 0.0f});
    bookObject.transform().setLocalScale(glm::vec3(1.5f));
    auto lectern = std::make_shared<Mesh>();
    Meshes::append(*lectern, *Meshes::box({2.5f, 1.7f, 0.08f}, room.look.trim),
                   glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, 0.1f}));
    Meshes::append(*lectern, *Meshes::box({2.5f, 0.12f, 0.2f}, room.look.trim),
                   glm::translate(glm::mat4(1.0f), {0.0f, -0.86f, -0.02f}));
    room.solid("Lectern", &bookObject, glm::vec3(0.0f), lectern);
    auto body = std::make_shared<Mesh>();
    for (float x : {-0.58f, 0.58f})
        Meshes::append(*body, *Meshes::box({1.16f, 1.5f, 0.05f}, cover),
                       glm::translate(glm::mat4(1.0f), {x, 0, 0.04f}));
    Meshes::append(*body, *Meshes::cylinder(0.05f, 1.5f, 10, cover), glm::mat4(1.0f));
    room.solid("Pages", &bookObject, glm::vec3(0.0f), body);
    // The paper as the reading lamp shows it, day or night: the ink must read in a dark room too.
    auto sheets = std::make_shared<Mesh>();
    const glm::vec4 sheet = room.look.night ? glm::vec4(0.98f, 0.92f, 0.78f, 1.0f) : paper;
    for (float x : {-0.58f, 0.58f})
        Meshes::append(*sheets, *Meshes::box({1.08f, 1.42f, 0.06f}, sheet),
                       glm::translate(glm::mat4(1.0f), {x * 0.98f, 0, -0.01f}));
    room.lamp("Paper", &bookObject, glm::vec3(0.0f), sheets);

    auto& book = bookObject.addComponent<H_Book>();
    book.coins = &coins;
    book.gameSetting = &setting;
    int levels = H_LevelManager::instance ? static_cast<int>(H_LevelManager::instance->levels.size()) : 10;
    for (int i = 0; i < levels; ++i)
        book.materials.push_back(PageMaterial(i));
    // The right page carries the level's picture.
    SceneObject& picture = room.object("Picture", &bookObject, {0.58f, 0.08f, -0.05f});
    book.meshRenderer =
        &picture.addComponent<MeshRenderer>(Meshes::quad(1.0f, 0.75f), book.materials.front());
    // The left page: the level's name, what it takes to open the next and the player's best, in
    // dark ink on the upper page (the desk's controls stand in front of the lower one).
    SceneObject& left = room.object("LeftPage", &bookObject, {-0.58f, 0.0f, -0.05f});
    const glm::vec4 ink{0.12f, 0.10f, 0.10f, 1.0f};
    book.m_pageTitle = &Label(room, left, "", {1.0f, 0.24f}, 20, {0.0f, 0.58f, 0.0f}, ink);
    // Up to three lines from under the title down.
    Text& rating = Label(room, left, "", {0.98f, 0.52f}, 14, {0.0f, 0.13f, 0.0f}, ink);
    rating.wrap = true;
    rating.alignment = TextAnchor::UpperCenter;
    book.m_ratingText = &rating;
    // The best breaks before its grade where a long score leaves no room on one line.
    Text& best = Label(room, left, "", {1.0f, 0.4f}, 15, {0.0f, -0.38f, 0.0f}, {0.36f, 0.12f, 0.02f, 1.0f});
    best.wrap = true;
    best.alignment = TextAnchor::UpperCenter;
    book.m_bestText = &best;

    // The leaf that turns: a page on a hinge at the spine, shown only while turning.
    SceneObject& leaf = room.object("Leaf", &bookObject, {0.0f, 0.0f, -0.06f});
    auto leafMaterial = Material::create("Velomir/Lit");
    leafMaterial->cull = CullMode::Off;
    room.object("Sheet", &leaf, {0.55f, 0.0f, 0.0f})
        .addComponent<MeshRenderer>(Meshes::quad(1.08f, 1.42f, paper), leafMaterial);
    leaf.transform().setLocalScale(glm::vec3(0.0f));
    auto& animator = bookObject.addComponent<Animator>();
    animator.setController(BookTurns());
    book.m_animator = &animator;

    // The lock over a locked page: a padlock that sways, its price and a bar towards it.
    SceneObject& lock = room.object("PageLock", &bookObject, {0.58f, 0.0f, -0.12f});
    SceneObject& suo = room.object("suo", &lock, {0.0f, 0.3f, 0.0f});
    auto padlock = std::make_shared<Mesh>();
    Meshes::append(*padlock, *Meshes::box({0.36f, 0.3f, 0.12f}, {0.86f, 0.66f, 0.20f, 1.0f}),
                   glm::mat4(1.0f));
    Meshes::append(*padlock, *Meshes::torus(0.12f, 0.03f, 16, 8, {0.70f, 0.72f, 0.76f, 1.0f}),
                   glm::rotate(glm::translate(glm::mat4(1.0f), {0.0f, 0.2f, 0.0f}), glm::radians(90.0f),
                               glm::vec3(1, 0, 0)));
    room.solid("Padlock", &suo, glm::vec3(0.0f), padlock);
    auto sway = AnimationClip::create("idle");
    sway->setWrapMode(WrapMode::Loop);
    sway->track()
        .euler(0.0f, {0.0f, 0.0f, -6.0f})
        .euler(0.6f, {0.0f, 0.0f, 6.0f})
        .euler(1.2f, {0.0f, 0.0f, -6.0f});
    auto& swayAnimation = suo.addComponent<Animation>();
    swayAnimation.addClip(sway, "idle");
    swayAnimation.setClip(sway);
    // The price large enough to read from the room: a locked level says what it costs.
    SceneObject& tag = PriceTag(room, lock, {0.0f, -0.08f, -0.02f}, 0);
    tag.transform().setLocalScale(glm::vec3(0.0066f));
    book.moneyNeed = tag.find("need money")->getComponent<Text>();
    auto& lockControl = suo.addComponent<H_UIClick>();
    lockControl.m_buttonType = ButtonType::SceneLock;
    lockControl.target = &bookObject;
    lockControl.coins = &coins;
    suo.addComponent<BoxCollider>().setSize({0.5f, 0.6f, 0.3f});
    book.pageLock = &lock;
    book.lockButton = &lockControl;
    coins.SceneLock = &lock;
    book.LockEffect = &Sparkle(room, bookObject, {0.58f, 0.0f, -0.2f}, {1.0f, 0.85f, 0.4f, 1.0f});
    return book;
}

H_Coins& BuildCrystalCounter(Room& room, SceneObject& root) {
    // On the wall left of the window: a crystal and the balance beside it.
    glm::vec3 at{-9.75f, 5.0f, -5.5f};
    SceneObject& counter = room.object("CrystalCounter", &root, at, {0.0f, -90.0f, 0.0f});
    room.solid("Board", &counter, {0.0f, 0.0f, 0.0f}, Meshes::box({2.8f, 1.0f, 0.1f}, room.look.trim));
    SceneObject& gem = room.lamp("Crystal", &counter, {-0.95f, 0.0f, -0.1f},
                                 Meshes::sphere(0.3f, 4, 2, {0.45f, 0.85f, 1.0f, 1.0f}));
    gem.transform().setLocalScale({1.0f, 1.4f, 1.0f});
    auto& coins = counter.addComponent<H_Coins>();
    SceneObject& display = room.object("Balance", &counter, {0.35f, 0.0f, -0.06f});
    coins.coins = &Label(room, display, "0", {1.9f, 0.9f}, 72, glm::vec3(0.0f), {1.0f, 0.95f, 0.7f, 1.0f});
    return coins;
}

void BuildShelf(Room& room, SceneObject& root, const glm::vec3& shelfFacing) {
    const RoomLook& look = room.look;
    // Straight ahead of the camera turned to the shelf, its front towards the player.
    glm::vec3 forward{std::sin(glm::radians(shelfFacing.y)), 0.0f, std::cos(glm::radians(shelfFacing.y))};
    glm::vec3 at = kEye + forward * 9.5f;
    at.y = 0.0f;
    SceneObject& shelf = room.object("PlaneShelf", &root, at, {0.0f, shelfFacing.y + 180.0f, 0.0f});
    auto mesh = std::make_shared<Mesh>();
    for (float y : {0.2f, 2.1f, 4.4f})
        Meshes::append(*mesh, *Meshes::box({8.4f, 0.14f, 1.3f}, look.shelf),
                       glm::translate(glm::mat4(1.0f), {0.0f, y, 0.0f}));
    for (float x : {-4.2f, 0.0f, 4.2f})
        Meshes::append(*mesh, *Meshes::box({0.16f, 4.6f, 1.3f}, look.trim),
                       glm::translate(glm::mat4(1.0f), {x, 2.3f, 0.0f}));
    Meshes::append(*mesh, *Meshes::box({8.4f, 4.6f, 0.08f}, look.wallLow),
                   glm::translate(glm::mat4(1.0f), {0.0f, 2.3f, -0.62f}));
    room.solid("Frame", &shelf, glm::vec3(0.0f), mesh);
    // The four aeroplanes' places: two on each board, a round stand and a name plate each.
    for (int i = 0; i < 4; ++i) {
        float x = (i % 2 == 0 ? -2.1f : 2.1f);
        float y = i < 2 ? 2.17f : 0.27f;
        SceneObject& stand = room.object("PlaneStand" + std::to_string(i), &shelf, {x, y, 0.1f});
        room.solid("Base", &stand, {0.0f, 0.08f, 0.0f},
                   Meshes::cylinder(0.55f, 0.16f, 20, {0.85f, 0.82f, 0.75f, 1.0f}));
        room.solid("Post", &stand, {0.0f, 0.5f, 0.0f}, Meshes::cylinder(0.05f, 0.7f, 8, look.trim));
    }
}

// The prices of the four aeroplanes, in crystals (the trainer comes with the game).
constexpr int kPlanePrices[kPlaneCount] = {0, 1000, 1600, 2400};

// The aeroplanes on their stands, each with its price tag and unlock sparkle, and the shop's choices.
void BuildPlanes(Room& room, SceneObject& root, H_Coins& coins, H_ShopGameSetting& setting) {
    SceneObject& shelf = *root.find("PlaneShelf");
    // The four looks of a model: owned, selected (warm), under the pointer (bright), not owned (dim).
    auto tinted = [](const glm::vec4& tint) {
        MaterialPtr m = Material::create("Velomir/Lit");
        m->setColor(tint);
        return m;
    };
    MaterialPtr owned = tinted({1.0f, 1.0f, 1.0f, 1.0f}), chosen = tinted({1.25f, 1.12f, 0.80f, 1.0f}),
                aim = tinted({1.35f, 1.35f, 1.35f, 1.0f}), locked = tinted({0.30f, 0.30f, 0.36f, 1.0f});
    // The price tags stand on the board's front edge, in front of the models and below their
    // noses, so that no aeroplane hides its own price from the player facing the shelf.
    const glm::vec3 tagAt{0.0f, 0.02f, 0.72f};
    // The selected aeroplane's mark: a warm glow round its stand and a plate where its price stood.
    auto& current = shelf.addComponent<CurrentSelect>();
    const glm::vec4 warm{1.0f, 0.78f, 0.32f, 1.0f};
    std::vector<H_FlightButton*> planes;
    for (int i = 0; i < kPlaneCount; ++i) {
        SceneObject& stand = *shelf.find("PlaneStand" + std::to_string(i));
        SceneObject& plane =
            room.object("Flight" + std::to_string(i), &stand, {0.0f, 1.1f, 0.0f}, {-8.0f, 200.0f, 0.0f});
        plane.transform().setLocalScale(glm::vec3(0.33f));
        auto& renderer = plane.addComponent<MeshRenderer>(PlaneMesh(i), locked);
        plane.addComponent<BoxCollider>().setSize({10.0f, 4.0f, 9.0f});
        SceneObject& mark = room.object("ChosenMark", &stand, glm::vec3(0.0f));
        room.lamp("Glow", &mark, {0.0f, 0.0f, 0.0f}, Meshes::torus(0.6f, 0.04f, 32, 8, warm))
            .transform()
            .setLocalEulerAngles({90.0f, 0.0f, 0.0f});
        SceneObject& plateAt = room.object("Plate", &mark, tagAt, {0.0f, 180.0f, 0.0f});
        room.solid("Back", &plateAt, {0.0f, 0.0f, 0.03f}, Meshes::box({1.1f, 0.36f, 0.04f}, warm));
        LocalizedText::attach(Label(room, plateAt, Localization::translate("shopChosen"), {1.1f, 0.36f}, 26,
                                    glm::vec3(0.0f), {0.22f, 0.12f, 0.04f, 1.0f}),
                              "shopChosen");
        // As the display starts: the first aeroplane shown, the others waiting.
        mark.setActive(i == current.mCurrentIndex);
        current.flights.emplace_back(&mark);
        SceneObject& tag = PriceTag(room, stand, tagAt, kPlanePrices[i]);
        tag.transform().setLocalEulerAngles({0.0f, 180.0f, 0.0f});
        auto& priceAnimation = tag.addComponent<PlanePriceAnimationManager>();
        // Once owned the tag sinks into the board and stays there.
        auto sink = AnimationClip::create("sink");
        sink->track()
            .position(0.0f, tagAt)
            .position(0.5f, tagAt - glm::vec3(0.0f, 0.17f, 0.0f))
            .scale(0.0f, glm::vec3(0.01f))
            .scale(0.5f, glm::vec3(0.0f));
        sink->setWrapMode(WrapMode::ClampForever);
        auto tagStates = AnimatorController::create();
        tagStates->addState("sink", sink);
        auto& tagAnimator = tag.addComponent<Animator>();
        tagAnimator.setController(tagStates);
        priceAnimation.anim = &tagAnimator;

        auto& button = plane.addComponent<H_FlightButton>();
        button.flightIndex = i;
        button.price = kPlanePrices[i];
        button.isUnlocked = i == 0;
        button.mark = &tag;
        button.m_renderer = &renderer;
        button.unChoosenMaterial = owned;
        button.choosenMaterial = chosen;
        button.aimMaterial = aim;
        button.lockedMaterial = locked;
        button.m_planePrice = &priceAnimation;
        button.m_unlockEffect = &Sparkle(room, stand, {0.0f, 1.0f, 0.2f}, {0.6f, 0.9f, 1.0f, 1.0f}).object();
        button.gameSetting = &setting;
        button.coins = &coins;
        planes.push_back(&button);
        setting.flights.emplace_back(&button);
        setting.arrPlanePriceAnimationManagers.emplace_back(&priceAnimation);
        coins.showCoins.emplace_back(&button);
    }
    setting.currentFlight = &current;
    for (H_FlightButton* plane : planes)
        for (H_FlightButton* other : planes)
            if (other != plane)
                plane->others.emplace_back(other);
}

// The song browser high on the right, under the settings, above the tutorial's sign and well clear
// of the book's page arrows: the song's title on a dark plate with room for two lines, its arrows
// and its confirm (built with the other controls) in a row of their own under it.
const glm::vec3 kMusicChoice = kDesk + glm::vec3(0.45f, 3.41f, 2.85f);
// Narrow enough that a long title takes two large lines rather than one small one.
const glm::vec2 kMusicPlate{1.4f, 0.62f};

void BuildMusicChoice(Room& room, SceneObject& root, H_ShopGameSetting& setting) {
    SceneObject& browser = room.object("MusicChoice", &root, kMusicChoice);
    browser.transform().setLocalEulerAngles({0.0f, YawFromEye(kMusicChoice), 0.0f});
    room.solid("Plate", &browser, {0.0f, 0.0f, 0.03f},
               Meshes::box({kMusicPlate, 0.05f}, {0.14f, 0.16f, 0.22f, 1.0f}));
    auto& music = browser.addComponent<H_MusicChoice>();
    for (int i = 0; i < 10; ++i)
        if (auto song = AudioClips::load("songs/song" + std::to_string(i)))
            music.songs.push_back(song);
    music.text_UI = &Label(room, browser, "", kMusicPlate - glm::vec2(0.1f, 0.06f), 26, {0.0f, 0.0f, 0.0f},
                           {0.75f, 0.95f, 1.0f, 1.0f});
    music.gameSetting = &setting;
}

// Either side of "Fly!" on the desk's edge: the open level's best and its last flight, watched again.
// Each shows only while its level has that journal.
void BuildReplaySigns(Room& room, SceneObject& root, SceneObject& controls) {
    const glm::vec4 violet{0.42f, 0.26f, 0.55f, 1.0f};
    auto* setting = root.getComponent<H_ShopGameSetting>();
    auto& signs = controls.addComponent<BookReplaySigns>();
    signs.setting = setting;
    auto plate = [&](const char* name, const char* term, float side, Replay::WatchRequest::Kind kind) {
        const glm::vec3 position = kDesk + glm::vec3(0.9f, 1.28f, side);
        const glm::vec2 size{0.8f, 0.32f};
        SceneObject& o = room.object(name, &controls, position, {0.0f, YawFromEye(position), 0.0f});
        constexpr float kDepth = 0.1f;
        room.solid("Plate", &o, glm::vec3(0.0f), Meshes::box({size, kDepth}, violet));
        Text& caption =
            Label(room, o, Localization::translate(term), size, 14, {0.0f, 0.0f, -kDepth * 0.5f - 0.01f});
        LocalizedText::attach(caption, term);
        o.addComponent<BoxCollider>().setSize({size, kDepth});
        auto& sign = o.addComponent<ReplaySign>();
        sign.kind = kind;
        sign.setting = setting;
        return &o;
    };
    signs.best = plate("WatchBest", "bookWatchBest", -1.06f, Replay::WatchRequest::Kind::Best);
    signs.last = plate("WatchLast", "bookWatchLast", 1.06f, Replay::WatchRequest::Kind::LastFlight);
}

void BuildControls(Room& room, SceneObject& root, const glm::vec3& shelfFacing) {
    SceneObject& controls = room.object("WorldButtons", &root, glm::vec3(0.0f));
    const glm::vec4 blue{0.22f, 0.36f, 0.62f, 1.0f}, green{0.20f, 0.56f, 0.30f, 1.0f},
        amber{0.86f, 0.58f, 0.16f, 1.0f}, teal{0.16f, 0.52f, 0.56f, 1.0f}, plum{0.46f, 0.28f, 0.52f, 1.0f};
    SceneObject* book = room.engine.find("ShopRoom/Desk/LevelBookPlace/Book");

    // Around the book: the pages beside its outer edges, low on either side, the confirm in front.
    auto& last = Control(room, controls, "LastPage", ButtonType::LastPage,
                         kDesk + glm::vec3(0.6f, 1.75f, -2.05f), "<", blue, {0.42f, 0.42f});
    auto& next = Control(room, controls, "NextPage", ButtonType::NextPage,
                         kDesk + glm::vec3(0.6f, 1.75f, 2.05f), ">", blue, {0.42f, 0.42f});
    auto& confirm =
        Control(room, controls, "Confirm", ButtonType::Confirm, kDesk + glm::vec3(0.9f, 1.32f, 0.0f),
                Localization::translate("shopFly"), green, {1.2f, 0.42f});
    for (H_UIClick* c : {&last, &next, &confirm})
        c->target = book;
    // Under the song browser's plate a row of its own: previous, confirm, next.
    {
        SceneObject* music = room.engine.find("ShopRoom/MusicChoice");
        const glm::vec3 toBrowser = kMusicChoice - kEye;
        const glm::vec3 left = glm::normalize(glm::vec3(-toBrowser.z, 0.0f, toBrowser.x));
        const glm::vec3 row = kMusicChoice + glm::vec3(0.0f, -0.65f, 0.0f);
        auto& lastSong = Control(room, controls, "LastSong", ButtonType::LastPage, row + left * 0.75f, "<",
                                 blue, {0.4f, 0.4f});
        auto& nextSong = Control(room, controls, "NextSong", ButtonType::NextPage, row - left * 0.75f, ">",
                                 blue, {0.4f, 0.4f});
        auto& songConfirm = Control(room, controls, "SongConfirm", ButtonType::Confirm, row,
                                    Localization::translate("confirm"), green, {0.62f, 0.4f});
        for (H_UIClick* c : {&lastSong, &nextSong, &songConfirm})
            c->target = music;
    }
    // Beside the confirm: the practice panel of the open page.
    auto& practice =
        Control(room, controls, "Practice", ButtonType::OpenSetting, kDesk + glm::vec3(0.9f, 0.84f, 0.0f),
                Localization::translate("bookPractice"), teal, {1.2f, 0.4f});
    if (book)
        if (auto* levelBook = book->getComponent<H_Book>())
            practice.m_settingUI = &BuildPracticePanel(room.engine, *levelBook);

    // The crystal video under the counter.
    auto& video = Control(room, controls, "CrystalVideo", ButtonType::PlayAd, {-9.7f, 4.05f, -5.5f},
                          Localization::translate("shopCrystalVideo"), amber, {1.6f, 0.42f}, Mount::BackWall);
    video.coins = room.engine.find("ShopRoom/CrystalCounter")->getComponent<H_Coins>();
    controls.addComponent<CrystalVideoSignWait>().sign = &video.object();
    // The room's sound: held while a video plays.
    SceneObject& sound = room.object("ShopSound", &root, glm::vec3(0.0f));
    sound.addComponent<ShopMusicSwitch>();
    video.m_audio = &sound;

    // To the shelf, settings, the tutorial and home.
    Control(room, controls, "ToShelf", ButtonType::MoveToShelf, AroundEye(-118.0f, 5.6f, 2.4f),
            Localization::translate("shopPlanes"), teal, {1.3f, 0.46f}, Mount::Post);
    auto& settings = Control(room, controls, "Settings", ButtonType::OpenSetting, {-9.7f, 4.9f, 5.6f},
                             Localization::translate("shopSettings"), plum, {1.3f, 0.46f}, Mount::BackWall);
    settings.m_settingUI = SettingsPanelObject(room.engine);
    // Low enough to leave the song browser's row its room above it.
    Control(room, controls, "Tutorial", ButtonType::NoviceGuide, AroundEye(-57.0f, 5.8f, 2.2f),
            Localization::translate("shopTutorial"), teal, {1.3f, 0.46f}, Mount::Post);
    Control(room, controls, "Home", ButtonType::ReturnHome, AroundEye(-128.0f, 4.4f, 1.0f),
            Localization::translate("home"), blue, {1.3f, 0.46f}, Mount::Post);

    // Facing the shelf: the way back to the room, beside the planes.
    glm::vec3 forward{std::sin(glm::radians(shelfFacing.y)), 0.0f, std::cos(glm::radians(shelfFacing.y))};
    glm::vec3 right{forward.z, 0.0f, -forward.x};
    glm::vec3 back = kEye + forward * 7.0f - right * 3.4f;
    back.y = 1.2f;
    Control(room, controls, "BackToRoom", ButtonType::MoveToShelf, back, Localization::translate("shopBack"),
            teal, {1.3f, 0.46f}, Mount::Post);

    BuildReplaySigns(room, root, controls);

    // The captions follow the language.
    const std::pair<const char*, const char*> captions[] = {
        {"Confirm", "shopFly"},       {"CrystalVideo", "shopCrystalVideo"}, {"ToShelf", "shopPlanes"},
        {"Settings", "shopSettings"}, {"Tutorial", "shopTutorial"},         {"Home", "home"},
        {"BackToRoom", "shopBack"},   {"Practice", "bookPractice"},         {"SongConfirm", "confirm"}};
    for (const auto& [name, term] : captions)
        if (SceneObject* label = controls.find(std::string(name) + "/Label"))
            if (auto* text = label->getComponent<Text>())
                LocalizedText::attach(*text, term);
}

void BuildShopRoom(Engine& engine, const RoomLook& look) {
    GameManager* gm = GameManager::instance;
    const glm::vec3 roomFacing = gm ? gm->m_originRotate : glm::vec3(14.0f, -93.6f, -2.3f);
    const glm::vec3 shelfFacing = gm ? gm->m_shelfRotate : glm::vec3(0.0f, -154.0f, -2.3f);
    // Every visit starts facing the room, whatever the last one ended on.
    if (gm)
        gm->cameraTowardShelf = false;

    SceneObject& cameraObject = engine.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setLocalPosition(kEye);
    cameraObject.transform().setLocalEulerAngles(roomFacing);
    auto& camera = cameraObject.addComponent<Camera>();
    camera.fieldOfView = 60.0f;
    camera.nearClip = 0.1f;
    camera.farClip = 400.0f;
    camera.clear = CameraClear::Sky;
    camera.setSkyGradient(look.skyTop, look.skyHorizon, look.skyBottom);
    camera.setMain();
    cameraObject.addComponent<CameraFader>();
    cameraObject.addComponent<RayClick>();

    SceneObject& sun = engine.createObject("Directional Light");
    sun.transform().setLocalEulerAngles(look.lightEuler);
    auto& light = sun.addComponent<Light>();
    light.color = look.lightColor;
    light.intensity = look.lightIntensity;
    Environment& env = RenderScene::of(engine).environment;
    env.ambientColor = look.ambient;
    env.fog.mode = FogMode::None;

    Room room{engine, look};
    SceneObject& root = engine.createObject("ShopRoom");
    BuildShell(room, root);
    BuildDesk(room, root);
    H_Coins& coins = BuildCrystalCounter(room, root);
    auto& setting = root.addComponent<H_ShopGameSetting>();
    H_Book& book = BuildBook(room, *root.find("Desk"), coins, setting);
    BuildShelf(room, root, shelfFacing);
    BuildPlanes(room, root, coins, setting);
    BuildMusicChoice(room, root, setting);
    BuildControls(room, root, shelfFacing);
    BuildMyMusicPage(engine);
    // The page controls light up beside the book; the book hides them at either end.
    book.lastButton = root.find("WorldButtons/LastPage");
    book.nextButton = root.find("WorldButtons/NextPage");
    book.practiceButton = root.find("WorldButtons/Practice");
}

} // namespace

void CrystalVideoSignWait::update() {
    SceneObject* shown = sign.get();
    if (m_seen || !shown)
        return;
    if (!shown->activeSelf() && H_UIClick::CrystalVideoAvailable())
        shown->setActive(true);
    m_seen = shown->activeSelf();
}

void RegisterShopScenes(Engine& engine) {
    engine.registerScene("Shop", [](Engine& e) { BuildShopRoom(e, Day()); });
    engine.registerScene("Shop_rian", [](Engine& e) { BuildShopRoom(e, Night()); });
}

} // namespace Corvane::Velomir::Content
