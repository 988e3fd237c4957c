#pragma once
// Particles: emitted over time and in bursts from a simple shape, simulated on game time (frozen
// while the time scale is 0 unless told to use unscaled time), drawn as camera-facing quads.
// Each system draws its random numbers from its own generator seeded from the engine's seed, so a
// run repeats exactly without particles disturbing the game's own random sequence.
#include <cstdint>
#include <vector>

#include "platform/core/Random.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace Corvane::Velomir::Platform {

// A constant, or a value picked uniformly between two bounds per particle.
struct FloatRange {
    float min = 0.0f, max = 0.0f;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}
    FloatRange(float a, float b) : min(a), max(b) {}
};

struct ParticleBurst {
    float time = 0.0f; // seconds into the cycle
    int minCount = 10;
    int maxCount = 10;
    int cycles = 1; // repeats of the burst within one cycle
    float interval = 0.01f;
};

enum class ParticleShape { Point, Sphere, Hemisphere, Cone, Circle };
enum class ParticleSpace { Local, World };
enum class ParticleStop { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public Renderer {
public:
    struct Particle {
        glm::vec3 position{0.0f}; // in the simulation space
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        glm::vec4 color{1.0f};
    };

    ParticleSystem();

    // --- main
    float duration = 5.0f;
    bool looping = true;
    // Plays by itself from the first frame after it is enabled (each time it is enabled).
    bool playOnAwake = true;
    float startDelay = 0.0f;
    FloatRange startLifetime{5.0f};
    FloatRange startSpeed{5.0f};
    FloatRange startSize{1.0f};
    // Each particle picks a colour between these two.
    glm::vec4 startColor{1.0f};
    glm::vec4 startColorAlt{1.0f};
    float gravityModifier = 0.0f; // times 9.81 downwards
    float drag = 0.0f;            // fraction of speed lost per second
    ParticleSpace simulationSpace = ParticleSpace::Local;
    std::size_t maxParticles = 1000;
    bool useUnscaledTime = false;
    std::uint64_t randomSeed = 0; // 0: derived from the engine's seed and the object's path

    // --- emission
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;

    // --- shape (in the object's space; cones open along +z)
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1.0f;
    // Circles: the outer share of the radius particles are born in (1: the whole disc, 0: on the
    // rim only), so a burst can ring something without covering its middle.
    float radiusThickness = 1.0f;
    float coneAngle = 25.0f; // degrees

    // --- over the particle's lifetime, multipliers from birth to death
    glm::vec4 colorOverLifetimeStart{1.0f};
    glm::vec4 colorOverLifetimeEnd{1.0f};
    float sizeOverLifetimeStart = 1.0f;
    float sizeOverLifetimeEnd = 1.0f;

    // --- control (children: the particle systems on descendant objects)
    void play(bool withChildren = true);
    void stop(bool withChildren = true, ParticleStop behaviour = ParticleStop::StopEmitting);
    void clear(bool withChildren = true);
    void emit(int count);
    // Advances the simulation by `seconds` (the frame's update calls it with the frame time).
    void simulate(float seconds);

    // Playing from play() until stopped, or until a non-looping system has finished its cycle and
    // its last particle died.
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_emitting; }
    bool isStopped() const { return !m_playing && m_particles.empty(); }
    std::size_t particleCount() const { return m_particles.size(); }
    const std::vector<Particle>& particles() const { return m_particles; }
    // Seconds into the current cycle.
    float time() const { return m_time; }

    Bounds bounds() const override;
    void collect(RenderContext& context) override;

protected:
    void awake() override;
    void onEnable() override;
    void update() override;

private:
    void spawn(int count);
    void forEachInTree(bool withChildren, void (ParticleSystem::*fn)());
    void doPlay();
    void doStop();
    void doClear();
    glm::vec3 worldPosition(const Particle& p, const glm::mat4& toWorld) const;

    std::vector<Particle> m_particles;
    std::vector<int> m_burstFired;
    Random m_random;
    float m_time = 0.0f;
    float m_delayLeft = 0.0f;
    float m_emitAccumulator = 0.0f;
    bool m_playing = false;
    bool m_emitting = false;
    bool m_seeded = false;
    bool m_autoPlayPending = false;
    ParticleStop m_pendingStop = ParticleStop::StopEmitting;
    Mesh m_mesh{"Particles"};
};

} // namespace Corvane::Velomir::Platform
