#pragma once
// The OpenGL ES 3.0 device behind the render system (internal to the renderer): uploads meshes and
// textures on first use, compiles shaders, renders camera passes into an offscreen target (so the
// last frame can always be read back) and presents that target to the window.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderScene.h"
#include "platform/render/UiDrawList.h"

namespace Corvane::Velomir::Platform {

class Camera;
class Window;

struct FrameStats {
    int cameras = 0;
    int drawCalls = 0;
    int instances = 0;
    int triangles = 0;
    int culled = 0;
    int uiVertices = 0;
    double cpuMilliseconds = 0.0;
};

struct PassLighting {
    glm::vec3 lightDirection{0, -1, 0};
    glm::vec3 lightColor{0.0f};
    bool hasLight = false;
    Environment environment;
    float time = 0.0f;
    float unscaledTime = 0.0f;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool init(std::string& error);
    // Builds the programs of every shader known so far, so that the first frame that uses one
    // (a level's first frame, typically) does not stall while the driver compiles it.
    void prepareShaders();
    void beginFrame(glm::ivec2 size, int samples);
    // Putting draws on the device before they are shown, between beginFrame and the cameras: each
    // draw's mesh, textures and pipeline state are uploaded and used once on its first triangle,
    // inside one pixel that endWarmUp clears again. A software rasteriser compiles a pipeline the
    // first time it draws with it, which is what makes a new scene's first frame stall.
    // warmUp says what it cost, in vertices uploaded, a program's first draw counting as
    // kFirstDrawCost of them (what a software rasteriser's compile costs, about).
    bool isWarm(const DrawItem& item) const;
    void beginWarmUp();
    std::size_t warmUp(const DrawItem& item);
    void endWarmUp();
    static constexpr std::size_t kFirstDrawCost = 50000;
    // A scene was replaced: the materials it drew with are gone.
    void forgetWarmUps() { m_warmMaterials.clear(); }
    void renderCamera(const Camera& camera, RenderContext& context, const PassLighting& lighting);
    void drawUi(const UiDrawList& list, const glm::mat4& matrix, bool depthTest);
    void drawScreenColor(const glm::vec4& color, const glm::vec4& pixelRect);
    // Resolves the frame; presents it to the window when one is given.
    void endFrame(Window* present);
    bool readPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size);
    glm::ivec2 size() const { return m_size; }
    // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    const std::string& deviceName() const { return m_deviceName; }
    // A CPU rasteriser (Mesa llvmpipe or softpipe, SwiftShader).
    bool software() const;
    // Waits until the GPU has finished every command given so far.
    void finish();
    // Frames given to the GPU and not yet known to be finished; endFrame() keeps it at most
    // kFramesInFlight, waiting for the oldest when needed.
    static constexpr std::size_t kFramesInFlight = 2;
    std::size_t framesInFlight() const { return m_inFlightCount; }

    FrameStats stats;

private:
    struct ProgramInfo {
        std::uint32_t program = 0;
        std::vector<int> locations;    // per shader property
        std::vector<int> textureUnits; // per shader property, -1 for non-textures
        int matrix = -1;
        const Material* boundMaterial = nullptr;
        std::uint64_t boundVersion = 0;
        bool drawn = false; // by a warm-up
    };
    struct Batch {
        const DrawItem* item;
        std::uint32_t firstInstance;
        std::uint32_t instanceCount;
    };

    ProgramInfo* program(const Shader& shader);
    void prepareMesh(const Mesh& mesh);
    void bindTexture(int unit, const Texture* texture);
    void applyState(const Material& material);
    void bindMaterial(ProgramInfo& info, const Material& material);
    void uploadFrameData(const Camera* camera, const RenderContext* context, const PassLighting& lighting,
                         const glm::vec4& pixelRect);
    void drawBatches(const std::vector<Batch>& batches, std::size_t from, std::size_t to);
    // The model matrix attributes read the instance buffer from this instance on.
    void pointModelAt(std::uint32_t firstInstance);
    // The model matrix attributes read one constant matrix (a single draw).
    void setModelConstant(const glm::mat4& model);
    // The bound material over the whole viewport, through the shared screen quad.
    void drawScreenQuad();
    void releasePending();
    void destroyTarget();
    void waitOldestFrame();

    std::uint64_t m_context = 0;
    std::string m_deviceName;
    glm::ivec2 m_size{0};
    int m_samples = 0;
    std::uint32_t m_resolvedFbo = 0, m_resolvedColor = 0, m_resolvedDepth = 0;
    std::uint32_t m_msaaFbo = 0, m_msaaColor = 0, m_msaaDepth = 0;
    std::uint32_t m_frameUbo = 0;
    std::uint32_t m_instanceVbo = 0;
    std::size_t m_instanceCapacity = 0;
    std::uint32_t m_uiVao = 0, m_uiVbo = 0, m_uiIbo = 0;
    std::size_t m_uiVboCapacity = 0, m_uiIboCapacity = 0;
    std::unordered_map<std::uint64_t, ProgramInfo> m_programs;
    MeshPtr m_screenQuad;
    MaterialPtr m_uiMaterial;
    MaterialPtr m_screenColorMaterial;
    std::vector<const DrawItem*> m_sorted;
    std::vector<Batch> m_batches;
    std::vector<glm::mat4> m_instances;
    std::vector<float> m_scratch;
    std::vector<std::uint32_t> m_scratchIndices;
    const Texture* m_boundTextures[16] = {};
    // Materials drawn with at least once (pipelines the driver has built). An address reused by a
    // later material only skips that one's warm-up.
    std::unordered_set<const Material*> m_warmMaterials;
    std::uint32_t m_currentProgram = 0;
    // The render state last applied; -1 forces the next apply.
    int m_blend = -1, m_cull = -1, m_depthTest = -1, m_depthWrite = -1;
    // One fence (a GLsync) per frame in flight, a ring from the oldest.
    std::array<void*, kFramesInFlight + 1> m_inFlight{};
    std::size_t m_inFlightFirst = 0, m_inFlightCount = 0;
};

} // namespace Corvane::Velomir::Platform
