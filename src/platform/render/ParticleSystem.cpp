/*
 * Ages, moves and emits particles on the CPU, then turns them into camera-facing quads. Each
 * update hands its time step to simulate, which drops the dead and sends bursts and steady
 * emission alike through spawn; collect later builds a single mesh from the survivors. play, stop
 * and clear share one walk over the object tree, forEachInTree. The random generator has to be
 * seeded before the first spawn, so emit and simulate call awake themselves when that has not
 * happened yet.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

namespace {

const MaterialPtr& defaultParticleMaterial() {
    static const MaterialPtr m = [] {
        auto mat = Material::create("Velomir/Additive");
        mat->setMainTexture(Texture::softCircle(64));
        mat->name = "Default-Particle";
        return mat;
    }();
    return m;
}

// Equal bounds return without drawing a random number, so turning a constant into a range shifts
// the numbers that follow it. Bounds may come swapped: 5 to 2 draws between 2 and 5.
float pick(Random& r, const FloatRange& range) {
    return range.min == range.max ? range.min
                                  : r.range(std::min(range.min, range.max), std::max(range.min, range.max));
}

} // namespace

ParticleSystem::ParticleSystem() {
    m_mesh.dynamic = true;
    m_materials.push_back(defaultParticleMaterial());
}

void ParticleSystem::awake() {
    if (!m_seeded) {
        std::uint64_t seed = randomSeed;
        if (seed == 0)
            seed =
                engine().random().seed() * 0x9E3779B97F4A7C15ull ^ std::hash<std::string>{}(object().path());
        m_random.setSeed(seed);
        m_seeded = true;
    }
    m_particles.reserve(maxParticles);
}

void ParticleSystem::onEnable() {
    Renderer::onEnable();
    // Decided at the first update, so that code building the system can still set playOnAwake.
    m_autoPlayPending = true;
}

void ParticleSystem::forEachInTree(bool withChildren, void (ParticleSystem::*fn)()) {
    (this->*fn)();
    if (!withChildren)
        return;
    std::vector<ParticleSystem*> systems;
    for (SceneObject* child : object().children())
        child->getComponentsInChildren<ParticleSystem>(systems, true);
    for (ParticleSystem* s : systems)
        (s->*fn)();
}

void ParticleSystem::play(bool withChildren) {
    forEachInTree(withChildren, &ParticleSystem::doPlay);
}

void ParticleSystem::stop(bool withChildren, ParticleStop behaviour) {
    m_pendingStop = behaviour;
    forEachInTree(withChildren, &ParticleSystem::doStop);
}

void ParticleSystem::clear(bool withChildren) {
    forEachInTree(withChildren, &ParticleSystem::doClear);
}

void ParticleSystem::doPlay() {
    // Does nothing while emission is running. A non-looping system that has finished emitting but
    // still has live particles does start over, start delay included, and keeps those particles.
    if (m_playing && m_emitting)
        return;
    m_playing = true;
    m_emitting = true;
    m_time = 0.0f;
    m_delayLeft = startDelay;
    m_emitAccumulator = 0.0f;
    m_burstFired.assign(bursts.size(), 0);
}

void ParticleSystem::doStop() {
    m_playing = false;
    m_emitting = false;
    if (m_pendingStop == ParticleStop::StopEmittingAndClear)
        m_particles.clear();
}

void ParticleSystem::doClear() {
    m_particles.clear();
}

void ParticleSystem::emit(int count) {
    if (!m_seeded)
        awake();
    spawn(count);
}

void ParticleSystem::spawn(int count) {
    const glm::mat4 toWorld = transform().localToWorldMatrix();
    // Particles beyond maxParticles are dropped, not queued: with 990 alive and a limit of 1000, a
    // burst of 30 adds 10.
    for (int i = 0; i < count && m_particles.size() < maxParticles; ++i) {
        glm::vec3 pos{0.0f}, dir{0, 0, 1};
        switch (shape) {
        case ParticleShape::Point: {
            float z = m_random.range(-1.0f, 1.0f), a = m_random.range(0.0f, glm::two_pi<float>());
            float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = {r * std::cos(a), r * std::sin(a), z};
            break;
        }
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            float z = m_random.range(-1.0f, 1.0f), a = m_random.range(0.0f, glm::two_pi<float>());
            float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = {r * std::cos(a), r * std::sin(a), shape == ParticleShape::Hemisphere ? std::abs(z) : z};
            // The cube root evens out the density by volume: a draw of 0.125 lands at half the
            // radius, which encloses an eighth of the sphere.
            pos = dir * shapeRadius * std::cbrt(m_random.value());
            break;
        }
        case ParticleShape::Cone: {
            float a = m_random.range(0.0f, glm::two_pi<float>());
            float d = std::sqrt(m_random.value());
            glm::vec2 disc{std::cos(a) * d, std::sin(a) * d};
            pos = glm::vec3(disc * shapeRadius, 0.0f);
            // The limit of 89 degrees keeps the tangent finite. Tilt grows with distance from the
            // axis: at 45 degrees a particle born at the rim leaves at 45, one halfway out at
            // about 27.
            float spread = std::tan(glm::radians(std::clamp(coneAngle, 0.0f, 89.0f)));
            dir = glm::normalize(glm::vec3(disc * spread, 1.0f));
            break;
        }
        case ParticleShape::Circle: {
            float a = m_random.range(0.0f, glm::two_pi<float>());
            dir = {std::cos(a), std::sin(a), 0.0f};
            // Uniform over the ring between the inner radius and the rim.
            float inner = 1.0f - std::clamp(radiusThickness, 0.0f, 1.0f);
            // A thickness of 0.25 gives inner = 0.75; a draw of 0.5 then lands at sqrt(0.5625 +
            // 0.4375 * 0.5), about 0.88 of the radius.
            pos = dir * shapeRadius * std::sqrt(inner * inner + (1.0f - inner * inner) * m_random.value());
            break;
        }
        }
        Particle p;
        p.velocity = dir * pick(m_random, startSpeed);
        p.position = pos;
        if (simulationSpace == ParticleSpace::World) {
            p.position = glm::vec3(toWorld * glm::vec4(pos, 1.0f));
            p.velocity = glm::mat3(toWorld) * p.velocity;
        }
        // collect divides the age by the lifetime, so it must stay above zero.
        p.lifetime = std::max(pick(m_random, startLifetime), 1e-3f);
        p.size = pick(m_random, startSize);
        p.color =
            startColor == startColorAlt ? startColor : glm::mix(startColor, startColorAlt, m_random.value());
        m_particles.push_back(p);
    }
}

void ParticleSystem::update() {
    if (m_autoPlayPending) {
        m_autoPlayPending = false;
        // A system already started by code is not restarted. Only this system plays; those below
        // go by their own playOnAwake.
        if (playOnAwake && !m_playing)
            doPlay();
    }
    float dt = useUnscaledTime ? engine().time().unscaledDeltaTime : engine().time().deltaTime;
    if (dt > 0.0f)
        simulate(dt);
}

void ParticleSystem::simulate(float dt) {
    if (!m_seeded)
        awake();
    // Age and move what exists, then emit for this step.
    glm::vec3 gravity{0.0f, -9.81f * gravityModifier, 0.0f};
    // Brings world gravity into the object's space, so that particles fall straight down in the
    // world even when the object is turned. On an object scaled by 2 the local pull is halved.
    if (simulationSpace == ParticleSpace::Local && gravityModifier != 0.0f)
        gravity = glm::inverse(glm::mat3(transform().localToWorldMatrix())) * gravity;
    // Without the floor at zero a long step would turn particles round: drag 2 over 0.6 s gives 1
    // - 1.2 = -0.2.
    float keep = std::max(0.0f, 1.0f - drag * dt);
    for (auto& p : m_particles) {
        p.age += dt;
        p.velocity = p.velocity * keep + gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (m_burstFired.size() != bursts.size())
        m_burstFired.resize(bursts.size(), 0);
    if (m_emitting) {
        float step = dt;
        if (m_delayLeft > 0.0f) {
            float used = std::min(m_delayLeft, step);
            m_delayLeft -= used;
            step -= used;
        }
        while (step > 0.0f && m_emitting) {
            // Splits the step where a cycle ends, so that no emission time is lost: with a
            // duration of 1, a time of 0.9 and a step of 0.3 the parts are 0.1 and 0.2. The lower
            // limit keeps a zero duration from looping forever.
            float cycleLeft = std::max(duration, 1e-3f) - m_time;
            float part = std::min(step, cycleLeft);
            m_time += part;
            step -= part;
            for (std::size_t b = 0; b < bursts.size(); ++b) {
                const ParticleBurst& burst = bursts[b];
                int cycles = std::max(burst.cycles, 1);
                while (m_burstFired[b] < cycles) {
                    // Repeats count from the burst's own time: 0.2 with an interval of 0.1 and
                    // three cycles is due at 0.2, 0.3 and 0.4. A long part fires all that have
                    // come due.
                    float at = burst.time + static_cast<float>(m_burstFired[b]) * burst.interval;
                    if (at > m_time)
                        break;
                    int lo = std::min(burst.minCount, burst.maxCount),
                        hi = std::max(burst.minCount, burst.maxCount);
                    spawn(lo == hi ? lo : m_random.range(lo, hi + 1));
                    ++m_burstFired[b];
                }
            }
            // Fractions carry over between steps: at 10 per second and 0.016 s each step adds
            // 0.16, so the seventh reaches 1.12, spawns one and keeps 0.12.
            m_emitAccumulator += rateOverTime * part;
            int n = static_cast<int>(m_emitAccumulator);
            if (n > 0) {
                spawn(n);
                m_emitAccumulator -= static_cast<float>(n);
            }
            if (m_time >= std::max(duration, 1e-3f) - 1e-6f) {
                if (looping) {
                    m_time = 0.0f;
                    std::fill(m_burstFired.begin(), m_burstFired.end(), 0);
                } else {
                    m_emitting = false;
                }
            }
        }
    }
    // Tested after emission, so a system that spawned in its last step stays playing until those
    // particles die.
    if (m_playing && !m_emitting && m_particles.empty())
        m_playing = false;
}

glm::vec3 ParticleSystem::worldPosition(const Particle& p, const glm::mat4& toWorld) const {
    return simulationSpace == ParticleSpace::World ? p.position
                                                   : glm::vec3(toWorld * glm::vec4(p.position, 1.0f));
}

Bounds ParticleSystem::bounds() const {
    Bounds b;
    glm::mat4 toWorld = transform().localToWorldMatrix();
    float largest = 0.0f;
    for (const auto& p : m_particles) {
        b.encapsulate(worldPosition(p, toWorld));
        largest = std::max(largest, p.size);
    }
    b.expand(largest);
    return b;
}

void ParticleSystem::collect(RenderContext& context) {
    if (m_particles.empty() || m_materials.empty() || !m_materials.front())
        return;
    glm::mat4 toWorld = transform().localToWorldMatrix();
    float scale = simulationSpace == ParticleSpace::Local ? glm::length(glm::vec3(toWorld[0])) : 1.0f;
    Bounds b;
    float largest = 0.0f;
    for (const auto& p : m_particles) {
        b.encapsulate(worldPosition(p, toWorld));
        largest = std::max(largest, p.size * std::max(sizeOverLifetimeStart, sizeOverLifetimeEnd));
    }
    b.expand(largest * scale);
    // submit culls as well, but leaving here saves building the quads.
    if (!context.visible(b, layer()))
        return;
    // The mesh is rebuilt for each pass because the quads face that pass's camera, and a draw item
    // only points to it: a pass has to be drawn before the next collect.
    m_mesh.positions.clear();
    m_mesh.normals.clear();
    m_mesh.colors.clear();
    m_mesh.uvs.clear();
    m_mesh.indices.clear();
    const glm::vec3 right = context.cameraRight, up = context.cameraUp, facing = -context.cameraForward;
    for (const auto& p : m_particles) {
        float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        float half = 0.5f * p.size * scale * glm::mix(sizeOverLifetimeStart, sizeOverLifetimeEnd, t);
        glm::vec4 color = p.color * glm::mix(colorOverLifetimeStart, colorOverLifetimeEnd, t);
        glm::vec3 c = worldPosition(p, toWorld);
        // First of this particle's four vertices: the third particle has base 8 and triangles 8,
        // 9, 10 and 8, 10, 11.
        auto base = static_cast<std::uint32_t>(m_mesh.positions.size());
        m_mesh.positions.insert(m_mesh.positions.end(),
                                {c - right * half - up * half, c - right * half + up * half,
                                 c + right * half + up * half, c + right * half - up * half});
        m_mesh.uvs.insert(m_mesh.uvs.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        m_mesh.colors.insert(m_mesh.colors.end(), {color, color, color, color});
        m_mesh.normals.insert(m_mesh.normals.end(), {facing, facing, facing, facing});
        m_mesh.indices.insert(m_mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m_mesh.markChanged();
    context.submit(m_mesh, 0, *m_materials.front(), glm::mat4(1.0f), b, layer(), sortingOrder);
}

} // namespace Corvane::Velomir::Platform
