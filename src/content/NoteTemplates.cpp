#include "content/NoteTemplates.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>

#include "notes/Focus.h"
#include "notes/H_LongNote.h"
#include "notes/H_Note.h"
#include "notes/H_NotePool.h"
#include "notes/NodeRing.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Texture.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {

constexpr float k_pi = 3.14159265f;

// The ring: radius 6 at scale 1 (the hit distance assumes it), a thick tube so it reads at speed.
// The distance judged is wider than the ring (the aeroplane's radius is added); the catch area
// drawn around every ring shows it.
constexpr float k_ringRadius = 6.0f;
// With the ring radius this puts the edge of the hole at 6 - 1.05 = 4.95 and the outer edge at
// 7.05; MakeLook sizes the inner glow and the halo from both.
constexpr float k_tubeRadius = 1.05f;

SceneObject& child(SceneObject& parent, const char* name) {
    return parent.engine().createObject(name, &parent.transform());
}

// Eases from 0 at e0 to 1 at e1. With e0 above e1 it falls instead: smooth(1.0, 0.94, v) gives 1
// up to v = 0.94, 0.5 at 0.97 and 0 at 1. The edges must differ, since their difference is the
// divisor.
float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A texture from a function of (u, v) in 0..1, rows bottom first.
std::shared_ptr<Texture> Paint(int width, int height, const char* name,
                               const std::function<glm::vec4(float u, float v)>& f) {
    auto t = std::make_shared<Texture>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            t->setPixel(x, y, glm::clamp(f(u, v), glm::vec4(0.0f), glm::vec4(1.0f)));
        }
    t->name = name;
    t->filter = TextureFilter::Linear;
    return t;
}

// Around the tube v runs from the outer equator (0) over the far side to the inner equator (0.5)
// and back over the near side. A hot band on the outer rim, a softer glow on the inner edge, and
// faint segments around the ring so that its turning and its distance read.
std::shared_ptr<Texture> RingTexture(const char* name, const glm::vec3& body, const glm::vec3& rim,
                                     const glm::vec3& inner) {
    return Paint(128, 32, name, [=](float u, float v) {
        // The outer equator is both v = 0 and v = 1, so the distance is taken to the nearer one:
        // 0.1 and 0.9 both give 0.1, and the rim band has no seam where the texture wraps.
        float fromOuter = std::min(v, 1.0f - v);
        float fromInner = std::fabs(v - 0.5f);
        // Both bands are bell curves: this one drops to about 0.61 at 0.055 from the outer
        // equator, the wider inner one at 0.12 from the inner equator.
        float rimBand = std::exp(-(fromOuter * fromOuter) / (2.0f * 0.055f * 0.055f));
        float innerBand = std::exp(-(fromInner * fromInner) / (2.0f * 0.12f * 0.12f));
        // Twelve whole waves around the ring, so the brightness, between 0.84 and 1, meets itself
        // at u = 0 and u = 1.
        float segments = 0.92f + 0.08f * std::cos(u * 2.0f * k_pi * 12.0f);
        glm::vec3 c = body * segments;
        c = glm::mix(c, inner, innerBand * 0.75f);
        c = glm::mix(c, rim, rimBand);
        return glm::vec4(c, 0.9f + 0.1f * rimBand);
    });
}

// Alpha rising towards the ring: the soft glow that fills the inside of a note.
std::shared_ptr<Texture> InnerGlowTexture() {
    return Paint(4, 64, "NoteInnerGlow", [](float, float v) {
        // The cube keeps the middle of the note nearly clear, 0.125 at v = 0.5, and the second
        // factor fades the last 6 percent so that the glow has no hard edge.
        float a = std::pow(v, 3.0f) * smooth(1.0f, 0.94f, v);
        return glm::vec4(1.0f, 1.0f, 1.0f, a);
    });
}

// A halo just outside a ring: strong at its inner edge, fading outwards.
std::shared_ptr<Texture> HaloTexture() {
    return Paint(4, 64, "NoteHalo", [](float, float v) {
        // The short rise over the first 0.12 softens the inner edge; after it the squared fall
        // leaves a quarter at v = 0.5 and nothing at v = 1.
        float a = smooth(0.0f, 0.12f, v) * (1.0f - v) * (1.0f - v);
        return glm::vec4(1.0f, 1.0f, 1.0f, a);
    });
}

// Where the catch area's fill starts, as a share of its radius: inside the tube at every note
// scale, so that no gap shows between the ring and its catch area.
constexpr float k_catchInner = 0.3f;

// Across the catch area, inner edge (0) to the judged distance (1): clear round the ring (trails and
// scenery seen through it keep their contrast), a faint veil in its outer part, then a crisp light
// rim with a dark line inside it, so the edge reads over a bright sky, snow and sand as well as over
// a night sky.
std::shared_ptr<Texture> CatchAreaTexture() {
    return Paint(4, 128, "NoteCatchArea", [](float, float v) {
        const glm::vec3 veil{0.6f, 0.92f, 1.0f};
        const glm::vec3 dark{0.03f, 0.07f, 0.16f};
        const glm::vec3 rim{0.92f, 1.0f, 1.0f};
        float veilAlpha = 0.07f * smooth(0.55f, 0.95f, v);
        float darkLine = smooth(0.925f, 0.945f, v) * smooth(0.975f, 0.955f, v);
        float rimLine = smooth(0.955f, 0.97f, v) * smooth(1.0f, 0.99f, v);
        glm::vec3 c = glm::mix(veil, dark, darkLine);
        c = glm::mix(c, rim, rimLine);
        float a = std::max({veilAlpha, 0.55f * darkLine, 0.8f * rimLine});
        return glm::vec4(c, a);
    });
}

std::shared_ptr<Material> CatchAreaMaterial() {
    static const std::shared_ptr<Texture> texture = CatchAreaTexture();
    auto m = Material::create("Velomir/Unlit/Transparent");
    m->setMainTexture(texture);
    m->name = "NoteCatchArea";
    return m;
}

// The share of a trail's width the glow takes; the dark band under it shows beyond.
constexpr float k_trailGlowShare = 0.5f;

// Across a trail: a bright core with soft edges, in the middle of the ribbon.
std::shared_ptr<Texture> RibbonTexture() {
    return Paint(4, 32, "LongNoteRibbon", [](float, float v) {
        float d = std::fabs(2.0f * v - 1.0f) / k_trailGlowShare;
        float a = d < 1.0f ? std::pow(1.0f - d, 1.6f) : 0.0f;
        return glm::vec4(1.0f, 1.0f, 1.0f, a);
    });
}

// Under the glow, across the whole ribbon: a dark band with soft outer edges. Added light alone
// washes out over snow, cloud and sand; with a dark edge on either side the trail reads on any
// ground, and over a night sky the band is lost in the dark while the glow reads as before.
std::shared_ptr<Texture> RibbonEdgeTexture() {
    return Paint(4, 32, "LongNoteRibbonEdge", [](float, float v) {
        float d = std::fabs(2.0f * v - 1.0f);
        return glm::vec4(1.0f, 1.0f, 1.0f, smooth(1.0f, 0.8f, d));
    });
}

// Six dashes around the marker with soft edges, so its spin is seen.
std::shared_ptr<Texture> FocusTexture() {
    return Paint(256, 16, "FocusRing", [](float u, float v) {
        // f runs from 0 to 1 within each sixth of the ring. The dash rises over 0.04 to 0.1 and
        // falls over 0.72 to 0.78, which leaves a gap around every joint, the one at u = 0
        // included.
        float f = std::fmod(u * 6.0f, 1.0f);
        float dash = smooth(0.04f, 0.1f, f) * smooth(0.78f, 0.72f, f);
        float across = std::sin(v * k_pi);
        return glm::vec4(1.0f, 1.0f, 1.0f, dash * across * across);
    });
}

std::shared_ptr<Material> Glow(const std::shared_ptr<Texture>& texture, const glm::vec4& color,
                               const char* name) {
    auto m = Material::create("Velomir/Additive");
    m->setMainTexture(texture);
    m->setColor(color);
    m->name = name;
    return m;
}

// One look shared by every pooled object of an engine: meshes and materials are made once.
struct NoteLook {
    MeshPtr ringMesh;
    std::shared_ptr<Material> ringMaterial;
    std::shared_ptr<Material> innerGlow;
    MeshPtr haloMesh;
    std::shared_ptr<Material> highlight;
    std::shared_ptr<Material> catchArea;
    std::shared_ptr<Material> ribbonEdge;
    std::shared_ptr<Material> ribbon;
    MeshPtr ballMesh;
    std::shared_ptr<Material> ball;
    MeshPtr ballHaloMesh;
    std::shared_ptr<Material> ballHalo;
    MeshPtr trailRingMesh;
    std::shared_ptr<Material> trailRing;
};

std::shared_ptr<const NoteLook> MakeLook() {
    auto look = std::make_shared<NoteLook>();
    // Sub-mesh 0 is the torus (it takes the window materials), sub-mesh 1 the inner glow.
    auto ring = std::make_shared<Mesh>("NoteRing");
    Meshes::append(*ring, *Meshes::torus(k_ringRadius, k_tubeRadius, 48, 16));
    auto torusIndices = static_cast<std::uint32_t>(ring->indices.size());
    Meshes::append(*ring, *Meshes::ring(0.0f, k_ringRadius - k_tubeRadius + 0.05f, 48));
    ring->subMeshes = {{0, torusIndices},
                       {torusIndices, static_cast<std::uint32_t>(ring->indices.size()) - torusIndices}};
    ring->markChanged();
    look->ringMesh = ring;
    look->ringMaterial = NewNoteBaseMaterial();
    look->ringMaterial->setMainTexture(NoteTextureLight());
    look->innerGlow = Glow(InnerGlowTexture(), {0.55f, 0.9f, 1.0f, 0.45f}, "NoteInnerGlow");

    look->haloMesh = Meshes::ring(k_ringRadius + k_tubeRadius * 0.6f, k_ringRadius + 5.0f, 48);
    look->highlight = Glow(HaloTexture(), {1.0f, 0.93f, 0.65f, 0.9f}, "NoteHighlight");
    look->catchArea = CatchAreaMaterial();

    // Blended, not added: it darkens what lies behind. The line's colours tint it as they tint the
    // glow, so it fades towards the trail's end and with a missed trail.
    look->ribbonEdge = Material::create("Velomir/Unlit/Transparent");
    look->ribbonEdge->setMainTexture(RibbonEdgeTexture());
    look->ribbonEdge->setColor({0.02f, 0.05f, 0.12f, 0.85f});
    look->ribbonEdge->name = "LongNoteRibbonEdge";
    look->ribbon = Glow(RibbonTexture(), glm::vec4(1.0f), "LongNoteRibbon");
    look->ballMesh = Meshes::sphere(2.2f, 20, 14);
    look->ball = Material::create("Velomir/Lit");
    look->ball->setColor({0.85f, 1.0f, 1.0f, 1.0f});
    look->ball->setColor("_EmissionColor", {0.25f, 0.8f, 0.95f, 1.0f});
    look->ball->name = "LongNoteBall";
    look->ballHaloMesh = Meshes::ring(2.3f, 6.5f, 32);
    look->ballHalo = Glow(HaloTexture(), {0.4f, 1.0f, 1.0f, 0.8f}, "LongNoteBallHalo");
    look->trailRingMesh = Meshes::torus(3.0f, 0.35f, 32, 8);
    look->trailRing = Glow(Texture::white(), {0.35f, 0.95f, 1.0f, 0.85f}, "LongNoteTrailRing");
    return look;
}

// Base for the effects, silent by itself, since it neither plays on awake nor emits at a rate:
// Sparks and Flash add a burst, Stream a rate. World space leaves the particles where they flew
// when the note moves on, and the end colour fades them out.
ParticleSystem& Particles(SceneObject& object) {
    auto& p = object.addComponent<ParticleSystem>();
    p.playOnAwake = false;
    p.looping = false;
    p.duration = 1.0f;
    p.rateOverTime = 0.0f;
    p.simulationSpace = ParticleSpace::World;
    p.maxParticles = 64;
    p.colorOverLifetimeEnd = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    return p;
}

// Sparks flying out of the ring in its colour.
ParticleSystem& Sparks(SceneObject& object, const glm::vec4& color, float radius, int count) {
    auto& p = Particles(object);
    p.shape = ParticleShape::Sphere;
    p.shapeRadius = radius;
    p.startSpeed = FloatRange(14.0f, 26.0f);
    p.startLifetime = FloatRange(0.35f, 0.7f);
    p.startSize = FloatRange(0.5f, 1.1f);
    p.startColor = color;
    p.startColorAlt = glm::vec4(1.0f);
    p.drag = 2.5f;
    p.sizeOverLifetimeEnd = 0.3f;
    // The upper count is a third higher: 36 gives 36 to 48 and 40 gives 40 to 53, both under the
    // maxParticles of 64.
    p.bursts = {ParticleBurst{0.0f, count, count + count / 3, 1, 0.01f}};
    return p;
}

// A short flash of soft glows spreading outwards from the ring's line. Born on the rim, not over
// the whole disc: the aeroplane is in the middle of the ring at the moment of a hit, and a disc of
// additive glows would white it out.
ParticleSystem& Flash(SceneObject& object, const glm::vec4& color, float radius, int count) {
    auto& p = Particles(object);
    p.shape = ParticleShape::Circle;
    p.shapeRadius = radius;
    p.radiusThickness = 0.2f;
    p.startSpeed = FloatRange(4.0f, 8.0f);
    p.startLifetime = FloatRange(0.3f, 0.45f);
    p.startSize = FloatRange(2.5f, 4.0f);
    p.startColor = color;
    p.startColorAlt = color;
    p.sizeOverLifetimeEnd = 1.6f;
    p.bursts = {ParticleBurst{0.0f, count, count, 1, 0.01f}};
    return p;
}

// Sparks streaming while something is being eaten or waits to be.
ParticleSystem& Stream(SceneObject& object, const glm::vec4& color, float radius, float rate, float speed) {
    auto& p = Particles(object);
    p.looping = true;
    p.playOnAwake = true;
    p.shape = ParticleShape::Sphere;
    p.shapeRadius = radius;
    p.rateOverTime = rate;
    p.startSpeed = FloatRange(speed * 0.5f, speed);
    p.startLifetime = FloatRange(0.25f, 0.6f);
    p.startSize = FloatRange(0.4f, 1.0f);
    p.startColor = color;
    p.startColorAlt = glm::vec4(1.0f);
    p.simulationSpace = ParticleSpace::World;
    return p;
}

const glm::vec4 k_noteSparkColor{0.45f, 0.95f, 1.0f, 1.0f};

void BuildNote(SceneObject& root, const NoteLook& look) {
    SceneObject& node = child(root, "Note");
    auto& note = node.addComponent<Notes::H_Note>();
    note.notePlane = &root;
    auto& mesh = node.addComponent<MeshRenderer>(look.ringMesh, look.ringMaterial);
    mesh.setMaterials({look.ringMaterial, look.innerGlow});
    note.m_mesh = &mesh;
    note.noteAudio = &node.addComponent<AudioSource>();
    note.noteParticle1 = &Sparks(child(node, "HitSparks"), k_noteSparkColor, 4.5f, 36);
    note.noteParticle2 = &Flash(child(node, "HitFlash"), {0.8f, 1.0f, 1.0f, 0.7f}, k_ringRadius, 16);
    SceneObject& highlight = child(node, "HighLight");
    highlight.addComponent<MeshRenderer>(look.haloMesh, look.highlight);
    highlight.setActive(false);
    note.highLightEffect = &highlight;
    // The note manager scales it to the judged distance of its level.
    note.catchArea = &BuildCatchArea(node, look.catchArea);
}

void BuildLongNoteRing(SceneObject& root, const NoteLook& look) {
    root.addComponent<MeshRenderer>(look.trailRingMesh, look.trailRing);
}

void BuildLongNote(SceneObject& root, const NoteLook& look) {
    auto& longNote = root.addComponent<Notes::H_LongNote>();
    auto& line = root.addComponent<LineRenderer>();
    // The glow keeps its former width (3.2 to 1.4) inside the wider dark band.
    line.startWidth = 3.2f / k_trailGlowShare;
    line.endWidth = 1.4f / k_trailGlowShare;
    // Both draw the same ribbon, the band first.
    line.setMaterials({look.ribbonEdge, look.ribbon});
    longNote.m_renderer = &line;
    longNote.noteAudio = &root.addComponent<AudioSource>();

    SceneObject& ballParent = child(root, "BallParent");
    longNote.ballParent = &ballParent;
    SceneObject& ball = child(ballParent, "Ball");
    ball.addComponent<MeshRenderer>(look.ballMesh, look.ball);
    longNote.ball = &ball;
    SceneObject& keep0 = child(ballParent, "Keep0");
    keep0.addComponent<MeshRenderer>(look.ballHaloMesh, look.ballHalo);
    longNote.keepPartical0 = &keep0;
    SceneObject& keep1 = child(ballParent, "Keep1");
    Stream(keep1, k_noteSparkColor, 2.6f, 18.0f, 1.5f);
    longNote.keepPartical1 = &keep1;

    SceneObject& eating = child(root, "Eating");
    Stream(eating, k_noteSparkColor, 1.5f, 70.0f, 12.0f);
    eating.setActive(false);
    longNote.particalSystem0 = &eating;
    longNote.noteParticle1 = &Sparks(child(root, "Burst1"), k_noteSparkColor, 3.0f, 40);
    longNote.noteParticle2 = &Flash(child(root, "Burst2"), {0.8f, 1.0f, 1.0f, 0.7f}, 4.0f, 14);

    SceneObject& rings = child(root, "Rings");
    auto& ringsGenerator = root.addComponent<Notes::NodeRing>();
    ringsGenerator.dot = ObjectTemplate{k_longNoteRingTemplate};
    ringsGenerator.container = &rings;
}

} // namespace

std::shared_ptr<Material> NewNoteBaseMaterial() {
    auto material = Material::create("Velomir/Note");
    material->name = "NoteBase";
    material->setMainTexture(NoteTextureLight());
    return material;
}

const std::shared_ptr<Texture>& NoteTextureLight() {
    // Painted on the first call and kept for the rest of the run, so the returned reference stays
    // valid and later callers share one texture.
    static const std::shared_ptr<Texture> texture =
        RingTexture("NoteLight", {0.35f, 0.85f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.75f, 1.0f, 1.0f});
    return texture;
}

const std::shared_ptr<Texture>& NoteTextureDark() {
    static const std::shared_ptr<Texture> texture =
        RingTexture("NoteDark", {0.42f, 0.08f, 0.62f}, {1.0f, 0.86f, 0.35f}, {1.0f, 0.38f, 0.78f});
    return texture;
}

SceneObject& BuildCatchArea(SceneObject& ring, std::shared_ptr<Material> material) {
    static const MeshPtr mesh = Meshes::ring(k_catchInner, 1.0f, 64);
    SceneObject& area = child(ring, "CatchArea");
    area.addComponent<MeshRenderer>(mesh, material ? std::move(material) : CatchAreaMaterial());
    return area;
}

void BuildFocusMarker(SceneObject& focus) {
    // Mesh and texture are shared by all markers, while Glow makes a new material on each call.
    static const MeshPtr mesh = Meshes::ring(0.8f, 1.0f, 64);
    static const std::shared_ptr<Texture> texture = FocusTexture();
    SceneObject& image = child(focus, "Image");
    image.addComponent<MeshRenderer>(mesh, Glow(texture, {1.0f, 0.85f, 0.35f, 1.0f}, "FocusRing"));
    focus.addComponent<Notes::Focus>();
}

void ConfigureNotePool(Notes::H_NotePool& pool) {
    pool.notePrefab = ObjectTemplate{k_noteTemplate};
    pool.longNotePrefab = ObjectTemplate{k_longNoteTemplate};
    pool.notes.resize(k_notePoolSize);
    pool.longNotes.resize(k_longNotePoolSize);
}

void RegisterNoteTemplates(Engine& engine) {
    // Each closure holds a share of the look, so it lives on after this function returns, for as
    // long as a template still uses it.
    std::shared_ptr<const NoteLook> look = MakeLook();
    engine.registerTemplate(k_noteTemplate, [look](SceneObject& root) { BuildNote(root, *look); });
    engine.registerTemplate(k_longNoteTemplate, [look](SceneObject& root) { BuildLongNote(root, *look); });
    engine.registerTemplate(k_longNoteRingTemplate,
                            [look](SceneObject& root) { BuildLongNoteRing(root, *look); });
}

} // namespace Corvane::Velomir::Content
