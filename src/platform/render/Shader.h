#pragma once
// Shaders: GLSL ES 3.00 sources plus the properties they read and their default render state.
// A material property binds to the shader's uniform of the same name ("_MainTex", "_Color",
// "_Brightness"), so a shader author declares the property list and the uniforms together.
//
// Built-in shaders (Shader::find):
//   "Velomir/Lit"               vertex colour x _Color x _MainTex, one directional light, ambient, fog;
//                               _EmissionColor adds glow, _Flat 1 shades each face flat
//   "Velomir/Lit/Transparent"   the same, alpha blended
//   "Velomir/Unlit"             vertex colour x _Color x _MainTex with fog, opaque
//   "Velomir/Unlit/Transparent" the same, alpha blended (lines, particles, soft shapes)
//   "Velomir/Additive"          glows: added to what is behind, fading into the fog
//   "Velomir/Note"              note rings: _MainTex x _Color, then _Brightness, _Saturation, _Contrast
//   "Velomir/Vignette"          screen-space edge glow of strength _MaskIntensity in _Color
//   "Velomir/ScreenColor"       screen-space flat _Color (camera fades)
//   "Velomir/SkyGradient"       sky by view direction: _SkyTop, _SkyHorizon, _SkyBottom, _SkyExponent
//   "Velomir/UI", "Velomir/UI/Additive"   canvas graphics (vertex colour x _MainTex)
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Texture.h"

namespace Corvane::Velomir::Platform {

enum class BlendMode { Opaque, Alpha, Additive, Premultiplied, Multiply };
enum class CullMode { Back, Front, Off };
// Which vertex attributes the program reads and how its geometry is placed.
enum class VertexInput {
    Mesh,       // mesh vertices, model matrix per instance, camera matrices
    ScreenQuad, // positions already in clip space (-1..1); never culled
    Ui          // canvas vertices with one matrix for the whole batch
};

namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
// From here on objects are sorted back to front.
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
} // namespace RenderQueue

enum class PropertyType { Float, Vector, Texture };

// Property names interned to small integers (material lookups compare ints, not strings).
using PropertyId = int;
PropertyId propertyId(std::string_view name);
const std::string& propertyName(PropertyId id);

struct ShaderProperty {
    PropertyId id = -1;
    PropertyType type = PropertyType::Float;
    glm::vec4 defaultValue{0.0f}; // float in x; textures default to white
};

class Shader {
public:
    struct Desc {
        std::string name;
        std::string vertexSource;   // body after the shared prelude (version, precision, frame data)
        std::string fragmentSource; // body after the shared prelude
        std::vector<std::pair<std::string, glm::vec4>> floats;  // name, default in x
        std::vector<std::pair<std::string, glm::vec4>> vectors; // name, default
        std::vector<std::string> textures;
        BlendMode blend = BlendMode::Opaque;
        CullMode cull = CullMode::Back;
        bool depthWrite = true;
        bool depthTest = true;
        int renderQueue = RenderQueue::Geometry;
        VertexInput input = VertexInput::Mesh;
    };
    explicit Shader(const Desc& desc);
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    ~Shader();

    // A built-in or registered shader by name; nothing (and an error in the log) when unknown.
    static std::shared_ptr<Shader> find(std::string_view name);
    static void registerShader(std::shared_ptr<Shader> shader);
    // Every built-in and registered shader, by name.
    static std::vector<std::shared_ptr<Shader>> all();

    const std::string& name() const { return m_desc.name; }
    const Desc& desc() const { return m_desc; }
    const std::vector<ShaderProperty>& properties() const { return m_properties; }
    const ShaderProperty* property(PropertyId id) const;
    std::uint64_t id() const { return m_id; }

    struct GpuState {
        std::uint32_t program = 0;
        std::uint64_t context = 0;
        bool failed = false;
    };
    GpuState& gpu() const { return m_gpu; }

private:
    Desc m_desc;
    std::vector<ShaderProperty> m_properties;
    std::uint64_t m_id;
    mutable GpuState m_gpu;
};

using ShaderPtr = std::shared_ptr<Shader>;

namespace BuiltinShaders {
// Registers every built-in shader (done on the first Shader::find).
void registerAll();
// The shared prelude before every vertex or fragment source.
const std::string& prelude();
} // namespace BuiltinShaders

} // namespace Corvane::Velomir::Platform
