#include "content/GuideContent.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "content/NoteTemplates.h"
#include "content/ScreenKit.h"
#include "guide/Guide.h"
#include "guide/GuideLongNode.h"
#include "guide/GuideSingleNode.h"
#include "guide/Gyro.h"
#include "guide/Rule.h"
#include "platform/core/Engine.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir::Content {

using namespace Platform;
using namespace Screens;
using NoviceGuide::GuideLongNode;
using NoviceGuide::GuideSingleNode;

namespace {

const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kGold{1.0f, 0.85f, 0.35f, 1.0f};
// Partly transparent, so the flight stays visible behind a caption.
const glm::vec4 kPanel{0.06f, 0.09f, 0.18f, 0.78f};

// Where the lessons are held over their scene's beach, the lake ahead. Off x = 0, where the
// ground's valley floor runs dead straight along the view and would fold the sand in two down the
// middle of the screen; high enough that the lowest practice ring (40 m under the aeroplane) clears
// the sand, and far enough back that the rings stand before the water's near edge, not in it.
const glm::vec3 kStage{20.0f, 20.0f, -30.0f};

// A localised caption on a rounded panel.
SceneObject& Panel(SceneObject& parent, const char* name, const char* term, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, int fontSize) {
    SceneObject& panel = Child(parent, name);
    panel.addComponent<RectTransform>().place(anchor, position, size);
    Image& back = panel.addComponent<Image>();
    MakeRounded(back, kPanel);
    // The panel is only for reading, so it must not catch taps meant for something behind it.
    back.raycastTarget = false;
    // The label starts empty because LocalizedText supplies the words from the term. It is centred
    // and 32 by 16 smaller than the panel: a 640 by 90 panel leaves 608 by 74 for text, a margin
    // of 16 at the sides and 8 above and below.
    Text& text = Label(panel, "Text", "", fontSize, kWhite, {0.5f, 0.5f}, {0.0f, 0.0f},
                       size - glm::vec2(32.0f, 16.0f));
    LocalizedText::attach(text, term);
    return panel;
}

Button& GuideButton(SceneObject& parent, const char* name, const char* term, glm::vec2 anchor,
                    glm::vec2 position, const glm::vec4& color) {
    Button& button = LabelledButton(parent, name, "", anchor, position, {190.0f, 64.0f}, color, 28);
    // The button is made with an empty caption, which is then bound to the term. If no Text is
    // found below the button, it simply stays without words.
    if (Text* caption = button.object().getComponentInChildren<Text>())
        LocalizedText::attach(*caption, term);
    return button;
}

ParticleSystem& Burst(SceneObject& parent, const glm::vec4& color) {
    SceneObject& o = Child(parent, "Boom");
    auto& p = o.addComponent<ParticleSystem>();
    // The effect waits to be played by a practice, runs once and, with a rate of zero, emits only
    // from its burst entry.
    p.playOnAwake = false;
    p.looping = false;
    p.duration = 1.0f;
    p.rateOverTime = 0.0f;
    // Particles stay where they were released in the world, instead of being dragged along by the
    // moving vehicles the practice hangs from.
    p.simulationSpace = ParticleSpace::World;
    p.shape = ParticleShape::Sphere;
    p.shapeRadius = 3.0f;
    p.startSpeed = FloatRange(12.0f, 22.0f);
    p.startLifetime = FloatRange(0.35f, 0.7f);
    p.startSize = FloatRange(0.6f, 1.2f);
    p.startColor = color;
    p.startColorAlt = kWhite;
    p.drag = 2.5f;
    p.maxParticles = 64;
    // Fades to fully transparent white, so particles do not vanish abruptly at the end of their
    // life.
    p.colorOverLifetimeEnd = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    p.bursts = {ParticleBurst{0.0f, 36, 48, 1, 0.01f}};
    p.setMaterial(Material::create("Velomir/Additive"));
    return p;
}

// The single practice's four notes, laid out by the practice itself.
GuideSingleNode& BuildSinglePractice(SceneObject& vehicles, SceneObject& player) {
    SceneObject& practice = Child(vehicles, "GuideSingleNode");
    practice.transform().setLocalPosition({0.0f, 0.0f, 70.0f});
    auto& single = practice.addComponent<GuideSingleNode>();
    const glm::vec4 colors[] = {{0.45f, 0.9f, 1.0f, 1.0f},
                                {1.0f, 0.75f, 0.3f, 1.0f},
                                {0.6f, 1.0f, 0.55f, 1.0f},
                                {1.0f, 0.5f, 0.8f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        SceneObject& node = Child(practice, ("Node" + std::to_string(i)).c_str());
        SceneObject& ring = GlowRing(node, "Mesh", colors[i], 7.0f);
        // What the practice's hit test catches, drawn around the ring as the level's rings draw it.
        BuildCatchArea(ring).transform().setLocalScale(glm::vec3(single.m_maxDist));
        single.m_nodes.emplace_back(&node);
        single.m_nodeMeshes.emplace_back(&ring);
        single.m_boomEffects.emplace_back(&Burst(node, colors[i]));
        node.setActive(false);
    }
    single.SetFlyer(&player);
    practice.setActive(false);
    return single;
}

// The long practice: its trail drawn as a line with a marker at its head.
GuideLongNode& BuildLongPractice(SceneObject& vehicles, SceneObject& player) {
    SceneObject& practice = Child(vehicles, "GuideLongNode");
    practice.transform().setLocalPosition({0.0f, 0.0f, 70.0f});
    auto& trail = practice.addComponent<GuideLongNode>();
    // The line, rings and bursts sit on an inner object with its own active state, so the trail
    // can be hidden while the component on the practice object keeps running.
    SceneObject& root = Child(practice, "LongNode");
    auto& line = root.addComponent<LineRenderer>();
    line.startWidth = line.endWidth = 1.2f;
    // The same colour at both ends, but opacity falls from 0.9 to 0.3, so the trail fades along
    // its length.
    line.setColors({0.4f, 1.0f, 1.0f, 0.9f}, {0.4f, 1.0f, 1.0f, 0.3f});
    line.setMaterial(Material::create("Velomir/Additive"));
    trail.m_renderer = &line;
    trail.m_longNode = &root;
    trail.m_firstNode = &GlowRing(root, "FirstNode", {0.4f, 1.0f, 1.0f, 1.0f}, 5.0f);
    trail.m_keepPartical0 = &GlowRing(root, "Keep0", {1.0f, 1.0f, 1.0f, 1.0f}, 6.5f);
    trail.m_keepPartical1 = &GlowRing(root, "Keep1", {0.4f, 1.0f, 1.0f, 1.0f}, 8.0f);
    // The two rings are created below the trail object and then moved under the first node, so
    // they follow the marker without being moved themselves. With sizes 5, 6.5 and 8 the three
    // appear as rings around one another.
    trail.m_keepPartical0->transform().setParent(&trail.m_firstNode->transform(), false);
    trail.m_keepPartical1->transform().setParent(&trail.m_firstNode->transform(), false);
    trail.m_tailPartical = &GlowRing(root, "Tail", kGold, 3.0f);
    trail.m_tailPartical->setActive(false);
    trail.m_nodeParticle1 = &Burst(root, {0.4f, 1.0f, 1.0f, 1.0f});
    trail.m_nodeParticle2 = &Burst(root, kGold);
    trail.SetFlyer(&player);
    root.setActive(false);
    practice.setActive(false);
    return trail;
}

// One picture per device the player may steer with, children of the lesson's illustration named
// as the lesson looks them up. The illustration lies turned a quarter; all but the phone are
// turned back upright inside it.
void BuildDevicePictures(SceneObject& holder) {
    const glm::vec4 body{0.10f, 0.11f, 0.14f, 1.0f}, lit{0.35f, 0.65f, 0.95f, 1.0f},
        light{0.82f, 0.85f, 0.90f, 1.0f};
    auto material = Material::create("Velomir/Unlit");
    auto picture = [&](const char* name, const std::shared_ptr<Mesh>& mesh, bool upright) {
        SceneObject& o = Child(holder, name);
        if (upright)
            o.transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(0.0f, 0.0f, -90.0f))));
        o.addComponent<MeshRenderer>(mesh, material);
        o.setActive(false);
    };
    auto at = [](float x, float y, float z) { return glm::translate(glm::mat4(1.0f), {x, y, z}); };
    // Faces toward the camera are at -z.
    auto phone = std::make_shared<Mesh>();
    Meshes::append(*phone, *Meshes::box({2.2f, 4.2f, 0.3f}, body));
    Meshes::append(*phone, *Meshes::box({1.9f, 3.7f, 0.05f}, lit), at(0.0f, 0.0f, -0.16f));
    picture("Phone", phone, false);

    // The arrow keys, the ones that steer lit.
    auto keys = std::make_shared<Mesh>();
    for (glm::vec2 key : {glm::vec2(-1.15f, -0.6f), glm::vec2(0.0f, -0.6f), glm::vec2(1.15f, -0.6f),
                          glm::vec2(0.0f, 0.55f)}) {
        Meshes::append(*keys, *Meshes::box({1.05f, 1.0f, 0.4f}, body), at(key.x, key.y, 0.0f));
        Meshes::append(*keys, *Meshes::box({0.8f, 0.75f, 0.05f}, lit), at(key.x, key.y, -0.22f));
    }
    picture("Keys", keys, true);

    // A mouse with its right button lit: held while the mouse moves.
    auto mouse = std::make_shared<Mesh>();
    Meshes::append(*mouse, *Meshes::box({1.7f, 2.8f, 0.7f}, light));
    Meshes::append(*mouse, *Meshes::box({0.06f, 1.1f, 0.05f}, body), at(0.0f, 0.8f, -0.37f));
    Meshes::append(*mouse, *Meshes::box({0.75f, 1.05f, 0.05f}, lit), at(0.42f, 0.8f, -0.37f));
    picture("Mouse", mouse, true);

    // A controller with its left stick lit.
    auto pad = std::make_shared<Mesh>();
    Meshes::append(*pad, *Meshes::box({4.2f, 1.8f, 0.6f}, body));
    Meshes::append(*pad, *Meshes::box({1.1f, 1.4f, 0.6f}, body), at(-1.7f, -0.9f, 0.0f));
    Meshes::append(*pad, *Meshes::box({1.1f, 1.4f, 0.6f}, body), at(1.7f, -0.9f, 0.0f));
    glm::mat4 facing = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), {1.0f, 0.0f, 0.0f});
    Meshes::append(*pad, *Meshes::cylinder(0.42f, 0.3f, 20, lit), at(-1.1f, 0.1f, -0.4f) * facing);
    Meshes::append(*pad, *Meshes::cylinder(0.32f, 0.3f, 20, light), at(0.7f, -0.35f, -0.4f) * facing);
    for (glm::vec2 button :
         {glm::vec2(1.5f, 0.55f), glm::vec2(1.85f, 0.2f), glm::vec2(1.15f, 0.2f), glm::vec2(1.5f, -0.15f)})
        Meshes::append(*pad, *Meshes::box({0.22f, 0.22f, 0.05f}, light), at(button.x, button.y, -0.32f));
    picture("Pad", pad, true);

    // The on-screen stick: its ring and knob.
    auto stick = std::make_shared<Mesh>();
    Meshes::append(*stick, *Meshes::torus(1.6f, 0.14f, 40, 8, light));
    Meshes::append(*stick, *Meshes::sphere(0.7f, 20, 12, lit), at(0.0f, 0.0f, -0.2f));
    picture("Stick", stick, true);
}

} // namespace

void BuildGuide(SceneObject& guideObject, SceneObject& vehicles, SceneObject& player) {
    guideObject.addComponent<RectTransform>().stretch();
    auto& guide = guideObject.addComponent<NoviceGuide::Guide>();
    guide.m_flyer = &player;
    guide.m_stage = vehicles.parent();
    guide.m_stagePosition = kStage;
    guide.m_nextBtn = &GuideButton(guideObject, "Next", "guideNext", {1.0f, 0.0f}, {-130.0f, 70.0f},
                                   {0.20f, 0.56f, 0.30f, 1.0f});
    guide.m_exitBtn = &GuideButton(guideObject, "Exit", "guideExit", {0.0f, 1.0f}, {130.0f, -60.0f},
                                   {0.40f, 0.40f, 0.48f, 1.0f});

    // The gyro lesson. Its texts stand in a narrow column at the left, clear of every practice note
    // (they reach 40 units out from the route, most of the view's height) and of the aeroplane
    // flying to them, which shows wider than the rings, being nearer; the rules lesson takes the
    // middle once they are gone.
    SceneObject& gyroObject = Child(guideObject, "Gyro");
    gyroObject.addComponent<RectTransform>().stretch();
    auto& gyro = gyroObject.addComponent<NoviceGuide::Gyro>();
    auto instruction = [&](const char* name, const char* term) {
        return &Panel(gyroObject, name, term, {0.0f, 0.5f}, {20.0f, 70.0f}, {300.0f, 230.0f}, 24);
    };
    gyro.m_promptX = instruction("PromptX", "guideTiltX");
    gyro.m_promptY = instruction("PromptY", "guideTiltY");
    gyro.m_promptXY = instruction("PromptXY", "guideFourWays");
    gyro.m_promptDiagonal = instruction("PromptDiagonal", "guideDiagonals");
    gyro.m_promptLong = instruction("PromptLong", "guideTrail");
    gyro.m_promptSetting = &Panel(gyroObject, "PromptSetting", "guideSettingHint", {0.0f, 0.5f},
                                  {20.0f, -110.0f}, {300.0f, 96.0f}, 20);
    // The illustration: the device the player steers with, in the view just below the middle,
    // rocked by the lesson's tweens (3D models, so the tilt reads as one). It lies turned a quarter
    // about the view's axis, a phone held sideways; the tweens rock it from there.
    SceneObject* cameraObject = guideObject.parent() ? guideObject.parent()->parent() : nullptr;
    SceneObject& holder = Child(cameraObject ? *cameraObject : guideObject, "GuideMobile");
    holder.transform().setLocalPosition({0.0f, -1.0f, 14.0f});
    holder.transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(0.0f, 0.0f, 90.0f))));
    BuildDevicePictures(holder);
    holder.setActive(false);
    gyro.m_mobile = &holder;
    gyro.m_arrowX =
        &Label(gyroObject, "ArrowX", "◀        ▶", 64, kGold, {0.5f, 0.5f}, {0.0f, 20.0f}, {420.0f, 90.0f})
             .object();
    gyro.m_arrowY =
        &Label(gyroObject, "ArrowY", "▲\n\n\n\n▼", 52, kGold, {0.5f, 0.5f}, {0.0f, 20.0f}, {90.0f, 360.0f})
             .object();
    Button& retry = GuideButton(gyroObject, "Retry", "guideRetry", {1.0f, 0.0f}, {-340.0f, 70.0f},
                                {0.22f, 0.40f, 0.66f, 1.0f});
    gyro.m_retryBtn = &retry.object();
    gyro.m_singleNode = &BuildSinglePractice(vehicles, player);
    gyro.m_longNode = &BuildLongPractice(vehicles, player);
    Ref<NoviceGuide::Gyro> gyroRef = &gyro;
    retry.onClick.addListener([gyroRef] {
        if (gyroRef)
            gyroRef->Retry();
    });

    // The rules lesson: an arrow at the health display and four panels.
    SceneObject& ruleObject = Child(guideObject, "Rule");
    ruleObject.addComponent<RectTransform>().stretch();
    auto& rule = ruleObject.addComponent<NoviceGuide::Rule>();
    rule.m_arrow =
        &Label(ruleObject, "Arrow", "◀", 56, kGold, {0.5f, 0.0f}, {300.0f, 46.0f}, {80.0f, 80.0f}).object();
    // The panels stand left of the middle, clear of the combo counter at the right (the lesson
    // speaks of health and notes, not of the combo), the illustrations under them.
    const glm::vec2 at{-110.0f, 40.0f}, size{680.0f, 130.0f};
    rule.m_promptInvincible = &Panel(ruleObject, "Invincible", "guideInvincible", {0.5f, 0.5f}, at, size, 26);
    rule.m_promptNodeKind = &Panel(ruleObject, "NodeKind", "guideNoteKind", {0.5f, 0.5f}, at, size, 26);
    rule.m_promptNodeSingle = &Panel(ruleObject, "NodeSingle", "guideNoteSingle", {0.5f, 0.5f}, at, size, 26);
    rule.m_promptNodeLong = &Panel(ruleObject, "NodeLong", "guideNoteLong", {0.5f, 0.5f}, at, size, 26);
    // Hit and miss side by side: the plane's dot inside the ring, and beside it.
    auto illustration = [&](const char* name, const char* hit, const char* miss) {
        SceneObject& panel = Child(ruleObject, name);
        panel.addComponent<RectTransform>().place({0.5f, 0.5f}, {at.x, -120.0f}, {520.0f, 150.0f});
        MakeRounded(panel.addComponent<Image>(), kPanel);
        Label(panel, "HitRing", hit, 60, {0.5f, 1.0f, 0.6f, 1.0f}, {0.5f, 0.5f}, {-130.0f, 14.0f},
              {200.0f, 90.0f});
        Label(panel, "MissRing", miss, 60, {1.0f, 0.5f, 0.45f, 1.0f}, {0.5f, 0.5f}, {130.0f, 14.0f},
              {200.0f, 90.0f});
        LocalizedText::attach(
            Label(panel, "Hit", "", 22, kWhite, {0.5f, 0.5f}, {-130.0f, -50.0f}, {200.0f, 36.0f}), "ruleHit");
        LocalizedText::attach(
            Label(panel, "Miss", "", 22, kWhite, {0.5f, 0.5f}, {130.0f, -50.0f}, {200.0f, 36.0f}),
            "ruleMiss");
        return &panel;
    };
    rule.m_hitMissSingle = illustration("HitMissSingle", "◎", "○ •");
    rule.m_hitMissLong = illustration("HitMissLong", "◎━━", "○━ •");
    ruleObject.setActive(false);
    gyroObject.setActive(false);
    guide.m_gyroGuide = &gyro;
    guide.m_ruleGuide = &rule;
}

} // namespace Corvane::Velomir::Content
