#include "content/LevelKit.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "content/CameraFollower.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace Corvane::Velomir::Content::Kit {

using namespace Platform;

float ValueNoise(float x, float z, unsigned seed) {
    auto hash = [seed](int xi, int zi) {
        unsigned h = static_cast<unsigned>(xi) * 374761393u + static_cast<unsigned>(zi) * 668265263u +
                     seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / static_cast<float>(0xffffff);
    };
    int xi = static_cast<int>(std::floor(x));
    int zi = static_cast<int>(std::floor(z));
    float fx = x - static_cast<float>(xi);
    float fz = z - static_cast<float>(zi);
    float sx = fx * fx * (3.0f - 2.0f * fx), sz = fz * fz * (3.0f - 2.0f * fz);
    float a = hash(xi, zi), b = hash(xi + 1, zi);
    float c = hash(xi, zi + 1), d = hash(xi + 1, zi + 1);
    float near = a + (b - a) * sx, far = c + (d - c) * sx;
    return near + (far - near) * sz;
}

float Fbm(float x, float z, unsigned seed, int octaves, float frequency, float gain) {
    float sum = 0.0f, amplitude = 1.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += (ValueNoise(x * frequency, z * frequency, seed + static_cast<unsigned>(octave)) - 0.5f) *
               amplitude;
        amplitude *= gain;
        frequency *= 2.1f;
    }
    return sum;
}

float Smoothstep(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

glm::vec4 Mix(const glm::vec4& a, const glm::vec4& b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

PathProximity::PathProximity(const std::vector<glm::vec3>& points, std::size_t stride) {
    stride = std::max<std::size_t>(1, stride);
    for (std::size_t i = 0; i < points.size(); i += stride)
        m_points.push_back(points[i]);
    if (!points.empty() && (points.size() - 1) % stride != 0)
        m_points.push_back(points.back());
}

float PathProximity::Distance(float x, float z, float* pathY) const {
    float best = 1e30f;
    float y = 0.0f;
    // Between neighbouring samples too: props right beside the route must not slip through.
    for (std::size_t i = 0; i + 1 < m_points.size() || (i == 0 && m_points.size() == 1); ++i) {
        glm::vec2 a(m_points[i].x, m_points[i].z);
        glm::vec2 b = i + 1 < m_points.size() ? glm::vec2(m_points[i + 1].x, m_points[i + 1].z) : a;
        glm::vec2 ab = b - a, ap = glm::vec2(x, z) - a;
        float length2 = glm::dot(ab, ab);
        float t = length2 > 0.0f ? std::clamp(glm::dot(ap, ab) / length2, 0.0f, 1.0f) : 0.0f;
        glm::vec2 d = ap - ab * t;
        float d2 = glm::dot(d, d);
        if (d2 < best) {
            best = d2;
            float yb = i + 1 < m_points.size() ? m_points[i + 1].y : m_points[i].y;
            y = m_points[i].y + (yb - m_points[i].y) * t;
        }
    }
    if (pathY)
        *pathY = y;
    return std::sqrt(best);
}

std::vector<glm::vec2> ChunksAlong(const PathProximity& path, const std::vector<glm::vec3>& points,
                                   float chunk, float margin) {
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const auto& p : points) {
        lo = glm::min(lo, glm::vec2(p.x, p.z));
        hi = glm::max(hi, glm::vec2(p.x, p.z));
    }
    lo -= glm::vec2(margin);
    hi += glm::vec2(margin);
    std::vector<glm::vec2> chunks;
    for (float cz = lo.y; cz < hi.y; cz += chunk)
        for (float cx = lo.x; cx < hi.x; cx += chunk) {
            glm::vec2 centre(cx + chunk * 0.5f, cz + chunk * 0.5f);
            // Only the ground that can be seen from the route.
            if (path.Distance(centre.x, centre.y) <= margin + chunk * 0.7f)
                chunks.push_back(centre);
        }
    return chunks;
}

void BuildTerrain(Engine& engine, SceneObject& parent, const TerrainShape& ground, const PathProximity& path,
                  const std::vector<glm::vec2>& chunks, float chunk, const std::function<int(float)>& cells,
                  const Meshes::ColorFunction& color, const std::shared_ptr<Material>& material) {
    for (const glm::vec2& centre : chunks) {
        auto height = [&](float x, float z) { return ground.height(x + centre.x, z + centre.y); };
        auto worldColor = [&](const glm::vec3& p, const glm::vec3& n) {
            return color(p + glm::vec3(centre.x, 0.0f, centre.y), n);
        };
        int n = std::max(2, cells(path.Distance(centre.x, centre.y)));
        MeshPtr mesh = Meshes::terrain(chunk, chunk, n, n, height, worldColor);
        SceneObject& object = engine.createObject("Terrain", &parent.transform());
        object.transform().setLocalPosition({centre.x, 0.0f, centre.y});
        object.addComponent<MeshRenderer>(mesh, material);
    }
}

namespace {
glm::mat4 PropMatrix(const Prop& prop) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), prop.position);
    m = glm::rotate(m, glm::radians(prop.yaw), glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::scale(m, glm::vec3(prop.scale));
}
} // namespace

void BuildPropMeshes(Engine& engine, SceneObject& parent, const std::string& name,
                     const std::vector<Prop>& props, const std::vector<PropKind>& kinds, float chunk,
                     const std::shared_ptr<Material>& material) {
    std::map<std::pair<int, int>, std::vector<const Prop*>> cells;
    for (const Prop& prop : props) {
        if (prop.kind < 0 || prop.kind >= static_cast<int>(kinds.size()) || !kinds[prop.kind].mesh)
            continue;
        auto key = std::make_pair(static_cast<int>(std::floor(prop.position.x / chunk)),
                                  static_cast<int>(std::floor(prop.position.z / chunk)));
        cells[key].push_back(&prop);
    }
    for (const auto& [key, members] : cells) {
        auto mesh = std::make_shared<Mesh>(name);
        for (const Prop* prop : members)
            Meshes::append(*mesh, *kinds[prop->kind].mesh, PropMatrix(*prop));
        mesh->markChanged();
        SceneObject& object = engine.createObject(name, &parent.transform());
        object.addComponent<MeshRenderer>(mesh, material);
    }
}

int AddPropColliders(Engine& engine, SceneObject& parent, const std::vector<Prop>& props,
                     const std::vector<PropKind>& kinds, const PathProximity& path, float near) {
    SceneObject& root = engine.createObject("Colliders", &parent.transform());
    int made = 0;
    for (const Prop& prop : props) {
        if (prop.kind < 0 || prop.kind >= static_cast<int>(kinds.size()))
            continue;
        const PropKind& kind = kinds[prop.kind];
        if (kind.colliderSize.x <= 0.0f || path.Distance(prop.position.x, prop.position.z) > near)
            continue;
        SceneObject& object = engine.createObject("Collider", &root.transform());
        object.transform().setLocalPosition(prop.position);
        object.transform().setLocalEulerAngles({0.0f, prop.yaw, 0.0f});
        object.transform().setLocalScale(glm::vec3(prop.scale));
        auto& box = object.addComponent<BoxCollider>();
        box.setCenter(kind.colliderCentre);
        box.setSize(kind.colliderSize);
        ++made;
    }
    return made;
}

bool ClearOfRoute(const PathProximity& path, const glm::vec3& base, float top, float radius,
                  float clearance) {
    float pathY = 0.0f;
    float distance = path.Distance(base.x, base.z, &pathY);
    return distance > radius || base.y + top < pathY - clearance;
}

SceneObject& SkyAnchor(Engine& engine, const std::string& name) {
    SceneObject& anchor = engine.createObject(name);
    anchor.addComponent<CameraFollower>();
    return anchor;
}

const std::shared_ptr<Texture>& SoftDot() {
    static const std::shared_ptr<Texture> texture = [] {
        constexpr int kSize = 32;
        auto t = std::make_shared<Texture>(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                glm::vec2 d((x + 0.5f) / kSize - 0.5f, (y + 0.5f) / kSize - 0.5f);
                float r = glm::length(d) * 2.0f;
                float a = std::pow(std::max(0.0f, 1.0f - r), 2.2f);
                t->setPixel(x, y, glm::vec4(1.0f, 1.0f, 1.0f, a));
            }
        t->name = "SoftDot";
        t->filter = TextureFilter::Linear;
        t->wrap = TextureWrap::Clamp;
        return t;
    }();
    return texture;
}

std::shared_ptr<Material> FlatLit() {
    auto material = Material::create("Velomir/Lit");
    material->setFloat("_Flat", 1.0f);
    return material;
}

std::shared_ptr<Material> Unlit(const glm::vec4& color, bool transparent) {
    auto material = Material::create(transparent ? "Velomir/Unlit/Transparent" : "Velomir/Unlit");
    material->setColor(color);
    return material;
}

} // namespace Corvane::Velomir::Content::Kit
