/*
 * Builds the start-up scenes in code: a logo card, a title card, three flights of the eye around a
 * small plane, and a page of story text. Each cut scene follows one path: sky and light first,
 * then an object named "Cut" with a camera and moving children, a clip whose tracks carry those
 * children's names, and an overlay canvas with letterbox, fading texts and a skip button. The
 * builders are tied to scene names at the end. Separately, the start options are stored and later
 * copied into the intro settings on a given root object, which also receives the loading
 * indicator.
 */
#include "content/StartScreens.h"

#include <glm/gtc/matrix_transform.hpp>

#include "content/ScreenKit.h"
#include "content/Terrain.h"
#include "flow/H_ManagerCreater.h"
#include "flow/IntroManager.h"
#include "flow/LoadingController.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/CameraFader.h"
#include "platform/anim/TweenSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/services/Localization.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir::Content {

using namespace Platform;
using namespace Screens;

namespace {

// Written by SetStartOptions and read when BuildStartUpParts runs, so the options have to be set
// before that; a later change does not reach an intro that is already set up.
StartOptions g_startOptions;

const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kCream{1.0f, 0.95f, 0.86f, 1.0f};
const glm::mat4 kIdentity(1.0f);

// A cut scene's moving parts sit under one object whose clip plays as the scene starts.
Animation& Director(SceneObject& root, std::shared_ptr<AnimationClip> clip) {
    // The clip is added under its own name and also made the current one, so automatic play has
    // something to start. Its tracks address children by name: a child renamed without its track
    // would no longer be moved.
    Animation& animation = root.addComponent<Animation>();
    animation.addClip(clip, clip->name());
    animation.setClip(clip);
    animation.playAutomatically = true;
    return animation;
}

// Fades a text in after `delay` seconds of game time.
void FadeInText(Engine& engine, Text& text, float delay, float duration) {
    // Alpha is set to zero at once, so the text stays hidden through the delay instead of showing
    // and then vanishing. The tween's getter reads that zero as its start.
    glm::vec4 color = text.color();
    color.a = 0.0f;
    text.setColor(color);
    Text* target = &text;
    TweenSystem::of(engine)
        .tweenFloat(
            text.lifeline(), [target] { return target->color().a; },
            [target](float a) {
                // The colour is read afresh at each step and only alpha is replaced, so a change
                // of red, green or blue made during the fade survives. The captured pointer is
                // valid only while the text exists, which is why the text's lifeline goes in with
                // it.
                glm::vec4 c = target->color();
                c.a = a;
                target->setColor(c);
            },
            1.0f, duration)
        .setDelay(delay);
}

// ---- boot: a quiet logo card

void BuildBoot(Engine& engine) {
    SceneObject& cameraObject = engine.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    Camera& camera = cameraObject.addComponent<Camera>();
    camera.clear = CameraClear::SolidColor;
    // Set before the emblem is built, because the inner disc below copies this colour.
    camera.backgroundColor = {0.07f, 0.09f, 0.14f, 1.0f};
    // Clear at first: the card is there from the first frame and fades out before the game starts.
    cameraObject.addComponent<CameraFader>();

    SceneObject& canvas = OverlayCanvas(engine, "LogoCard", 0);
    SceneObject& emblem = Child(canvas, "Emblem");
    Place(emblem, {0.5f, 0.5f}, {0.0f, 60.0f}, {150.0f, 150.0f});
    Image& halo = emblem.addComponent<Image>();
    halo.sprite = Texture::softCircle(128, 0.85f);
    halo.setColor({0.95f, 0.74f, 0.36f, 1.0f});
    halo.raycastTarget = false;
    // A disc in the background colour laid over the gold one leaves a ring: 150 across outside and
    // 112 inside gives a band of (150 - 112) / 2 = 19 units. A new background must stay one plain
    // colour or the disc will show.
    SceneObject& hole = Child(emblem, "Hole");
    Place(hole, {0.5f, 0.5f}, {0.0f, 0.0f}, {112.0f, 112.0f});
    Image& inner = hole.addComponent<Image>();
    inner.sprite = Texture::softCircle(128, 0.9f);
    inner.setColor(camera.backgroundColor);
    inner.raycastTarget = false;
    // A small plane seen from above: fuselage, wings and tailplane.
    const glm::vec4 gold{0.95f, 0.74f, 0.36f, 1.0f};
    struct Bar {
        const char* name;
        glm::vec2 position, size;
    };
    // The nose points up. The fuselage reaches from -35 to 35, the tailplane at -27 lies near its
    // lower end, and the wings, 76 wide, stay inside the 112 of the inner disc.
    for (const Bar& bar :
         {Bar{"Fuselage", {0.0f, 0.0f}, {12.0f, 70.0f}}, Bar{"Wings", {0.0f, 8.0f}, {76.0f, 12.0f}},
          Bar{"Tail", {0.0f, -27.0f}, {30.0f, 8.0f}}}) {
        SceneObject& part = Child(emblem, bar.name);
        Place(part, {0.5f, 0.5f}, bar.position, bar.size);
        Image& image = part.addComponent<Image>();
        image.setColor(gold);
        image.raycastTarget = false;
    }
    Label(canvas, "Studio", "CORVANE", 44, kCream, {0.5f, 0.5f}, {0.0f, -70.0f}, {600.0f, 60.0f});
    Label(canvas, "Presents", Localization::translate("bootPresents"), 22, {0.7f, 0.72f, 0.78f, 1.0f},
          {0.5f, 0.5f}, {0.0f, -118.0f}, {600.0f, 34.0f});

    // The card itself holds no game logic; it only hands the template named "GameManager" to this
    // component.
    SceneObject& creator = engine.createObject("ManagerCreater");
    creator.addComponent<H_ManagerCreater>().ManagerObj = ObjectTemplate{"GameManager"};
}

// ---- piantou0: the title card, rings glowing in the blue hour

void BuildTitleCard(Engine& engine) {
    Sky sky{{0.05f, 0.07f, 0.22f, 1.0f}, {0.86f, 0.52f, 0.50f, 1.0f}, {0.10f, 0.10f, 0.22f, 1.0f}};
    Air(engine, {12.0f, 20.0f, 0.0f}, {1.0f, 0.8f, 0.7f, 1.0f}, 0.7f, {0.35f, 0.32f, 0.45f, 1.0f}, sky,
        200.0f, 1400.0f);
    SceneObject& cut = engine.createObject("Cut");
    SceneObject& cameraObject = Child(cut, "Camera");
    MainCamera(cameraObject, sky, 1.2f);
    const glm::vec4 colors[] = {{1.0f, 0.78f, 0.35f, 1.0f},
                                {0.55f, 0.85f, 1.0f, 1.0f},
                                {1.0f, 0.55f, 0.75f, 1.0f},
                                {0.6f, 1.0f, 0.7f, 1.0f}};
    auto clip = AnimationClip::create("title");
    clip->setWrapMode(WrapMode::Once);
    // The camera glides 40 units forward in 6 seconds at a constant height of 20, and the rings
    // are laid out from its starting point.
    clip->track("Camera").position(0.0f, {0.0f, 20.0f, -30.0f}).position(6.0f, {0.0f, 20.0f, 10.0f});
    // A winding line of rings below the title, like the first notes of a route.
    for (int i = 0; i < 9; ++i) {
        std::string name = "Ring" + std::to_string(i);
        SceneObject& ring = GlowRing(cut, "Ring", colors[i % 4], 7.0f);
        // The rings are all made as "Ring", so each gets its own number here; otherwise the tracks
        // could not tell them apart.
        ring.setName(name);
        float z = 70.0f + 55.0f * static_cast<float>(i);
        // Since the camera starts at height 20 and z = -30, z + 30 is the distance ahead of it,
        // and each ring lies 0.2 lower per unit: the same angle below the eye, clear of the title.
        // The sideways swing also grows with z, so far rings weave as widely on screen as near
        // ones. For i = 1, z is 125, x about 16 and y = 20 - 31 = -11.
        glm::vec3 at{std::sin(static_cast<float>(i) * 0.8f) * 0.18f * z, 20.0f - 0.2f * (z + 30.0f), z};
        ring.transform().setLocalPosition(at);
        // Later rings turn further in the same 6 seconds: the first by 40 degrees, the last, i =
        // 8, by 120.
        clip->track(name).euler(0.0f, {0.0f, 0.0f, 0.0f}).euler(6.0f, {0.0f, 0.0f, 40.0f + 10.0f * i});
        clip->track(name).position(0.0f, at).position(6.0f, at + glm::vec3(0.0f, 1.5f, 0.0f));
    }
    Director(cut, clip);

    SceneObject& canvas = OverlayCanvas(engine, "Titles", 0);
    Letterbox(canvas);
    Text& title = Label(canvas, "Title", Localization::translate("gameTitle"), 112, kCream, {0.5f, 0.5f},
                        {0.0f, 190.0f}, {1100.0f, 150.0f});
    Text& subtitle = Label(canvas, "Subtitle", Localization::translate("gameSubtitle"), 32,
                           {0.92f, 0.9f, 1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 95.0f}, {1100.0f, 50.0f});
    // The fades overlap: the title is full at 0.6 + 1.4 = 2.0 seconds, while the subtitle starts
    // at 1.6 and is full at 3.0.
    FadeInText(engine, title, 0.6f, 1.4f);
    FadeInText(engine, subtitle, 1.6f, 1.4f);
    SkipButton(canvas);
}

// ---- piantou1: a small plane in its hangar at dawn

MeshPtr Hangar() {
    // All the pieces are merged into one mesh with their colours built in, so the whole hangar is
    // a single object. The shell is 30 wide and 40 deep around the origin, with its doorway at z =
    // -20.
    auto mesh = std::make_shared<Mesh>();
    const glm::vec4 wall{0.62f, 0.50f, 0.40f, 1.0f}, roof{0.48f, 0.30f, 0.26f, 1.0f},
        trim{0.85f, 0.80f, 0.70f, 1.0f}, floor{0.42f, 0.42f, 0.44f, 1.0f};
    // Open towards -z, where the dawn comes from.
    Meshes::append(*mesh, *Meshes::box({30.0f, 12.0f, 0.6f}, wall),
                   glm::translate(kIdentity, {0, 6.0f, 20.0f}));
    for (float x : {-15.0f, 15.0f})
        Meshes::append(*mesh, *Meshes::box({0.6f, 12.0f, 40.0f}, wall),
                       glm::translate(kIdentity, {x, 6.0f, 0.0f}));
    // The matrix is moved first and rotated second, so each roof half tilts about its own centre.
    // With half a width of 8.25 and 16 degrees, the right half runs from x = -0.3 at height 16.5
    // down to x = 15.5 at 11.9: the halves cross at the ridge and the eaves cover the wall tops at
    // 12.
    for (float side : {-1.0f, 1.0f})
        Meshes::append(*mesh, *Meshes::box({16.5f, 0.5f, 41.0f}, roof),
                       glm::rotate(glm::translate(kIdentity, {side * 7.6f, 14.2f, 0.0f}),
                                   glm::radians(side * -16.0f), {0, 0, 1}));
    Meshes::append(*mesh, *Meshes::box({31.0f, 1.0f, 0.8f}, trim),
                   glm::translate(kIdentity, {0, 12.2f, -20.0f}));
    Meshes::append(*mesh, *Meshes::box({29.4f, 0.1f, 39.4f}, floor),
                   glm::translate(kIdentity, {0, 0.05f, 0.0f}));
    // Crates and a workbench along the walls.
    const glm::vec4 crate{0.70f, 0.52f, 0.30f, 1.0f};
    Meshes::append(*mesh, *Meshes::box({2.2f, 2.2f, 2.2f}, crate),
                   glm::translate(kIdentity, {-12.0f, 1.1f, 14.0f}));
    // The small crate stands on the big one: its centre at 3.0 less half its size, 0.8, gives 2.2,
    // the top of the crate below. The turn of 0.4 is in radians, about 23 degrees.
    Meshes::append(*mesh, *Meshes::box({1.6f, 1.6f, 1.6f}, crate),
                   glm::rotate(glm::translate(kIdentity, {-12.2f, 3.0f, 14.2f}), 0.4f, {0, 1, 0}));
    Meshes::append(*mesh, *Meshes::box({2.0f, 2.0f, 2.0f}, crate),
                   glm::translate(kIdentity, {-9.6f, 1.0f, 16.0f}));
    Meshes::append(*mesh, *Meshes::box({6.0f, 1.1f, 2.0f}, {0.45f, 0.34f, 0.24f, 1.0f}),
                   glm::translate(kIdentity, {11.5f, 1.0f, 12.0f}));
    // Lamps under the roof.
    for (float z : {-8.0f, 6.0f})
        Meshes::append(*mesh, *Meshes::cone(1.2f, 0.9f, 10, {1.0f, 0.9f, 0.6f, 1.0f}),
                       glm::translate(kIdentity, {0.0f, 12.0f, z}));
    return mesh;
}

void BuildHangar(Engine& engine) {
    Sky sky{{0.26f, 0.34f, 0.62f, 1.0f}, {1.0f, 0.66f, 0.42f, 1.0f}, {0.32f, 0.30f, 0.36f, 1.0f}};
    // A low sun straight into the open doors.
    Air(engine, {8.0f, 18.0f, 0.0f}, {1.0f, 0.78f, 0.55f, 1.0f}, 1.15f, {0.36f, 0.33f, 0.40f, 1.0f}, sky,
        150.0f, 1200.0f);
    Solid(engine, "Apron", Meshes::plane(1600.0f, 1600.0f, 1, 1, {0.40f, 0.46f, 0.36f, 1.0f}));
    // Raised by 0.03 because two surfaces at the same height would flicker against each other; the
    // hangar floor, with its top at 0.1, covers both.
    Solid(engine, "Taxiway", Meshes::plane(14.0f, 200.0f, 1, 1, {0.30f, 0.30f, 0.32f, 1.0f}))
        .transform()
        .setLocalPosition({0.0f, 0.03f, -110.0f});
    Solid(engine, "Hangar", Hangar());

    SceneObject& cut = engine.createObject("Cut");
    // The same three colours are used in the take-off and the first flight, so it reads as one
    // aeroplane throughout; change them together.
    SceneObject& plane = Solid(
        cut, "Plane",
        SmallPlane({0.92f, 0.36f, 0.22f, 1.0f}, {0.97f, 0.94f, 0.86f, 1.0f}, {0.20f, 0.32f, 0.62f, 1.0f}),
        false);
    plane.transform().setLocalPosition({0.0f, 1.6f, 2.0f});
    // Turned to face the doors at -z. The clip has no rotation keys for the plane, so this angle
    // holds for the whole scene, while the position above equals the clip's first key and avoids a
    // jump.
    plane.transform().setLocalEulerAngles({0.0f, 180.0f, 0.0f});
    SceneObject& cameraObject = Child(cut, "Camera");
    MainCamera(cameraObject, sky, 1.5f);
    auto clip = AnimationClip::create("hangar");
    clip->setWrapMode(WrapMode::Once);
    // The camera passes the doorway at z = -20 between its second and third keys and ends at z =
    // -13. The plane stands still until second 5, then rolls from z = 2 to -4, which leaves 9
    // units between them along z; longer travel for either one eats into that gap.
    clip->track("Camera")
        .interpolation(PositionInterpolation::CatmullRom)
        .position(0.0f, {-16.0f, 5.0f, -46.0f})
        .position(4.0f, {-7.0f, 4.0f, -26.0f})
        .position(8.0f, {3.0f, 3.2f, -13.0f})
        .euler(0.0f, {4.0f, 18.0f, 0.0f})
        .euler(4.0f, {5.0f, 14.0f, 0.0f})
        .euler(8.0f, {6.0f, -8.0f, 0.0f});
    // The engine coughs to life: the plane rolls a little towards the doors.
    clip->track("Plane")
        .position(0.0f, {0.0f, 1.6f, 2.0f})
        .position(5.0f, {0.0f, 1.6f, 2.0f})
        .position(8.0f, {0.0f, 1.6f, -4.0f});
    Director(cut, clip);

    SceneObject& canvas = OverlayCanvas(engine, "Captions", 0);
    Letterbox(canvas);
    Text& caption = Label(canvas, "Caption", Localization::translate("introHangar"), 30, kCream, {0.5f, 0.0f},
                          {0.0f, kCaptionY}, {900.0f, kCaptionHeight});
    FadeInText(engine, caption, 1.0f, 1.5f);
    SkipButton(canvas);
}

// ---- piantou2: the take-off over the sea

void BuildTakeOff(Engine& engine) {
    Sky sky{{0.30f, 0.52f, 0.86f, 1.0f}, {0.96f, 0.84f, 0.70f, 1.0f}, {0.20f, 0.36f, 0.52f, 1.0f}};
    Air(engine, {14.0f, -20.0f, 0.0f}, {1.0f, 0.88f, 0.72f, 1.0f}, 1.1f, {0.42f, 0.46f, 0.54f, 1.0f}, sky,
        300.0f, 2600.0f);
    Solid(engine, "Sea", Meshes::plane(8000.0f, 8000.0f, 1, 1, {0.16f, 0.40f, 0.62f, 1.0f}), false);
    // A narrow island with its runway running out to the shore.
    auto island = std::make_shared<Mesh>();
    // Each layer sinks a little into the one beneath and ends above it, so no two tops share a
    // height: sand at 2.0, grass at 2.8, runway at 2.95 and stripes at 2.995. Moving one layer
    // means checking its neighbours.
    Meshes::append(*island, *Meshes::box({60.0f, 3.0f, 260.0f}, {0.90f, 0.82f, 0.60f, 1.0f}),
                   glm::translate(kIdentity, {0.0f, 0.5f, -40.0f}));
    Meshes::append(*island, *Meshes::box({52.0f, 1.0f, 240.0f}, {0.38f, 0.60f, 0.30f, 1.0f}),
                   glm::translate(kIdentity, {0.0f, 2.3f, -46.0f}));
    Meshes::append(*island, *Meshes::box({14.0f, 0.2f, 220.0f}, {0.28f, 0.28f, 0.30f, 1.0f}),
                   glm::translate(kIdentity, {0.0f, 2.85f, -42.0f}));
    for (int i = 0; i < 10; ++i)
        Meshes::append(*island, *Meshes::box({0.6f, 0.05f, 8.0f}, kWhite),
                       glm::translate(kIdentity, {0.0f, 2.97f, -140.0f + 22.0f * static_cast<float>(i)}));
    // A fixed seed gives the same trees on each run, so they can be placed around the camera and
    // the runway once and for all.
    Random random(17);
    for (int i = 0; i < 26; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        // The trees alternate sides and stand 11 to 19 from the centre line. With crowns of radius
        // 3 they clear the runway's edge at 7 and stay short of the camera at x = 24. Height 2.8
        // is the top of the grass. Braces evaluate from left to right, so x is drawn before z.
        glm::vec3 at{side * random.range(11.0f, 19.0f), 2.8f, random.range(-160.0f, 70.0f)};
        Meshes::append(*island, *Meshes::cylinder(0.35f, 6.0f, 5, {0.50f, 0.36f, 0.22f, 1.0f}),
                       glm::translate(kIdentity, at + glm::vec3(0, 3.0f, 0)));
        Meshes::append(*island, *Meshes::cone(3.0f, 2.0f, 6, {0.22f, 0.55f, 0.28f, 1.0f}),
                       glm::translate(kIdentity, at + glm::vec3(0, 6.4f, 0)));
    }
    Solid(engine, "Island", island);

    SceneObject& cut = engine.createObject("Cut");
    // No transform is set here; the clip's first keys put the plane on the runway.
    SceneObject& plane = Solid(
        cut, "Plane",
        SmallPlane({0.92f, 0.36f, 0.22f, 1.0f}, {0.97f, 0.94f, 0.86f, 1.0f}, {0.20f, 0.32f, 0.62f, 1.0f}),
        false);
    (void)plane;
    SceneObject& cameraObject = Child(cut, "Camera");
    MainCamera(cameraObject, sky, 0.8f);
    // Plane and camera keys are timed against each other. The camera's yaw keys crowd together
    // where the plane goes by: from -138 degrees at 2.6 seconds to -52 at 3.6, 86 degrees in one
    // second. If the plane's speed or path changes, these have to be retimed or it leaves the
    // picture. A negative pitch lifts the nose, and a negative roll accompanies the turn.
    auto clip = AnimationClip::create("takeoff");
    clip->setWrapMode(WrapMode::Once);
    // Down the runway, off the ground, out over the water in a climbing turn.
    clip->track("Plane")
        .interpolation(PositionInterpolation::CatmullRom)
        .position(0.0f, {0.0f, 4.3f, -130.0f})
        .position(2.0f, {0.0f, 4.3f, -90.0f})
        .position(3.5f, {0.0f, 7.0f, -20.0f})
        .position(5.0f, {4.0f, 20.0f, 70.0f})
        .position(8.0f, {40.0f, 55.0f, 240.0f})
        .euler(0.0f, {0.0f, 0.0f, 0.0f})
        .euler(2.5f, {0.0f, 0.0f, 0.0f})
        .euler(3.5f, {-10.0f, 0.0f, 0.0f})
        .euler(5.5f, {-12.0f, 6.0f, -14.0f})
        .euler(8.0f, {-8.0f, 14.0f, -18.0f});
    // Beside the runway, the camera turns with the plane as it passes and climbs away.
    clip->track("Camera")
        .interpolation(PositionInterpolation::CatmullRom)
        .position(0.0f, {24.0f, 6.0f, -40.0f})
        .position(3.5f, {24.0f, 6.5f, -36.0f})
        .position(8.0f, {30.0f, 18.0f, 30.0f})
        .euler(0.0f, {2.0f, -165.0f, 0.0f})
        .euler(1.0f, {2.0f, -162.0f, 0.0f})
        .euler(2.0f, {2.0f, -152.0f, 0.0f})
        .euler(2.6f, {1.0f, -138.0f, 0.0f})
        .euler(3.1f, {0.0f, -100.0f, 0.0f})
        .euler(3.6f, {-2.0f, -52.0f, 0.0f})
        .euler(4.2f, {-5.0f, -25.0f, 0.0f})
        .euler(5.0f, {-7.0f, -11.0f, 0.0f})
        .euler(8.0f, {-9.0f, 2.0f, 0.0f});
    Director(cut, clip);

    SceneObject& canvas = OverlayCanvas(engine, "Captions", 0);
    Letterbox(canvas);
    Text& caption = Label(canvas, "Caption", Localization::translate("introTakeOff"), 30, kCream,
                          {0.5f, 0.0f}, {0.0f, kCaptionY}, {900.0f, kCaptionHeight});
    FadeInText(engine, caption, 1.0f, 1.5f);
    SkipButton(canvas);
}

// ---- piantou_wenzi: the story in a few lines

void BuildCaptions(Engine& engine) {
    Sky sky{{0.04f, 0.05f, 0.14f, 1.0f}, {0.18f, 0.20f, 0.38f, 1.0f}, {0.04f, 0.05f, 0.12f, 1.0f}};
    Air(engine, {30.0f, 0.0f, 0.0f}, {0.8f, 0.85f, 1.0f, 1.0f}, 0.6f, {0.25f, 0.26f, 0.35f, 1.0f}, sky,
        400.0f, 3000.0f);
    SceneObject& cut = engine.createObject("Cut");
    SceneObject& cameraObject = Child(cut, "Camera");
    MainCamera(cameraObject, sky, 0.8f);
    // Far rings drift across the night like slow stars.
    auto clip = AnimationClip::create("captions");
    clip->setWrapMode(WrapMode::Once);
    clip->track("Camera").euler(0.0f, {-6.0f, -4.0f, 0.0f}).euler(10.0f, {-8.0f, 4.0f, 0.0f});
    // One seeded generator feeds size, position, drift and angle in turn, so an extra draw in the
    // loop would change all the values after it.
    Random random(5);
    for (int i = 0; i < 14; ++i) {
        std::string name = "Ring" + std::to_string(i);
        SceneObject& ring = GlowRing(cut, "Ring", {0.34f, 0.46f, 0.70f, 1.0f}, random.range(3.0f, 6.0f));
        ring.setName(name);
        glm::vec3 at{random.range(-160.0f, 160.0f), random.range(30.0f, 110.0f),
                     random.range(180.0f, 320.0f)};
        // The end key is the start plus at most 8 units sideways and 4 up over 10 seconds, slow
        // enough to read as drifting.
        clip->track(name).position(0.0f, at).position(10.0f,
                                                      at + glm::vec3(random.range(-8.0f, 8.0f), 4.0f, 0.0f));
        clip->track(name)
            .euler(0.0f, {0.0f, random.range(-40.0f, 40.0f), 0.0f})
            .euler(10.0f, {0.0f, 30.0f, 60.0f});
    }
    Director(cut, clip);

    SceneObject& canvas = OverlayCanvas(engine, "Story", 0);
    Letterbox(canvas);
    const char* lines[] = {"introLine1", "introLine2", "introLine3", "introLine4"};
    // The lines stand 90 apart, at 150, 60, -30 and -120, which leaves 10 between boxes 80 high.
    // They begin to appear at 0.5, 2.5, 4.5 and 6.5 seconds; the last, in gold, is full at 7.9,
    // about 2 seconds before the clip ends.
    for (int i = 0; i < 4; ++i) {
        std::string name = "Line" + std::to_string(i + 1);
        Text& line = Label(canvas, name.c_str(), Localization::translate(lines[i]), 34,
                           i == 3 ? glm::vec4(1.0f, 0.84f, 0.45f, 1.0f) : kCream, {0.5f, 0.5f},
                           {0.0f, 150.0f - 90.0f * static_cast<float>(i)}, {1150.0f, 80.0f});
        FadeInText(engine, line, 0.5f + 2.0f * static_cast<float>(i), 1.4f);
    }
    SkipButton(canvas);
}

// ---- piantou3: the first flight over the hills

void BuildFirstFlight(Engine& engine) {
    Sky sky{{0.22f, 0.45f, 0.85f, 1.0f}, {0.80f, 0.88f, 0.94f, 1.0f}, {0.60f, 0.70f, 0.62f, 1.0f}};
    Air(engine, {50.0f, -35.0f, 0.0f}, {1.0f, 0.95f, 0.84f, 1.0f}, 1.1f, {0.46f, 0.50f, 0.56f, 1.0f}, sky,
        500.0f, 2600.0f);
    // The meadow is only looked at: a run that draws nothing goes without it.
    if (engine.subsystem<RenderSystem>()) {
        // The same seed is used again for the flight path below, so the hills that are drawn and
        // the heights the plane is measured from agree. Change both together.
        TerrainShape ground = MeadowHills(404u);
        auto height = ground.height;
        float water = ground.waterLevel;
        auto color = [water](const glm::vec3& p, const glm::vec3& n) {
            glm::vec4 low{0.36f, 0.62f, 0.24f, 1.0f}, high{0.60f, 0.74f, 0.32f, 1.0f},
                rock{0.55f, 0.52f, 0.46f, 1.0f};
            // Ground up to 1.5 above the water, and all ground below it, takes one bank colour and
            // skips the blending by height and slope.
            if (p.y < water + 1.5f)
                return glm::vec4(0.45f, 0.55f, 0.40f, 1.0f);
            // The grass lightens with height: 0 at y = -20, one half at 25 and 1 from 70 upwards.
            float t = std::clamp((p.y + 20.0f) / 90.0f, 0.0f, 1.0f);
            glm::vec4 grass = low + (high - low) * t;
            // The upward part of the normal tells how steep the ground is: up to 0.72, about 44
            // degrees or steeper, it is bare rock, and from about 0.89 it is all grass. At 0.8 the
            // mix is 0.48.
            float s = std::clamp((n.y - 0.72f) * 6.0f, 0.0f, 1.0f);
            return rock + (grass - rock) * s;
        };
        Solid(engine, "Hills", Meshes::terrain(3200.0f, 3200.0f, 72, 72, height, color));
        SceneObject& river =
            Solid(engine, "River", Meshes::plane(3200.0f, 3200.0f, 1, 1, {0.22f, 0.48f, 0.72f, 1.0f}), false);
        // The water is one flat sheet as large as the terrain; it shows as a river only where the
        // ground dips below this level.
        river.transform().setLocalPosition({0.0f, water, 0.0f});
        auto trees = std::make_shared<Mesh>();
        Random random(404);
        for (int i = 0; i < 500; ++i) {
            float x = random.range(-1400.0f, 1400.0f), z = random.range(-1400.0f, 1400.0f);
            float y = height(x, z);
            // Places under water or on the bank are dropped and not drawn again, so 500 is an
            // upper limit. Both coordinates are drawn before this test, so a dropped tree does not
            // shift the later ones.
            if (y < water + 3.0f)
                continue;
            // The tree's foot on the ground; trunk and crown are offset from it. The trunk fills 0
            // to 6 and the crown 3 to 21, so they overlap without a gap.
            glm::mat4 at = glm::translate(kIdentity, {x, y, z});
            Meshes::append(*trees, *Meshes::cylinder(1.2f, 6.0f, 5, {0.42f, 0.28f, 0.16f, 1.0f}),
                           glm::translate(at, {0, 3.0f, 0}));
            Meshes::append(*trees, *Meshes::cone(7.0f, 18.0f, 7, {0.16f, 0.42f, 0.18f, 1.0f}),
                           glm::translate(at, {0, 12.0f, 0}));
        }
        Solid(engine, "Trees", trees);
    }
    // Built outside the branch above because the path needs heights even in a run that draws
    // nothing.
    TerrainShape ground = MeadowHills(404u);
    auto above = [&ground](float x, float z, float clearance) {
        return glm::vec3(x, ground.height(x, z) + clearance, z);
    };

    SceneObject& cut = engine.createObject("Cut");
    Solid(cut, "Plane",
          SmallPlane({0.92f, 0.36f, 0.22f, 1.0f}, {0.97f, 0.94f, 0.86f, 1.0f}, {0.20f, 0.32f, 0.62f, 1.0f}),
          false);
    SceneObject& cameraObject = Child(cut, "Camera");
    MainCamera(cameraObject, sky, 0.8f);
    auto clip = AnimationClip::create("firstflight");
    clip->setWrapMode(WrapMode::Once);
    // Only these four points are measured from the ground; between them the curve knows nothing of
    // the hills, so a new seed or shape calls for a look at the whole path. The steps of 300, 280
    // and 280 in z over 2.7, 2.7 and 2.6 seconds keep the pace nearly even.
    glm::vec3 p0 = above(-60.0f, -700.0f, 90.0f), p1 = above(-20.0f, -400.0f, 80.0f),
              p2 = above(40.0f, -120.0f, 75.0f), p3 = above(80.0f, 160.0f, 85.0f);
    clip->track("Plane")
        .interpolation(PositionInterpolation::CatmullRom)
        .position(0.0f, p0)
        .position(2.7f, p1)
        .position(5.4f, p2)
        .position(8.0f, p3)
        .euler(0.0f, {0.0f, 8.0f, -10.0f})
        .euler(2.7f, {-2.0f, 12.0f, -16.0f})
        .euler(5.4f, {2.0f, 8.0f, 8.0f})
        .euler(8.0f, {-4.0f, 10.0f, -6.0f});
    // The camera has the plane's key times and the same interpolation, with offsets of 38 to 42
    // behind and 10 to 14 above. That keeps it trailing at a steady distance between the keys too;
    // shifting a time in one track alone would let the plane run away or fall back.
    clip->track("Camera")
        .interpolation(PositionInterpolation::CatmullRom)
        .position(0.0f, p0 + glm::vec3(-10.0f, 10.0f, -40.0f))
        .position(2.7f, p1 + glm::vec3(-14.0f, 10.0f, -38.0f))
        .position(5.4f, p2 + glm::vec3(-4.0f, 12.0f, -40.0f))
        .position(8.0f, p3 + glm::vec3(6.0f, 14.0f, -42.0f))
        .euler(0.0f, {10.0f, 10.0f, 0.0f})
        .euler(8.0f, {12.0f, 8.0f, 0.0f});
    Director(cut, clip);

    SceneObject& canvas = OverlayCanvas(engine, "Captions", 0);
    Letterbox(canvas);
    Text& caption = Label(canvas, "Caption", Localization::translate("introFirstFlight"), 30, kCream,
                          {0.5f, 0.0f}, {0.0f, kCaptionY}, {900.0f, kCaptionHeight});
    FadeInText(engine, caption, 1.0f, 1.5f);
    SkipButton(canvas);
}

} // namespace

void SetStartOptions(const StartOptions& options) {
    g_startOptions = options;
}

void BuildStartUpParts(SceneObject& root) {
    IntroManager& intro = root.addComponent<IntroManager>();
    intro.forceIntroOn = g_startOptions.forceIntro;
    // The live sequence: title card, hangar, take-off, story, first flight.
    intro.animationOneDuration = 5;
    intro.animationTwoDuration = 7;
    intro.animationThreeDuration = 7;
    intro.captionOneDuration = 10;
    intro.animationFourDuration = 7;

    // The loading indicator: a dark screen with a quiet caption, over everything but the prompt.
    SceneObject& loading = root.engine().createObject("SimpleLoading", &root.transform());
    Place(loading, {0.5f, 0.5f}, {0.0f, 0.0f}, {1280.0f, 720.0f});
    Canvas& canvas = loading.addComponent<Canvas>();
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1280.0f, 720.0f};
    // Above the start screens' canvases, which use 0.
    canvas.sortingOrder = 15;
    SceneObject& shade = Child(loading, "Shade");
    shade.addComponent<RectTransform>().stretch();
    Image& back = shade.addComponent<Image>();
    back.setColor({0.03f, 0.04f, 0.07f, 1.0f});
    // It lives as long as the game: it follows every change of language.
    LocalizedText::attach(Label(loading, "Caption", Localization::translate("loading"), 28,
                                {0.85f, 0.87f, 0.92f, 1.0f}, {1.0f, 0.0f}, {-170.0f, 50.0f}, {300.0f, 44.0f}),
                          "loading");
    // Hidden from the start, after its parts have been built.
    loading.setActive(false);
    // The controller must already be on the root when this runs. If it is not, the step is skipped
    // without a message and the indicator stays hidden as far as this code goes. The pointer does
    // not own the object.
    if (auto* loader = root.getComponent<LoadingController>())
        loader->simpleLoadingObject = &loading;
}

void RegisterStartScreens(Engine& engine) {
    // Scenes are known by these strings, so a renamed one must be renamed wherever it is asked
    // for. The story scene belongs between "piantou2" and "piantou3", which its name does not
    // show.
    engine.registerScene(kBootScene, BuildBoot);
    engine.registerScene("piantou0", BuildTitleCard);
    engine.registerScene("piantou1", BuildHangar);
    engine.registerScene("piantou2", BuildTakeOff);
    engine.registerScene("piantou_wenzi", BuildCaptions);
    engine.registerScene("piantou3", BuildFirstFlight);
    engine.registerScene("Home", BuildHome);
}

} // namespace Corvane::Velomir::Content
