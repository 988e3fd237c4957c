// The engine's own shaders. Every source starts after the shared prelude (version, the attribute
// locations, precision, the per-camera frame data and the fog helpers), so each body holds only
// what makes it different.
#include "platform/core/Log.h"
#include "platform/render/Shader.h"
#include "platform/render/VertexAttributes.h"

namespace Corvane::Velomir::Platform::BuiltinShaders {

namespace {

// The attribute locations as names for the shaders' inputs (see VertexAttributes.h).
std::string attributeLocations() {
    namespace A = VertexAttribute;
    std::string text;
    // A preprocessor directive runs to the end of its line, so each define must bring its own
    // newline.
    auto define = [&text](const char* name, std::uint32_t location) {
        text += "#define " + std::string(name) + " " + std::to_string(location) + "\n";
    };
    define("A_POSITION", A::Position);
    define("A_NORMAL", A::Normal);
    define("A_COLOR", A::Color);
    define("A_UV", A::Uv);
    // kMeshVertex joins A_MODEL0 to A_MODEL3 into one mat4, so the columns take consecutive
    // locations starting at A::Model.
    for (std::uint32_t i = 0; i < A::ModelColumns; ++i)
        define(("A_MODEL" + std::to_string(i)).c_str(), A::Model + i);
    return text;
}

} // namespace

// The text is built on the first call and kept until the program ends, so callers may hold on to
// the reference.
const std::string& prelude() {
    // GLSL ES needs #version at the very start, so the defines come after it. The members of
    // FrameData are all mat4 or vec4, which std140 packs without padding; the buffer bound to the
    // block must keep this order. fogFactor returns the share of the surface colour that is kept,
    // 1 meaning no fog: linear fog from 10 to 60 at distance 35 gives (60 - 35) / 50 = 0.5. The
    // 1e-4 floor avoids a division by zero when start and end are equal.
    static const std::string text = "#version 300 es\n" + attributeLocations() + R"(precision highp float;
precision highp int;
layout(std140) uniform FrameData {
    mat4 u_viewProj;
    mat4 u_view;
    mat4 u_invViewProj;
    vec4 u_cameraPos;   // xyz world position
    vec4 u_lightDir;    // xyz: direction the light travels (world); w: 1 when there is a light
    vec4 u_lightColor;  // rgb: colour x intensity
    vec4 u_ambient;     // rgb
    vec4 u_fogColor;    // rgb
    vec4 u_fogParams;   // x: mode (0 none, 1 linear, 2 exp, 3 exp2), y: start, z: end, w: density
    vec4 u_time;        // x: game time, y: unscaled time, z, w: viewport size in pixels
};
float fogFactor(float dist) {
    int mode = int(u_fogParams.x + 0.5);
    if (mode == 1) return clamp((u_fogParams.z - dist) / max(u_fogParams.z - u_fogParams.y, 1e-4), 0.0, 1.0);
    if (mode == 2) return clamp(exp(-u_fogParams.w * dist), 0.0, 1.0);
    if (mode == 3) { float f = u_fogParams.w * dist; return clamp(exp(-f * f), 0.0, 1.0); }
    return 1.0;
}
vec3 applyFog(vec3 color, float dist) { return mix(u_fogColor.rgb, color, fogFactor(dist)); }
)";
    return text;
}

namespace {

// Meshes: the model matrix in the A_MODEL attributes, per instance when drawn instanced.
const char* kMeshVertex = R"(
layout(location = A_POSITION) in vec3 a_position;
layout(location = A_NORMAL) in vec3 a_normal;
layout(location = A_COLOR) in vec4 a_color;
layout(location = A_UV) in vec2 a_uv;
layout(location = A_MODEL0) in vec4 a_model0;
layout(location = A_MODEL1) in vec4 a_model1;
layout(location = A_MODEL2) in vec4 a_model2;
layout(location = A_MODEL3) in vec4 a_model3;
uniform vec4 _MainTex_ST;
out vec3 v_worldPos;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_worldPos = world.xyz;
    v_normal = transpose(inverse(mat3(model))) * a_normal;
    v_color = a_color;
    v_uv = a_uv * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = u_viewProj * world;
}
)";

// With _Flat above 0.5 the normal comes from screen derivatives of the world position, giving one
// normal per triangle, turned towards the camera because the cross product's sign is not tied to
// the visible side. Otherwise the interpolated normal is used and flipped on back faces, so both
// sides can be lit. Ambient 0.2 with white light at a cosine of 0.5 scales the albedo by 0.7.
// Emission is added before the fog, so distance hides it too; alpha is left out of the fog.
const char* kLitFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform float _Flat;
out vec4 o_color;
void main() {
    vec3 toCamera = u_cameraPos.xyz - v_worldPos;
    vec3 n;
    if (_Flat > 0.5) {
        n = normalize(cross(dFdx(v_worldPos), dFdy(v_worldPos)));
        if (dot(n, toCamera) < 0.0) n = -n;
    } else {
        n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
    }
    vec4 albedo = texture(_MainTex, v_uv) * v_color * _Color;
    float diffuse = max(dot(n, -u_lightDir.xyz), 0.0) * u_lightDir.w;
    vec3 lit = albedo.rgb * (u_ambient.rgb + u_lightColor.rgb * diffuse) + _EmissionColor.rgb;
    o_color = vec4(applyFog(lit, length(toCamera)), albedo.a);
}
)";

// Fog changes only the rgb part, so a transparent surface keeps its alpha at any distance.
const char* kUnlitFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 o_color;
void main() {
    vec4 c = texture(_MainTex, v_uv) * v_color * _Color;
    o_color = vec4(applyFog(c.rgb, length(u_cameraPos.xyz - v_worldPos)), c.a);
}
)";

// Added light fades out with distance instead of turning into fog colour.
const char* kAdditiveFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 o_color;
void main() {
    vec4 c = texture(_MainTex, v_uv) * v_color * _Color;
    float f = fogFactor(length(u_cameraPos.xyz - v_worldPos));
    o_color = vec4(c.rgb * f, c.a);
}
)";

// The note look: brightness scales, saturation mixes with the grey of equal luminance, contrast
// mixes with mid grey; the farther notes of the window get the dull end of all three.
const char* kNoteFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Brightness;
uniform float _Saturation;
uniform float _Contrast;
out vec4 o_color;
void main() {
    vec4 t = texture(_MainTex, v_uv) * v_color * _Color;
    vec3 c = t.rgb * _Brightness;
    float luminance = dot(c, vec3(0.2125, 0.7154, 0.0721));
    c = mix(vec3(luminance), c, _Saturation);
    c = mix(vec3(0.5), c, _Contrast);
    o_color = vec4(applyFog(c, length(u_cameraPos.xyz - v_worldPos)), t.a);
}
)";

// Positions are taken as clip coordinates with no matrix, so the quad has to span -1 to 1 to cover
// the viewport.
const char* kScreenVertex = R"(
layout(location = A_POSITION) in vec3 a_position;
layout(location = A_UV) in vec2 a_uv;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
)";

// A soft glow from the screen's edges inwards; 0 shows nothing, 1 a clear rim, 2 a strong one.
const char* kVignetteFragment = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _MaskIntensity;
uniform float _Softness;
out vec4 o_color;
void main() {
    vec2 d = abs(v_uv - 0.5) * 2.0;
    float aspect = u_time.z / max(u_time.w, 1.0);
    // Distance to the nearest edge in screen heights, so the rim is equally wide on all sides.
    float edge = min((1.0 - d.x) * aspect, 1.0 - d.y);
    float glow = 1.0 - smoothstep(0.0, _Softness, edge);
    float a = clamp(glow * glow * _MaskIntensity, 0.0, 1.0) * _Color.a * texture(_MainTex, v_uv).a;
    o_color = vec4(_Color.rgb, a);
}
)";

// Ignores the texture coordinates and gives every pixel the same colour; its alpha decides how
// much of the scene remains under alpha blending.
const char* kScreenColorFragment = R"(
in vec2 v_uv;
uniform vec4 _Color;
out vec4 o_color;
void main() { o_color = _Color; }
)";

// With z and w both 1 the quad lands at depth 1.0, exactly the far plane. Over a depth buffer
// cleared to 1 it shows only if the depth comparison lets equal values pass.
const char* kSkyVertex = R"(
layout(location = A_POSITION) in vec3 a_position;
out vec3 v_ndc;
void main() {
    v_ndc = vec3(a_position.xy, 1.0);
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 v_ndc;
uniform vec4 _SkyTop;
uniform vec4 _SkyHorizon;
uniform vec4 _SkyBottom;
uniform float _SkyExponent;
out vec4 o_color;
void main() {
    vec4 far = u_invViewProj * vec4(v_ndc.xy, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_cameraPos.xyz);
    float e = max(_SkyExponent, 0.01);
    vec3 c = dir.y >= 0.0 ? mix(_SkyHorizon.rgb, _SkyTop.rgb, pow(dir.y, e))
                          : mix(_SkyHorizon.rgb, _SkyBottom.rgb, pow(-dir.y, e));
    o_color = vec4(c, 1.0);
}
)";

// Uses its own u_matrix in place of the camera's u_viewProj, so the UI can be placed independently
// of the scene camera.
const char* kUiVertex = R"(
layout(location = A_POSITION) in vec3 a_position;
layout(location = A_COLOR) in vec4 a_color;
layout(location = A_UV) in vec2 a_uv;
uniform mat4 u_matrix;
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = u_matrix * vec4(a_position, 1.0);
}
)";

// The tint comes from the vertex colours alone, so elements of different colours can share one
// material.
const char* kUiFragment = R"(
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
out vec4 o_color;
void main() { o_color = texture(_MainTex, v_uv) * v_color; }
)";

using Desc = Shader::Desc;

// Common start for the shaders that use kMeshVertex. The defaults are neutral: white leaves the
// colour product unchanged, and (1, 1, 0, 0) scales the texture coordinates by one with no offset.
// A zero _MainTex_ST would sample a single point of the texture over the whole mesh. Callers add
// their own properties to the returned description.
Desc meshDesc(std::string name, const char* fragment) {
    Desc d;
    d.name = std::move(name);
    d.vertexSource = kMeshVertex;
    d.fragmentSource = fragment;
    d.vectors = {{"_Color", glm::vec4(1.0f)}, {"_MainTex_ST", glm::vec4(1, 1, 0, 0)}};
    d.textures = {"_MainTex"};
    return d;
}

// Depth writes are off so that a blended surface does not hide others drawn behind it later. The
// depth test is left alone, so nearer opaque geometry can still cover it.
void makeTransparent(Desc& d, BlendMode blend) {
    d.blend = blend;
    d.depthWrite = false;
    d.renderQueue = RenderQueue::Transparent;
}

} // namespace

// Registers each shader under its name, deriving variants by copying a finished description and
// changing what differs. A copy must therefore be taken after the base has all its properties.
// Names are used elsewhere as keys: Camera::setSkyGradient asks for "Velomir/SkyGradient", so
// renaming that one means changing both places.
void registerAll() {
    Desc lit = meshDesc("Velomir/Lit", kLitFragment);
    lit.vectors.push_back({"_EmissionColor", glm::vec4(0, 0, 0, 0)});
    // Float properties are held as vec4 values too. Zero selects the smooth, interpolated normals.
    lit.floats = {{"_Flat", glm::vec4(0.0f)}};
    Shader::registerShader(std::make_shared<Shader>(lit));

    // Copied after _EmissionColor and _Flat were added, since the same fragment source reads both.
    Desc litTransparent = lit;
    litTransparent.name = "Velomir/Lit/Transparent";
    makeTransparent(litTransparent, BlendMode::Alpha);
    Shader::registerShader(std::make_shared<Shader>(litTransparent));

    Desc unlit = meshDesc("Velomir/Unlit", kUnlitFragment);
    Shader::registerShader(std::make_shared<Shader>(unlit));

    Desc unlitTransparent = unlit;
    unlitTransparent.name = "Velomir/Unlit/Transparent";
    makeTransparent(unlitTransparent, BlendMode::Alpha);
    // Both faces are drawn, so a single-sided quad remains visible from behind.
    unlitTransparent.cull = CullMode::Off;
    Shader::registerShader(std::make_shared<Shader>(unlitTransparent));

    Desc additive = meshDesc("Velomir/Additive", kAdditiveFragment);
    makeTransparent(additive, BlendMode::Additive);
    additive.cull = CullMode::Off;
    Shader::registerShader(std::make_shared<Shader>(additive));

    Desc note = meshDesc("Velomir/Note", kNoteFragment);
    // At 1 each control is neutral: the scale keeps the colour, and both mixes return their second
    // argument, the colour itself. At saturation 0 only the grey would remain.
    note.floats = {
        {"_Brightness", glm::vec4(1.0f)}, {"_Saturation", glm::vec4(1.0f)}, {"_Contrast", glm::vec4(1.0f)}};
    // Blend and queue are set directly because makeTransparent would also switch depth writes off;
    // here that setting stays as the description has it.
    note.blend = BlendMode::Alpha;
    note.renderQueue = RenderQueue::Transparent;
    Shader::registerShader(std::make_shared<Shader>(note));

    Desc vignette;
    vignette.name = "Velomir/Vignette";
    vignette.vertexSource = kScreenVertex;
    vignette.fragmentSource = kVignetteFragment;
    vignette.vectors = {{"_Color", glm::vec4(1.0f, 0.82f, 0.35f, 1.0f)}};
    // Intensity 0 makes the alpha zero, so the glow is invisible until a material raises it.
    // Softness 0.35 ends the glow where the edge value reaches 0.35, which at the top is 0.175 of
    // the screen height inwards.
    vignette.floats = {{"_MaskIntensity", glm::vec4(0.0f)}, {"_Softness", glm::vec4(0.35f)}};
    vignette.textures = {"_MainTex"};
    vignette.input = VertexInput::ScreenQuad;
    vignette.blend = BlendMode::Additive;
    vignette.cull = CullMode::Off;
    // Neither tested against depth nor written to it, so the scene's geometry cannot cut into the
    // overlay.
    vignette.depthTest = false;
    vignette.depthWrite = false;
    vignette.renderQueue = RenderQueue::Overlay;
    Shader::registerShader(std::make_shared<Shader>(vignette));

    // Takes over the vignette's screen quad, depth and queue settings, then drops the floats and
    // the texture, which its fragment source does not declare.
    Desc screenColor = vignette;
    screenColor.name = "Velomir/ScreenColor";
    screenColor.fragmentSource = kScreenColorFragment;
    screenColor.vectors = {{"_Color", glm::vec4(0, 0, 0, 0)}};
    screenColor.floats.clear();
    screenColor.textures.clear();
    // Additive blending could not darken the picture, since adding black changes nothing; alpha
    // blending allows a fade to black.
    screenColor.blend = BlendMode::Alpha;
    Shader::registerShader(std::make_shared<Shader>(screenColor));

    Desc sky;
    sky.name = "Velomir/SkyGradient";
    sky.vertexSource = kSkyVertex;
    sky.fragmentSource = kSkyFragment;
    sky.vectors = {{"_SkyTop", glm::vec4(0.25f, 0.45f, 0.85f, 1)},
                   {"_SkyHorizon", glm::vec4(0.85f, 0.9f, 0.95f, 1)},
                   {"_SkyBottom", glm::vec4(0.55f, 0.6f, 0.65f, 1)}};
    // Values below 1 leave the horizon colour quickly, and values above 1 widen the band around
    // it.
    sky.floats = {{"_SkyExponent", glm::vec4(0.6f)}};
    sky.input = VertexInput::ScreenQuad;
    sky.cull = CullMode::Off;
    sky.depthWrite = false;
    // Drawn after the opaque scene at the far plane: only where nothing else is.
    sky.depthTest = true;
    sky.renderQueue = RenderQueue::Background;
    Shader::registerShader(std::make_shared<Shader>(sky));

    // No vectors are listed because the fragment source has no _Color; u_matrix is not among the
    // material properties and has to be set by whoever draws.
    Desc ui;
    ui.name = "Velomir/UI";
    ui.vertexSource = kUiVertex;
    ui.fragmentSource = kUiFragment;
    ui.textures = {"_MainTex"};
    ui.input = VertexInput::Ui;
    ui.blend = BlendMode::Alpha;
    ui.cull = CullMode::Off;
    ui.depthWrite = false;
    // With no depth test, draw order alone decides which element is on top.
    ui.depthTest = false;
    ui.renderQueue = RenderQueue::Overlay;
    Shader::registerShader(std::make_shared<Shader>(ui));

    Desc uiAdditive = ui;
    uiAdditive.name = "Velomir/UI/Additive";
    uiAdditive.blend = BlendMode::Additive;
    Shader::registerShader(std::make_shared<Shader>(uiAdditive));
}

} // namespace Corvane::Velomir::Platform::BuiltinShaders
