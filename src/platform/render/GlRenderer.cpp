/*
 * Draws frames into an offscreen target on GL ES 3: camera scenes, UI lists and flat colour
 * overlays, then copies the result to a window when one is given. A frame runs from beginFrame,
 * through the passes, to endFrame, with a ring of fences keeping the CPU from running far ahead.
 * Each draw resolves a shader to a program, sends material values, uploads the mesh or textures if
 * they changed, then issues the call. Programs, meshes and textures record the context that made
 * them, so a new context rebuilds them on first use. Blend, cull, depth, program and texture
 * bindings are cached in members that must match the real GL state.
 */
#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Gl.h"
#include "platform/render/GpuInternal.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/VertexAttributes.h"
#include "platform/render/Window.h"

namespace Corvane::Velomir::Platform {

namespace {

// Mirrors the FrameData uniform block of the shaders field by field. It uses only mat4 and vec4,
// whose std140 layout has no hidden padding: three matrices of 64 bytes plus seven vectors of 16
// give 192 + 112 = 304. A vec3 or a loose float here would break that match.
struct FrameDataBlock {
    glm::mat4 viewProj;
    glm::mat4 view;
    glm::mat4 invViewProj;
    glm::vec4 cameraPos;
    glm::vec4 lightDir;
    glm::vec4 lightColor;
    glm::vec4 ambient;
    glm::vec4 fogColor;
    glm::vec4 fogParams;
    glm::vec4 time;
};
static_assert(sizeof(FrameDataBlock) == 304, "FrameData must match its std140 layout");

// The uniform buffer binding point shared by init(), which attaches the buffer to it, and
// program(), which points each shader's block at it.
constexpr GLuint kFrameBinding = 0;
// The layout prepareMesh() writes and describes to GL: 12 floats, so 48 bytes per vertex. Changing
// it means changing the attribute offsets and the fill loop there as well.
constexpr int kMeshStride = 12; // floats: position 3, normal 3, colour 4, uv 2

// Returns the shader's name, or 0 with the driver's message in `log`. On success `log` is left
// alone, and the caller has to delete the shader.
GLuint compileShader(GLenum type, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one character, because a driver may report a log length of 0 and the buffer
        // must still be valid.
        std::string text(static_cast<std::size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, text.data());
        log = text;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// These values belong to the context, not to a vertex array, so setting them once in init() serves
// every vertex array that leaves the attribute disabled.
void setAttribDefaults() {
    // Attributes a mesh does not feed read these constants.
    glVertexAttrib4f(VertexAttribute::Normal, 0, 1, 0, 0);
    glVertexAttrib4f(VertexAttribute::Color, 1, 1, 1, 1);
}

} // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    // The context id is set only after the version check in init() passes, so without one there
    // are no GL objects to delete.
    if (!m_context)
        return;
    // Fences are deleted by waiting for them, oldest first, which also lets the queued frames
    // finish before their buffers go.
    while (m_inFlightCount > 0)
        waitOldestFrame();
    releasePending();
    for (auto& [id, info] : m_programs)
        if (info.program)
            glDeleteProgram(info.program);
    destroyTarget();
    // GL ignores the name 0 when deleting, so a partly finished init() needs no special case here.
    GLuint buffers[] = {m_frameUbo, m_instanceVbo, m_uiVbo, m_uiIbo};
    glDeleteBuffers(4, buffers);
    glDeleteVertexArrays(1, &m_uiVao);
    // Everything else made by this context dies with it; stale names in resources are ignored.
    Gpu::setCurrentContext(0);
}

// Must run with the GL context current and before any other call that touches GL. Fails with a
// message in `error` when the version is too low or a GL error was recorded.
bool GlRenderer::init(std::string& error) {
    if (Gl::Version() < 30) {
        error = "OpenGL ES 3.0 is not available";
        return false;
    }
    // Meshes, textures and programs compare their stored context with this id. A new id makes
    // anything uploaded under an earlier one count as absent, so its old names are not used again.
    m_context = Gpu::newContextId();
    if (const GLubyte* name = glGetString(GL_RENDERER))
        m_deviceName = reinterpret_cast<const char*>(name);
    Gpu::setCurrentContext(m_context);

    glGenBuffers(1, &m_frameUbo);
    glBindBuffer(GL_UNIFORM_BUFFER, m_frameUbo);
    // Storage only. uploadFrameData() overwrites the contents for each camera.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameDataBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, m_frameUbo);
    glGenBuffers(1, &m_instanceVbo);
    // Slot 0 always holds the identity: screen-space draws point their (unused) instance
    // attributes at it.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    // Room for 256 matrices of 64 bytes, 16384 bytes in all. renderCamera() enlarges it when a
    // frame needs more.
    m_instanceCapacity = 256 * sizeof(glm::mat4);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instanceCapacity), nullptr, GL_STREAM_DRAW);
    glm::mat4 identity(1.0f);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof identity, glm::value_ptr(identity));

    glGenVertexArrays(1, &m_uiVao);
    glGenBuffers(1, &m_uiVbo);
    glGenBuffers(1, &m_uiIbo);
    glBindVertexArray(m_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
    // The index buffer binding is recorded in the bound vertex array, so drawUi() gets this buffer
    // back just by binding m_uiVao. The vertex buffer binding is not recorded that way; only the
    // attribute pointers remember it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uiIbo);
    constexpr GLsizei uiStride = sizeof(UiVertex);
    glEnableVertexAttribArray(VertexAttribute::Position);
    glVertexAttribPointer(VertexAttribute::Position, 3, GL_FLOAT, GL_FALSE, uiStride,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(VertexAttribute::Uv);
    glVertexAttribPointer(VertexAttribute::Uv, 2, GL_FLOAT, GL_FALSE, uiStride,
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(VertexAttribute::Color);
    glVertexAttribPointer(VertexAttribute::Color, 4, GL_FLOAT, GL_FALSE, uiStride,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    // Unbound so that a later index buffer binding cannot replace the one recorded in the UI's
    // vertex array.
    glBindVertexArray(0);

    glFrontFace(GL_CW); // meshes wind clockwise seen from their front
    // Rows are tightly packed. With GL's default of 4, a one-byte-per-pixel texture 5 pixels wide
    // would be read as if each row took 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    setAttribDefaults();

    m_screenQuad = Meshes::screenQuad();
    m_uiMaterial = Material::create("Velomir/UI");
    m_screenColorMaterial = Material::create("Velomir/ScreenColor");
    m_instances.reserve(1024);
    // GL errors stay recorded until read, so this one check covers all the calls above it.
    if (glGetError() != GL_NO_ERROR) {
        error = "GL errors while setting up the renderer";
        return false;
    }
    return true;
}

// Deletes the GL names that resources have handed back. Deletion is put off to here, where the
// context is known to be current: at the start of a frame and in the destructor.
void GlRenderer::releasePending() {
    auto& pending = Gpu::pendingReleases();
    for (const auto& p : pending) {
        GLuint name = p.name;
        switch (p.kind) {
        case Gpu::Kind::Buffer:
            glDeleteBuffers(1, &name);
            break;
        case Gpu::Kind::VertexArray:
            glDeleteVertexArrays(1, &name);
            break;
        case Gpu::Kind::Texture:
            glDeleteTextures(1, &name);
            // The cache compares texture addresses, and a new texture may get the address of a
            // destroyed one. GL also unbinds a texture it deletes. Forgetting every unit forces a
            // real bind next time.
            for (auto& t : m_boundTextures)
                t = nullptr;
            break;
        case Gpu::Kind::Program:
            glDeleteProgram(name);
            break;
        case Gpu::Kind::Framebuffer:
            glDeleteFramebuffers(1, &name);
            break;
        case Gpu::Kind::Renderbuffer:
            glDeleteRenderbuffers(1, &name);
            break;
        }
    }
    pending.clear();
}

// Also called when there is no target yet, as deleting the name 0 does nothing. The names are
// zeroed afterwards because beginFrame() and readPixels() take a zero m_resolvedFbo to mean that
// no target exists.
void GlRenderer::destroyTarget() {
    GLuint fbos[] = {m_resolvedFbo, m_msaaFbo};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {m_resolvedDepth, m_msaaColor, m_msaaDepth};
    glDeleteRenderbuffers(3, rbs);
    glDeleteTextures(1, &m_resolvedColor);
    m_resolvedFbo = m_msaaFbo = m_resolvedColor = m_resolvedDepth = m_msaaColor = m_msaaDepth = 0;
}

// Prepares the target for a frame of `size` pixels and clears it. With samples above 0 the scene
// is drawn into multisampled renderbuffers that endFrame() resolves; with 0 it goes straight into
// the resolved framebuffer.
void GlRenderer::beginFrame(glm::ivec2 size, int samples) {
    releasePending();
    stats = {};
    // GL cannot complete a framebuffer with a zero side, so a size of 0 by 0 becomes 1 by 1.
    size = glm::max(size, glm::ivec2(1));
    if (samples > 0) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Clamped before the comparison below. If 16 samples are asked for and the driver allows
        // 4, m_samples holds 4 and the next frame still matches, instead of rebuilding the target
        // every time.
        samples = std::min(samples, static_cast<int>(maxSamples));
    }
    if (size != m_size || samples != m_samples || !m_resolvedFbo) {
        destroyTarget();
        m_size = size;
        m_samples = samples;
        glGenFramebuffers(1, &m_resolvedFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_resolvedFbo);
        glGenTextures(1, &m_resolvedColor);
        glBindTexture(GL_TEXTURE_2D, m_resolvedColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // GL's default minification filter needs mipmaps, which this texture does not have.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_resolvedColor, 0);
        // Binding the colour texture above replaced whatever the active unit held. Which unit that
        // was is not tracked, so all entries are forgotten.
        for (auto& t : m_boundTextures)
            t = nullptr;
        // The depth buffer goes with the framebuffer the scene is drawn into. When multisampling,
        // the resolved framebuffer receives only colour.
        if (samples == 0) {
            glGenRenderbuffers(1, &m_resolvedDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, m_resolvedDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      m_resolvedDepth);
        } else {
            glGenFramebuffers(1, &m_msaaFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFbo);
            glGenRenderbuffers(1, &m_msaaColor);
            glBindRenderbuffer(GL_RENDERBUFFER, m_msaaColor);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msaaColor);
            glGenRenderbuffers(1, &m_msaaDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, m_msaaDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      m_msaaDepth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::error("The frame's render target is incomplete");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_samples > 0 ? m_msaaFbo : m_resolvedFbo);
    glViewport(0, 0, m_size.x, m_size.y);
    // glClear obeys the scissor box and the colour and depth masks, and the previous frame may
    // have left any of them restricted. They are opened first so the whole target is cleared, and
    // m_depthWrite is updated with them so applyState() does not skip a needed change.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_depthWrite = 1;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Resolves multisampling, shows the image in `present` if there is one, and queues a fence for the
// frame. With a null window the image just stays in the resolved framebuffer, where readPixels()
// finds it.
void GlRenderer::endFrame(Window* present) {
    if (m_samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolvedFbo);
        // GL ES requires equal source and destination rectangles when reading from a multisampled
        // framebuffer, so this step cannot scale. Any stretch to the window's size happens in the
        // second blit.
        glBlitFramebuffer(0, 0, m_size.x, m_size.y, 0, 0, m_size.x, m_size.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    if (present) {
        glm::ivec2 window = present->drawableSize();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolvedFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, m_size.x, m_size.y, 0, 0, window.x, window.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        present->swap();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_resolvedFbo);
    // Nothing else bounds how far the CPU runs ahead headless (no swap waits for the screen), and
    // a software rasteriser then queues frames, with all their buffers, without limit.
    if (m_inFlightCount == m_inFlight.size())
        waitOldestFrame();
    // The ring slot after the newest entry. In a ring of four with the oldest at 3 and two in use,
    // the slot is (3 + 2) % 4 = 1. The full-ring check above keeps this from overwriting a fence
    // still waiting.
    m_inFlight[(m_inFlightFirst + m_inFlightCount++) % m_inFlight.size()] =
        glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Sends the commands and the fence to the GPU now, so the frame is under way before the loop
    // below may wait for an older one.
    glFlush();
    while (m_inFlightCount > kFramesInFlight)
        waitOldestFrame();
}

// Takes the oldest fence out of the ring, waits for it within limits and deletes it.
void GlRenderer::waitOldestFrame() {
    if (m_inFlightCount == 0)
        return;
    GLsync fence = static_cast<GLsync>(m_inFlight[m_inFlightFirst]);
    // The entry leaves the ring before any wait or early return. Each call therefore lowers the
    // count by one, which is what ends the callers' loops even when a fence is null or never
    // signals.
    m_inFlightFirst = (m_inFlightFirst + 1) % m_inFlight.size();
    --m_inFlightCount;
    if (!fence)
        return;
    // Seconds per try; a lost context or a hung driver gives up on this frame rather than the game.
    // WebGL never blocks on a fence (its longest wait is 0): the browser paces the frames itself.
    constexpr GLuint64 kTimeout = Gl::kBlockingWaits ? 1'000'000'000 : 0;
    // A timeout is the only result that leads to another try. With blocking waits this gives up
    // after about five seconds; with a zero timeout it is five quick polls.
    for (int attempt = 0; attempt < 5; ++attempt) {
        GLenum result = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kTimeout);
        if (result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED || result == GL_WAIT_FAILED)
            break;
    }
    // Deleting a fence that has not signalled yet is allowed, so giving up leaks nothing.
    glDeleteSync(fence);
}

// Blocks until the GPU has done everything submitted. The fences have signalled by then, so
// emptying the ring costs little.
void GlRenderer::finish() {
    glFinish();
    while (m_inFlightCount > 0)
        waitOldestFrame();
}

// Looks for the names of known CPU rasterisers in the renderer string read by init(). Before
// init() the string is empty and the answer is false.
bool GlRenderer::software() const {
    for (const char* cpu : {"llvmpipe", "softpipe", "SwiftShader"})
        if (m_deviceName.find(cpu) != std::string::npos)
            return true;
    return false;
}

// Copies the resolved image as four bytes per pixel, with the bottom row first as GL stores it.
// Call it after endFrame(): when multisampling, the current frame reaches this framebuffer only
// through the resolve. Returns false without a target or when a GL error is recorded.
bool GlRenderer::readPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) {
    if (!m_resolvedFbo)
        return false;
    size = m_size;
    // The rows fit without gaps because init() sets the pack alignment to 1; 1280 by 720 pixels
    // take 3,686,400 bytes.
    rgba.resize(static_cast<std::size_t>(m_size.x) * static_cast<std::size_t>(m_size.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolvedFbo);
    glReadPixels(0, 0, m_size.x, m_size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, m_resolvedFbo);
    return glGetError() == GL_NO_ERROR;
}

// ---- resources

void GlRenderer::prepareShaders() {
    // Builds programs ahead of their first draw. The results can be ignored, since program() logs
    // and remembers a failure itself.
    for (const std::shared_ptr<Shader>& shader : Shader::all())
        program(*shader);
}

// Returns the built program of a shader, compiling it the first time it is asked for in this
// context, or null when it does not build. Callers skip the draw on null.
GlRenderer::ProgramInfo* GlRenderer::program(const Shader& shader) {
    auto& gpu = shader.gpu();
    auto it = m_programs.find(shader.id());
    // A failed build is kept as an entry with program 0, so it returns null here at once and is
    // neither compiled nor logged again on each draw.
    if (it != m_programs.end() && gpu.context == m_context)
        return it->second.program ? &it->second : nullptr;
    if (gpu.context == m_context && gpu.failed)
        return nullptr;

    ProgramInfo info;
    std::string log;
    const std::string& prelude = BuiltinShaders::prelude();
    GLuint vs = compileShader(GL_VERTEX_SHADER, prelude + shader.desc().vertexSource, log);
    // Compiled only when the vertex stage succeeded, so `log` keeps the message of the first stage
    // that failed.
    GLuint fs = vs ? compileShader(GL_FRAGMENT_SHADER, prelude + shader.desc().fragmentSource, log) : 0;
    GLuint prog = 0;
    if (vs && fs) {
        prog = glCreateProgram();
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        glLinkProgram(prog);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            GLint len = 0;
            glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
            log.assign(static_cast<std::size_t>(std::max(len, 1)), '\0');
            glGetProgramInfoLog(prog, len, nullptr, log.data());
            glDeleteProgram(prog);
            prog = 0;
        }
    }
    // The linked program no longer needs its shader objects. GL keeps an attached shader until the
    // program itself is deleted, so they can be dropped now.
    if (vs)
        glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);
    gpu.context = m_context;
    if (!prog) {
        gpu.failed = true;
        Log::error("Shader '" + shader.name() + "' does not build: " + log);
        m_programs[shader.id()] = info;
        return nullptr;
    }
    gpu.program = prog;
    gpu.failed = false;
    info.program = prog;
    GLuint block = glGetUniformBlockIndex(prog, "FrameData");
    // A shader that does not use the block has no index for it, which is no error.
    if (block != GL_INVALID_INDEX)
        glUniformBlockBinding(prog, block, kFrameBinding);
    // glUniform1i writes to the program in use, so it has to be current before the samplers are
    // assigned. The cached name is updated too, or bindMaterial() could skip a needed switch.
    glUseProgram(prog);
    m_currentProgram = prog;
    int unit = 0;
    // `locations` and `textureUnits` get one entry per property, in the same order, so
    // bindMaterial() can index all three lists alike. Properties of type texture, float, texture
    // get units 0, -1 and 1. A sampler the linker removed still uses up its unit.
    for (const auto& p : shader.properties()) {
        GLint loc = glGetUniformLocation(prog, propertyName(p.id).c_str());
        info.locations.push_back(loc);
        if (p.type == PropertyType::Texture) {
            info.textureUnits.push_back(unit);
            if (loc >= 0)
                glUniform1i(loc, unit);
            ++unit;
        } else {
            info.textureUnits.push_back(-1);
        }
    }
    // Stays -1 for shaders without this uniform; drawUi() checks for that before setting it.
    info.matrix = glGetUniformLocation(prog, "u_matrix");
    return &(m_programs[shader.id()] = std::move(info));
}

// Brings a mesh's buffers up to date and leaves its vertex array bound. The draw and the model
// attribute calls that follow rely on that binding.
void GlRenderer::prepareMesh(const Mesh& mesh) {
    auto& g = mesh.gpu();
    if (g.context != m_context) {
        // Names from another context mean nothing in this one, so they are dropped without being
        // deleted.
        g = {};
        g.context = m_context;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        constexpr GLsizei stride = kMeshStride * sizeof(float);
        auto attribute = [](GLuint location, GLint size, std::size_t firstFloat) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(firstFloat * sizeof(float)));
        };
        attribute(VertexAttribute::Position, 3, 0);
        attribute(VertexAttribute::Normal, 3, 3);
        attribute(VertexAttribute::Color, 4, 6);
        attribute(VertexAttribute::Uv, 2, 10);
        // The model matrix takes one attribute per column, and the divisor 1 advances it per
        // instance instead of per vertex. The buffer pointers are set later by pointModelAt(), or
        // the arrays are switched off by setModelConstant().
        for (GLuint i = 0; i < VertexAttribute::ModelColumns; ++i) {
            glEnableVertexAttribArray(VertexAttribute::Model + i);
            glVertexAttribDivisor(VertexAttribute::Model + i, 1);
        }
    } else {
        glBindVertexArray(g.vao);
    }
    // The version is the only sign of a change, so edited mesh data reaches the GPU only if the
    // mesh's version moved with it.
    if (g.uploadedVersion == mesh.version())
        return;
    const std::size_t n = mesh.positions.size();
    // Normals count only when there is one for each position. Colours and texture coordinates may
    // be shorter, and the vertices beyond their end get white and zero.
    bool haveNormals = mesh.normals.size() == n;
    m_scratch.resize(n * kMeshStride);
    for (std::size_t i = 0; i < n; ++i) {
        float* v = &m_scratch[i * kMeshStride];
        const glm::vec3& p = mesh.positions[i];
        glm::vec3 nrm = haveNormals ? mesh.normals[i] : glm::vec3(0, 1, 0);
        glm::vec4 c = i < mesh.colors.size() ? mesh.colors[i] : glm::vec4(1.0f);
        glm::vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0.0f);
        v[0] = p.x, v[1] = p.y, v[2] = p.z;
        v[3] = nrm.x, v[4] = nrm.y, v[5] = nrm.z;
        v[6] = c.r, v[7] = c.g, v[8] = c.b, v[9] = c.a;
        v[10] = uv.x, v[11] = uv.y;
    }
    if (!haveNormals && n > 0) {
        // The mesh is const here, so the missing normals are computed on a copy and written over
        // the placeholder ones in the scratch buffer.
        Mesh copy = mesh;
        copy.recalculateNormals();
        for (std::size_t i = 0; i < n; ++i) {
            float* v = &m_scratch[i * kMeshStride];
            v[3] = copy.normals[i].x, v[4] = copy.normals[i].y, v[5] = copy.normals[i].z;
        }
    }
    GLenum usage = mesh.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // The vertex array does not restore this binding, so the vertex buffer is bound again before
    // the upload. The index buffer below needs no such line because the vertex array bound above
    // carries it.
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    std::size_t vbytes = m_scratch.size() * sizeof(float);
    // A dynamic mesh keeps its storage while the data fits. One that shrinks from 100 vertices
    // (4800 bytes) to 80 (3840) is updated in place and its capacity stays 4800. A static mesh
    // gets storage of the exact size on each upload.
    if (vbytes > g.vertexCapacity || !mesh.dynamic) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), m_scratch.data(), usage);
        g.vertexCapacity = vbytes;
    } else if (vbytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), m_scratch.data());
    }
    std::size_t ibytes = mesh.indices.size() * sizeof(std::uint32_t);
    if (ibytes > g.indexCapacity || !mesh.dynamic) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), mesh.indices.data(), usage);
        g.indexCapacity = ibytes;
    } else if (ibytes > 0) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), mesh.indices.data());
    }
    g.uploadedVersion = mesh.version();
}

// Makes `texture` current on a unit, uploading it first if it is new to this context or its pixels
// changed. A null texture stands for plain white.
void GlRenderer::bindTexture(int unit, const Texture* texture) {
    if (!texture)
        texture = Texture::white().get();
    auto& g = texture->gpu();
    bool fresh = g.context != m_context;
    // Nothing to do only if the unit already holds this texture and no pixels wait for upload. A
    // positive w in the dirty rectangle is what marks waiting pixels.
    if (!fresh && m_boundTextures[unit] == texture && texture->dirty().w == 0)
        return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    if (!fresh && g.uploaded && texture->dirty().w > 0) {
        // The frames still in flight may read this texture, and writing into it would wait for
        // them (a software rasteriser waits for its whole queue: tens of milliseconds when a text
        // shows new letters). It gets new storage instead; the old goes once they are done.
        Gpu::release(Gpu::Kind::Texture, g.texture, g.context);
        fresh = true;
        for (auto& bound : m_boundTextures)
            if (bound == texture)
                bound = nullptr;
    }
    if (fresh) {
        // Clearing the record also clears its uploaded state, so the block below fills the new
        // texture.
        g = {};
        g.context = m_context;
        glGenTextures(1, &g.texture);
    }
    glBindTexture(GL_TEXTURE_2D, g.texture);
    m_boundTextures[unit] = texture;
    const auto& d = texture->dirty();
    // The whole image is sent even when only part of it is dirty, because the storage is new and
    // holds nothing yet.
    if (!g.uploaded || d.w > 0) {
        bool alpha = texture->format() == TextureFormat::Alpha8;
        if (alpha && !Gl::kTextureSwizzle) {
            // Without swizzles (WebGL 2) a coverage atlas goes up as luminance one with the coverage
            // as alpha, which samples the same: white, the coverage in alpha.
            static std::vector<std::uint8_t> expanded;
            const std::vector<std::uint8_t>& coverage = texture->pixels();
            expanded.resize(coverage.size() * 2);
            for (std::size_t i = 0; i < coverage.size(); ++i) {
                // A coverage of 128 becomes the pair 255, 128. The buffer is static so that its
                // memory is reused from one upload to the next.
                expanded[2 * i] = 255;
                expanded[2 * i + 1] = coverage[i];
            }
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, texture->width(), texture->height(), 0,
                         GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, expanded.data());
        } else {
            GLenum internal = alpha ? GL_R8 : GL_RGBA8;
            GLenum format = alpha ? GL_RED : GL_RGBA;
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), texture->width(), texture->height(),
                         0, format, GL_UNSIGNED_BYTE, texture->pixels().data());
        }
        // Wrap and filter are read only during an upload. Changing them on a texture that is
        // already uploaded shows no effect until its pixels are next marked dirty.
        GLint wrap = texture->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        GLint mag = texture->filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
        GLint min = texture->filter == TextureFilter::Nearest  ? GL_NEAREST
                    : texture->filter == TextureFilter::Linear ? GL_LINEAR
                                                               : GL_LINEAR_MIPMAP_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        if (alpha && Gl::kTextureSwizzle) {
            // Coverage atlases sample as white with the coverage in alpha.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        }
        g.uploaded = true;
        // Mipmaps are built from the level just uploaded, so this has to come after glTexImage2D,
        // and only the trilinear filter reads them.
        if (texture->filter == TextureFilter::Trilinear)
            glGenerateMipmap(GL_TEXTURE_2D);
        texture->clearDirty();
    }
}

// Sets blending, culling and depth state, calling GL only for what differs from the cached value.
// Code elsewhere that changes one of these states has to update its cached member as well, or the
// next material may be drawn with the wrong state.
void GlRenderer::applyState(const Material& m) {
    int blend = static_cast<int>(m.blend);
    if (blend != m_blend) {
        m_blend = blend;
        switch (m.blend) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that the target's coverage adds up correctly. A source
            // alpha of 0.5 over an opaque pixel gives 0.5 + 1 * 0.5 = 1; with the colour factors
            // it would give 0.25 + 0.5 = 0.75 and leave a hole.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // Adds the colour weighted by its alpha and keeps the target's alpha as it was.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Premultiplied:
            glEnable(GL_BLEND);
            // The colour already contains its alpha, so it is added unscaled.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Multiply:
            glEnable(GL_BLEND);
            // The result is source times target colour, with the target's alpha kept.
            glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
            break;
        }
    }
    int cull = static_cast<int>(m.cull);
    if (cull != m_cull) {
        m_cull = cull;
        if (m.cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(m.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
    }
    int depthTest = m.depthTest ? 1 : 0;
    if (depthTest != m_depthTest) {
        m_depthTest = depthTest;
        if (m.depthTest) {
            glEnable(GL_DEPTH_TEST);
            // Less-or-equal rather than GL's default of less, so that a sky drawn at the far plane
            // still passes against the cleared depth of 1.
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
    }
    int depthWrite = m.depthWrite ? 1 : 0;
    if (depthWrite != m_depthWrite) {
        m_depthWrite = depthWrite;
        glDepthMask(m.depthWrite ? GL_TRUE : GL_FALSE);
    }
}

// Makes the program current and sends the material's state, textures and values. `info` must
// belong to the material's own shader, since its lists are indexed by that shader's properties.
void GlRenderer::bindMaterial(ProgramInfo& info, const Material& material) {
    if (info.program != m_currentProgram) {
        glUseProgram(info.program);
        m_currentProgram = info.program;
    }
    applyState(material);
    const auto& props = material.shader()->properties();
    // GL keeps uniform values per program, so the last material is remembered in the program's own
    // record. Switching to another program and back does not force the values to be sent again.
    bool same = info.boundMaterial == &material && info.boundVersion == material.version();
    for (std::size_t i = 0; i < props.size(); ++i) {
        const ShaderProperty& p = props[i];
        const Material::Value* v = material.find(p.id);
        if (p.type == PropertyType::Texture) {
            // Textures are bound per unit, so they are re-checked even for the same material.
            bindTexture(info.textureUnits[i], v ? v->texture.get() : nullptr);
            continue;
        }
        // A location of -1 means the linker removed the uniform.
        if (same || info.locations[i] < 0)
            continue;
        // A property the material does not set is sent with the shader's default, so a value left
        // by the previous material does not stay in the program.
        glm::vec4 value = v ? v->value : p.defaultValue;
        if (p.type == PropertyType::Float)
            glUniform1f(info.locations[i], value.x);
        else
            glUniform4f(info.locations[i], value.x, value.y, value.z, value.w);
    }
    info.boundMaterial = &material;
    info.boundVersion = material.version();
}

// Fills the uniform block that the shaders read. Without a context the matrices become identities,
// so positions count as clip coordinates.
void GlRenderer::uploadFrameData(const Camera* camera, const RenderContext* context,
                                 const PassLighting& lighting, const glm::vec4& pixelRect) {
    FrameDataBlock f{};
    if (context) {
        f.viewProj = context->viewProjection;
        f.view = context->view;
        f.invViewProj = glm::inverse(context->viewProjection);
        f.cameraPos = glm::vec4(context->cameraPosition, 1.0f);
    } else {
        f.viewProj = f.view = f.invViewProj = glm::mat4(1.0f);
    }
    (void)camera;
    // The w component tells the shader whether there is a light at all.
    f.lightDir = glm::vec4(glm::normalize(lighting.lightDirection), lighting.hasLight ? 1.0f : 0.0f);
    f.lightColor = glm::vec4(lighting.lightColor, 1.0f);
    f.ambient = lighting.environment.ambientColor;
    const FogSettings& fog = lighting.environment.fog;
    f.fogColor = fog.color;
    // The mode travels as a float so that the block can stay made of vec4 only.
    f.fogParams = {static_cast<float>(fog.mode), fog.start, fog.end, fog.density};
    // The last two components carry the width and height of the rectangle in pixels.
    f.time = {lighting.time, lighting.unscaledTime, pixelRect.z, pixelRect.w};
    glBindBuffer(GL_UNIFORM_BUFFER, m_frameUbo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof f, &f);
}

// ---- passes

void GlRenderer::renderCamera(const Camera& camera, RenderContext& context, const PassLighting& lighting) {
    ++stats.cameras;
    stats.culled += static_cast<int>(context.culled);
    glm::vec4 r = camera.pixelRect();
    auto x = static_cast<GLint>(r.x), y = static_cast<GLint>(r.y);
    auto w = static_cast<GLsizei>(r.z), h = static_cast<GLsizei>(r.w);
    glViewport(x, y, w, h);
    uploadFrameData(&camera, &context, lighting, r);

    // Clear inside the camera's rectangle only.
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport and follows only the scissor box, so without it a camera with a
    // partial rectangle would wipe out its neighbours.
    glScissor(x, y, w, h);
    // Transparent draws of an earlier camera may have left depth writes off, and then glClear
    // would not touch the depth buffer.
    glDepthMask(GL_TRUE);
    m_depthWrite = 1;
    const Material* sky =
        camera.clear == CameraClear::Sky && camera.skyMaterial ? camera.skyMaterial.get() : nullptr;
    switch (camera.clear) {
    case CameraClear::Sky:
    case CameraClear::SolidColor:
        // A sky camera clears to the background colour as well. That is what remains if it has no
        // sky material or the sky's shader does not build.
        glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b,
                     camera.backgroundColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::Nothing:
        break;
    }
    glDisable(GL_SCISSOR_TEST);

    // Sort: opaque by state so that equal draws merge, transparent back to front.
    m_sorted.clear();
    for (const auto& item : context.items)
        m_sorted.push_back(&item);
    // The sequence decides ties, so the order is the same each time even though std::sort does not
    // keep equal elements in place.
    std::sort(m_sorted.begin(), m_sorted.end(), [](const DrawItem* a, const DrawItem* b) {
        int qa = a->material->renderQueue, qb = b->material->renderQueue;
        bool ta = qa >= RenderQueue::Transparent, tb = qb >= RenderQueue::Transparent;
        // All opaque items come before the transparent ones. The split around the sky further down
        // depends on this.
        if (ta != tb)
            return !ta;
        if (!ta) {
            if (qa != qb)
                return qa < qb;
            // Grouping by shader, then material, mesh and submesh puts equal draws next to each
            // other, and only neighbours are merged below.
            std::uint64_t sa = a->material->shader()->id(), sb = b->material->shader()->id();
            if (sa != sb)
                return sa < sb;
            if (a->materialOrder != b->materialOrder)
                return a->materialOrder < b->materialOrder;
            if (a->meshOrder != b->meshOrder)
                return a->meshOrder < b->meshOrder;
            if (a->subMesh != b->subMesh)
                return a->subMesh < b->subMesh;
            return a->sequence < b->sequence;
        }
        if (qa != qb)
            return qa < qb;
        if (a->sortingOrder != b->sortingOrder)
            return a->sortingOrder < b->sortingOrder;
        // Farther first: with the same queue and sorting order, an item at distance 12 is drawn
        // before one at 5, which then blends over it.
        if (a->distance != b->distance)
            return a->distance > b->distance;
        return a->sequence < b->sequence;
    });

    // Merge runs of the same mesh and material into instanced draws; slot 0 holds the identity for
    // screen-space draws.
    m_instances.clear();
    m_instances.push_back(glm::mat4(1.0f));
    m_batches.clear();
    // Only an item equal to the one just before it joins a batch, so merging does not disturb the
    // sorted order. For the items A, A, B the matrices take slots 1, 2 and 3: A's batch starts at
    // 1 with two instances and B's at 3 with one.
    for (const DrawItem* item : m_sorted) {
        bool screen = item->material->shader()->desc().input == VertexInput::ScreenQuad;
        if (!screen && !m_batches.empty()) {
            const DrawItem* last = m_batches.back().item;
            if (last->mesh == item->mesh && last->subMesh == item->subMesh &&
                last->material == item->material && !item->mesh->dynamic) {
                m_instances.push_back(item->model);
                ++m_batches.back().instanceCount;
                continue;
            }
        }
        m_batches.push_back({item, static_cast<std::uint32_t>(screen ? 0 : m_instances.size()), 1});
        if (!screen)
            m_instances.push_back(item->model);
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    std::size_t bytes = m_instances.size() * sizeof(glm::mat4);
    if (bytes > m_instanceCapacity) {
        // At least doubles, so a slowly growing scene does not reallocate every frame. From 16384
        // bytes, 300 matrices need 19200 and get 32768. The new storage is empty, and the upload
        // below refills it, slot 0 included.
        m_instanceCapacity = std::max(bytes, m_instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_instances.data());

    // The sky after the opaque scene, depth-tested at the far plane: it shades only what nothing
    // covers (on a software rasteriser the full-screen gradient under the ground was a large part
    // of the fill), and the transparent draws blend over it as before.
    std::size_t opaque = 0;
    // The sort put the opaque batches first, so the first transparent one ends the count.
    while (opaque < m_batches.size() &&
           m_batches[opaque].item->material->renderQueue < RenderQueue::Transparent)
        ++opaque;
    drawBatches(m_batches, 0, opaque);
    if (sky) {
        if (ProgramInfo* info = program(*sky->shader())) {
            bindMaterial(*info, *sky);
            drawScreenQuad();
        }
    }
    drawBatches(m_batches, opaque, m_batches.size());
    glBindVertexArray(0);
}

// Whether a draw of this item would need no new upload of its mesh and its material was drawn or
// warmed before. The material is looked up by address.
bool GlRenderer::isWarm(const DrawItem& item) const {
    if (!m_warmMaterials.contains(item.material))
        return false;
    if (item.material->shader()->desc().input == VertexInput::ScreenQuad)
        return true;
    const auto& g = item.mesh->gpu();
    return g.context == m_context && g.uploadedVersion == item.mesh->version();
}

// Limits the warm-up draws to the bottom left pixel of the target. Call it before warmUp() and
// finish with endWarmUp(), which cleans that pixel and lifts the limit.
void GlRenderer::beginWarmUp() {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
}

// Prepares an item ahead of its first real draw and draws one triangle with it. Returns a cost so
// the caller can spread the work: a 500-vertex mesh not yet uploaded costs 500, plus
// kFirstDrawCost if the program was not warmed before. An item whose shader does not build costs 0
// and is not marked warm.
std::size_t GlRenderer::warmUp(const DrawItem& item) {
    const Material& material = *item.material;
    ProgramInfo* info = program(*material.shader());
    if (!info)
        return 0;
    bool screen = material.shader()->desc().input == VertexInput::ScreenQuad;
    const Mesh& mesh = screen ? *m_screenQuad : *item.mesh;
    SubMesh sub = screen ? SubMesh{0, 6} : mesh.subMesh(item.subMesh);
    const auto& g = mesh.gpu();
    // Measured before prepareMesh(), which updates the uploaded version and would make the mesh
    // look free.
    std::size_t cost =
        g.context == m_context && g.uploadedVersion == mesh.version() ? 0 : mesh.positions.size();
    bindMaterial(*info, material);
    prepareMesh(mesh);
    m_warmMaterials.insert(&material);
    if (sub.indexCount < 3)
        return cost;
    // Drivers often finish compiling a program only when it is first drawn with, so that first
    // draw is charged extra.
    if (!info->drawn) {
        info->drawn = true;
        cost += kFirstDrawCost;
    }
    setModelConstant(item.model);
    const void* first =
        reinterpret_cast<void*>(static_cast<std::size_t>(sub.indexStart) * sizeof(std::uint32_t));
    // One triangle is enough to make the driver do its work, however large the submesh is.
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, first);
    return cost;
}

void GlRenderer::endWarmUp() {
    glBindVertexArray(0);
    // A warmed material may have turned depth writes off, which would keep the clear below from
    // reaching the depth buffer.
    glDepthMask(GL_TRUE);
    m_depthWrite = 1;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    // The scissor box from beginWarmUp() is still on, so only the one pixel is cleared. Turning it
    // off first would erase the whole target.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// Draws the batches from `from` up to but not including `to`. Their instance numbers refer to
// m_instances and the copy of it in the instance buffer, so both must be filled beforehand.
void GlRenderer::drawBatches(const std::vector<Batch>& batches, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        const Batch& b = batches[i];
        const DrawItem& item = *b.item;
        const Material& material = *item.material;
        ProgramInfo* info = program(*material.shader());
        if (!info)
            continue;
        bool screen = material.shader()->desc().input == VertexInput::ScreenQuad;
        const Mesh& mesh = screen ? *m_screenQuad : *item.mesh;
        SubMesh sub = screen ? SubMesh{0, 6} : mesh.subMesh(item.subMesh);
        if (sub.indexCount == 0)
            continue;
        bindMaterial(*info, material);
        // Must come before the model matrix is set up, because enabling or disabling those
        // attributes changes the vertex array that is bound.
        prepareMesh(mesh);
        m_warmMaterials.insert(&material);
        // GL takes the start as a byte offset into the index buffer: index 30 is at byte 120.
        const void* first =
            reinterpret_cast<void*>(static_cast<std::size_t>(sub.indexStart) * sizeof(std::uint32_t));
        if (b.instanceCount == 1) {
            // A single draw takes its matrix as constant attributes: cheaper than pointing at the
            // instance buffer, which some drivers copy on every draw.
            setModelConstant(m_instances[b.firstInstance]);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT, first);
        } else {
            // GL ES 3.0 has no draw call that takes a first instance, so the attribute pointers
            // are moved to the batch's first matrix instead.
            pointModelAt(b.firstInstance);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                                    first, static_cast<GLsizei>(b.instanceCount));
        }
        ++stats.drawCalls;
        stats.instances += static_cast<int>(b.instanceCount);
        // A submesh of 36 indices drawn 10 times counts as 36 / 3 * 10 = 120 triangles.
        stats.triangles += static_cast<int>(sub.indexCount / 3 * b.instanceCount);
    }
}

// Points the model attributes of the bound vertex array at a matrix in the instance buffer. For
// instance 3 the first column is at byte 3 * 64 = 192 and the next at 208.
void GlRenderer::pointModelAt(std::uint32_t firstInstance) {
    // glVertexAttribPointer records the buffer bound at the time of the call, so the instance
    // buffer has to be bound first.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    std::size_t offset = static_cast<std::size_t>(firstInstance) * sizeof(glm::mat4);
    for (GLuint i = 0; i < VertexAttribute::ModelColumns; ++i) {
        glEnableVertexAttribArray(VertexAttribute::Model + i);
        glVertexAttribPointer(VertexAttribute::Model + i, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<void*>(offset + i * sizeof(glm::vec4)));
    }
}

// Feeds one matrix without a buffer. GL reads the constant value only while the attribute's array
// is disabled, and that switch belongs to the bound vertex array, so it is set for each draw;
// pointModelAt() turns it back on.
void GlRenderer::setModelConstant(const glm::mat4& model) {
    for (GLuint i = 0; i < VertexAttribute::ModelColumns; ++i) {
        glDisableVertexAttribArray(VertexAttribute::Model + i);
        glVertexAttrib4fv(VertexAttribute::Model + i, glm::value_ptr(model[static_cast<int>(i)]));
    }
}

// Draws the quad with the program and material that are already bound, so bindMaterial() has to
// run first. The instance attributes point at the identity in slot 0.
void GlRenderer::drawScreenQuad() {
    prepareMesh(*m_screenQuad);
    pointModelAt(0);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
}

// Draws a UI list over the whole target in the order of its batches. `matrix` goes to the shaders
// as u_matrix, and `depthTest` overrides what the materials ask for.
void GlRenderer::drawUi(const UiDrawList& list, const glm::mat4& matrix, bool depthTest) {
    if (list.empty())
        return;
    glViewport(0, 0, m_size.x, m_size.y);
    // Bound before the uploads, because the index data below goes to whichever index buffer the
    // current vertex array holds.
    glBindVertexArray(m_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
    std::size_t vbytes = list.vertices.size() * sizeof(UiVertex);
    if (vbytes > m_uiVboCapacity) {
        // Grows to at least double and is then reused, so lists of changing length seldom
        // reallocate.
        m_uiVboCapacity = std::max(vbytes, m_uiVboCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uiVboCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), list.vertices.data());
    std::size_t ibytes = list.indices.size() * sizeof(std::uint32_t);
    if (ibytes > m_uiIboCapacity) {
        m_uiIboCapacity = std::max(ibytes, m_uiIboCapacity * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uiIboCapacity), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), list.indices.data());
    stats.uiVertices += static_cast<int>(list.vertices.size());

    const PropertyId mainTex = propertyId("_MainTex");
    for (const UiBatch& batch : list.batches) {
        const Material& material = batch.material ? *batch.material : *m_uiMaterial;
        ProgramInfo* info = program(*material.shader());
        if (!info)
            continue;
        // Applies the material's own depth test, so the override below has to come after it and be
        // repeated for each batch. It updates the cached value too, so the next material sees the
        // real state.
        bindMaterial(*info, material);
        // depth test against the scene for world-space canvases, never a depth write
        if ((depthTest ? 1 : 0) != m_depthTest) {
            m_depthTest = depthTest ? 1 : 0;
            if (depthTest) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GL_LEQUAL);
            } else {
                glDisable(GL_DEPTH_TEST);
            }
        }
        if (info->matrix >= 0)
            glUniformMatrix4fv(info->matrix, 1, GL_FALSE, glm::value_ptr(matrix));
        // The batch's texture replaces the material's main texture.
        const auto& props = material.shader()->properties();
        // bindMaterial() has just bound the material's own texture to this unit, so the batch's
        // texture has to be bound afterwards. A batch without a texture gets plain white.
        for (std::size_t i = 0; i < props.size(); ++i)
            if (props[i].id == mainTex)
                bindTexture(info->textureUnits[i], batch.texture);
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::size_t>(batch.indexStart) * sizeof(std::uint32_t)));
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
}

// Lays a flat colour over the rectangle `r`, given as x, y, width and height in pixels. An alpha
// of 0 or less draws nothing.
void GlRenderer::drawScreenColor(const glm::vec4& color, const glm::vec4& r) {
    if (color.a <= 0.0f)
        return;
    ProgramInfo* info = program(*m_screenColorMaterial->shader());
    if (!info)
        return;
    // Set before bindMaterial(), which is what sends the colour to the program.
    m_screenColorMaterial->setColor(color);
    glViewport(static_cast<GLint>(r.x), static_cast<GLint>(r.y), static_cast<GLsizei>(r.z),
               static_cast<GLsizei>(r.w));
    bindMaterial(*info, *m_screenColorMaterial);
    drawScreenQuad();
    glBindVertexArray(0);
    // Puts the viewport back to the whole target, as beginFrame() set it, so the small rectangle
    // does not carry over into later draws.
    glViewport(0, 0, m_size.x, m_size.y);
}

} // namespace Corvane::Velomir::Platform
