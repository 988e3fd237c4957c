#pragma once
// What the levels from the glacier on share besides LevelKit: a route laid over a simple ground
// first (the real ground is then cut to fit it), the route's own frame for laying things beside it,
// the ground in chunks along the route, props merged into one mesh, and sphere colliders that let
// the note scheduler keep rings out of the scenery.
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "content/LevelContent.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilders.h"

namespace Corvane::Velomir::Platform {
class Engine;
class Material;
class SceneObject;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Content::Scenery {

// The colours of a level's ground and props (its sky, light and fog are its LevelLook).
struct Palette {
    glm::vec4 grassLow, grassHigh, rock, water, foliage, trunk;
};

// A level's content with its route laid over `routeGround`; the level sets its real ground and look.
LevelContent RouteOver(int sceneIndex, const TerrainShape& routeGround, FlightPathSpec spec);

float lerp(float a, float b, float t);
glm::vec4 mix(const glm::vec4& a, const glm::vec4& b, float t);
// Smooth value noise in [0, 1], and fractal sums of it.
float noise(float x, float z, unsigned seed);
float fbm(float x, float z, unsigned seed, int octaves);

std::shared_ptr<Platform::Material> FlatMaterial();
std::shared_ptr<Platform::Material> SmoothMaterial();
std::shared_ptr<Platform::Material> GlowMaterial(); // unlit: lamps, windows, water that shines

// A point of the route with its horizontal right-hand direction.
struct RouteFrame {
    glm::vec3 position;
    glm::vec3 forward;
    glm::vec3 right;
};
RouteFrame FrameAt(const FlightPath& path, std::size_t index);
// Horizontal distance from (x, z) to the route (sampled), metres.
float DistanceToRoute(const FlightPath& path, float x, float z);

// The ground in square chunks that can be seen from the route, one mesh each, coloured per vertex.
struct GroundChunk {
    glm::vec2 centre;
    float size;
    Platform::SceneObject* object;
};
std::vector<GroundChunk> BuildGround(Platform::Engine& engine, const LevelContent& level,
                                     const Platform::Meshes::ColorFunction& color, float chunk = 1600.0f,
                                     int cells = 48, float margin = 2400.0f);

// One object holding a merged mesh of props (a forest, a street of houses).
Platform::SceneObject& MergedProps(Platform::Engine& engine, Platform::SceneObject* parent, const char* name,
                                   const Platform::MeshPtr& mesh,
                                   std::shared_ptr<Platform::Material> material);

// Scenery the rings must keep clear of: an invisible sphere at a world position.
void SceneryCollider(Platform::Engine& engine, Platform::SceneObject& parent, const glm::vec3& centre,
                     float radius);

glm::mat4 Place(const glm::vec3& at, float yawRadians = 0.0f, const glm::vec3& scale = glm::vec3(1.0f));

} // namespace Corvane::Velomir::Content::Scenery
