/*
 * Turns one draw list per call into GL commands, with the GPU objects held in a private state that
 * exists only between a successful Init and Shutdown. Each frame steps the particles, builds a
 * batch on the CPU, uploads it, then draws shadow map, sky, meshes, lines and sprites in that
 * order, because the later passes sample, cover or blend over what the earlier ones left. If the
 * world went into a smaller buffer it is stretched over the framebuffer next, and Dear ImGui then
 * draws texts and overlay at full resolution. Counters and timings gather in the stats along the
 * way.
 */
#include "render/Renderer.h"

#include <GLES3/gl3.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

#include "imgui_impl_opengl3.h"
#include "render/Batching.h"
#include "render/Meshes.h"
#include "render/OverlayDrawing.h"
#include "render/Particles.h"
#include "render/Shaders.h"

namespace tiltyard::render {
namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Returns 0 on failure, which GL never hands out as a shader name, and puts the shader's name,
// stage and driver log into error. On success error is left untouched, so one string can serve a
// chain of calls.
GLuint CompileShader(GLenum type, const char* source, const char* name, std::string& error) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // A longer log is cut to 2047 characters and stays null-terminated.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("compiling the ") + name + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                " shader failed: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Follows the same contract as CompileShader: 0 means failure, with the reason in error. Every
// failure path deletes what was made before it, so the caller has nothing to release.
GLuint LinkProgram(const char* vertex, const char* fragment, const char* name, std::string& error) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, name, error);
    if (!vs) return 0;
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, name, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL only marks an attached shader for deletion and frees it with its program, so these calls
    // suit both the linked and the failed case.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("linking the ") + name + " program failed: " + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// A streaming buffer that only reallocates when it has to grow.
struct StreamBuffer {
    GLuint id = 0;
    // Bytes allocated on the GPU, not bytes in use. It must go back to 0 whenever id is deleted,
    // or Upload would write into a buffer without storage.
    GLsizeiptr capacity = 0;

    // Replaces the contents from byte 0 and leaves the buffer bound to target. Growth keeps the
    // same buffer name, so vertex arrays that recorded id stay valid.
    void Upload(GLenum target, const void* data, GLsizeiptr size) {
        glBindBuffer(target, id);
        if (size > capacity) {
            // At least doubling keeps a slowly growing scene from reallocating each frame: from
            // 1000 bytes, a request for 1100 allocates 2000, while one for 5000 allocates exactly
            // 5000. The old contents are dropped, which is fine as the whole upload follows.
            capacity = std::max<GLsizeiptr>(size, capacity * 2);
            glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
        }
        if (size > 0) glBufferSubData(target, 0, size, data);
    }
};

// With a buffer bound, glVertexAttribPointer reads its pointer argument as a byte offset into that
// buffer.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// One primitive kind's static geometry plus its own instance buffer. The vertex array ties them
// together, so a draw only has to bind vao.
struct MeshGpu {
    GLuint vao = 0, vertices = 0, indices = 0;
    StreamBuffer instances;
    GLsizei indexCount = 0;
    int triangles = 0;
};

}  // namespace

// Everything that lives and dies with the GL context. Names start at 0, which the glDelete calls
// ignore, so Destroy also works after Create has stopped halfway.
struct Renderer::State {
    GLuint meshProgram = 0, depthProgram = 0, skyProgram = 0, lineProgram = 0, spriteProgram = 0;
    struct {
        GLint viewProjection, lightDirection, lightColour, ambient, shadowStrength, shadowsEnabled, normalOffset,
            lightViewProjection, shadowMap, cameraPosition, haze, hazeRange;
    } mesh{};
    // GL silently ignores uniform writes to location -1.
    GLint depthViewProjection = -1, lineViewProjection = -1, spriteViewProjection = -1;
    struct {
        GLint forward, right, up, top, horizon;
    } sky{};

    std::array<MeshGpu, kPrimitiveCount> meshes;
    GLuint shadowFramebuffer = 0, shadowTexture = 0;
    // Must match the texture's real size. It starts at the size Create allocates, so SizeShadowMap
    // does nothing until a different size is asked for.
    int shadowSize = kShadowMapSize;
    // The world drawn below the framebuffer's resolution: its buffer, made at the first such frame.
    GLuint sceneFramebuffer = 0, sceneColour = 0, sceneDepth = 0;
    // Size of the last complete scene buffer, or 0 after a failed attempt.
    int sceneWidth = 0, sceneHeight = 0;
    GLuint lineVao = 0;
    StreamBuffer lineBuffer;
    GLuint spriteVao = 0, quadBuffer = 0;
    StreamBuffer spriteBuffer;
    GLuint skyVao = 0;

    // Kept apart from any context the host uses; each method that needs it makes it current and
    // afterwards puts back the one it found, if there was one.
    ImGuiContext* imgui = nullptr;
    bool imguiBackend = false;
    OverlayFonts fonts;
    double time = 0;

    ParticleSystem particles;
    FrameBatch batch;
    std::array<int, kPrimitiveCount> trianglesPerPrimitive{};

    std::optional<std::string> Create();
    void Destroy();
    void SizeShadowMap(int size);
    // The smaller buffer the world is drawn into; false when it cannot be made (the world is
    // then drawn at full resolution).
    bool SizeSceneBuffer(int width, int height);
};

// Gives the existing texture new storage instead of making another, so its filter and compare
// settings and its place in the shadow framebuffer carry over. The old depths are lost, so the
// shadow pass has to clear and redraw before the map is sampled.
void Renderer::State::SizeShadowMap(int size) {
    if (size == shadowSize) return;
    shadowSize = size;
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Cheap when the size is unchanged. The framebuffer and renderbuffer names are made once and only
// their storage is replaced afterwards. It leaves framebuffer 0 bound, so callers must bind their
// own target afterwards.
bool Renderer::State::SizeSceneBuffer(int width, int height) {
    if (sceneFramebuffer && width == sceneWidth && height == sceneHeight) return true;
    if (!sceneFramebuffer) {
        glGenFramebuffers(1, &sceneFramebuffer);
        glGenRenderbuffers(1, &sceneColour);
        glGenRenderbuffers(1, &sceneDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Zeroing the size on failure makes the early return miss, so the next frame that wants this
    // buffer tries again rather than using an incomplete one.
    sceneWidth = complete ? width : 0;
    sceneHeight = complete ? height : 0;
    return complete;
}

// Returns nothing on success, otherwise a message. It does not clean up after a failure; Init
// calls Destroy for that.
std::optional<std::string> Renderer::State::Create() {
    std::string error;
    meshProgram = LinkProgram(shaders::kMeshVertex, shaders::kMeshFragment, "mesh", error);
    // Each link runs only if the one before it succeeded, so a nonzero spriteProgram proves all
    // five exist and error holds the first failure. The shadow program shares the mesh vertex
    // shader, which lets both passes use the same vertex arrays.
    if (meshProgram) depthProgram = LinkProgram(shaders::kMeshVertex, shaders::kDepthFragment, "shadow", error);
    if (depthProgram) skyProgram = LinkProgram(shaders::kSkyVertex, shaders::kSkyFragment, "sky", error);
    if (skyProgram) lineProgram = LinkProgram(shaders::kLineVertex, shaders::kLineFragment, "line", error);
    if (lineProgram) spriteProgram = LinkProgram(shaders::kSpriteVertex, shaders::kSpriteFragment, "sprite", error);
    if (!spriteProgram) return error;

    auto u = [](GLuint program, const char* name) { return glGetUniformLocation(program, name); };
    // Filled by position: the order here has to match the member order in State, since a swap of
    // two locations would still compile.
    mesh = {u(meshProgram, "uViewProjection"), u(meshProgram, "uLightDirection"), u(meshProgram, "uLightColour"),
            u(meshProgram, "uAmbient"), u(meshProgram, "uShadowStrength"), u(meshProgram, "uShadowsEnabled"),
            u(meshProgram, "uNormalOffset"), u(meshProgram, "uLightViewProjection"), u(meshProgram, "uShadowMap"),
            u(meshProgram, "uCameraPosition"), u(meshProgram, "uHaze"), u(meshProgram, "uHazeRange")};
    depthViewProjection = u(depthProgram, "uViewProjection");
    lineViewProjection = u(lineProgram, "uViewProjection");
    spriteViewProjection = u(spriteProgram, "uViewProjection");
    sky = {u(skyProgram, "uForward"), u(skyProgram, "uRight"), u(skyProgram, "uUp"), u(skyProgram, "uTop"), u(skyProgram, "uHorizon")};

    for (int p = 0; p < kPrimitiveCount; ++p) {
        const MeshData data = BuildPrimitiveMesh(static_cast<Primitive>(p));
        MeshGpu& m = meshes[p];
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        m.triangles = data.TriangleCount();
        trianglesPerPrimitive[p] = m.triangles;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vertices);
        glGenBuffers(1, &m.indices);
        glGenBuffers(1, &m.instances.id);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.positions.size() * sizeof(float)), data.positions.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), Offset(0));
        // The element buffer binding is stored in the vertex array, so this must happen while
        // m.vao is bound. Indices are 16-bit and the draw call names the same type.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)), data.indices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, m.instances.id);
        constexpr GLsizei stride = sizeof(MeshInstanceData);
        // A mat4 attribute takes four consecutive locations, one per column, so the world matrix
        // fills 1 to 4 and colour and receiveShadows follow at 5 and 6. Column 2, for example,
        // starts 2 * 4 * 4 = 32 bytes into world.
        for (int column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(1 + column);
            glVertexAttribPointer(1 + column, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshInstanceData, world) + column * 4 * sizeof(float)));
            // Divisor 1 advances the attribute once per instance, while the position at location 0
            // still advances per vertex.
            glVertexAttribDivisor(1 + column, 1);
        }
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshInstanceData, colour)));
        glVertexAttribDivisor(5, 1);
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 1, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshInstanceData, receiveShadows)));
        glVertexAttribDivisor(6, 1);
    }

    glGenVertexArrays(1, &lineVao);
    glGenBuffers(1, &lineBuffer.id);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer.id);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), Offset(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), Offset(offsetof(LineVertex, colour)));

    glGenVertexArrays(1, &spriteVao);
    glGenBuffers(1, &quadBuffer);
    glGenBuffers(1, &spriteBuffer.id);
    glBindVertexArray(spriteVao);
    // Corners in strip order: bottom left, bottom right, top left, top right. Every sprite
    // instance shares this one quad.
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), Offset(0));
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer.id);
    constexpr GLsizei spriteStride = sizeof(SpriteInstanceData);
    // Component count and byte offset for locations 1 to 5, in that order. A new field needs an
    // entry here, a matching shader input and a higher loop bound.
    const std::pair<int, std::size_t> spriteAttributes[] = {{3, offsetof(SpriteInstanceData, centre)},
                                                            {3, offsetof(SpriteInstanceData, axisU)},
                                                            {3, offsetof(SpriteInstanceData, axisV)},
                                                            {4, offsetof(SpriteInstanceData, colour)},
                                                            {1, offsetof(SpriteInstanceData, kind)}};
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(1 + i);
        glVertexAttribPointer(1 + i, spriteAttributes[i].first, GL_FLOAT, GL_FALSE, spriteStride, Offset(spriteAttributes[i].second));
        glVertexAttribDivisor(1 + i, 1);
    }
    // No attributes are attached to this array; the sky triangle is drawn without vertex buffers.
    glGenVertexArrays(1, &skyVao);
    glBindVertexArray(0);

    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Only level 0 exists, so a mipmapping filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling compares a reference depth with the stored one and returns how much passes, so the
    // shader has to read this texture through a shadow sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    // The framebuffer has depth only, so colour output and reading are switched off.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) return "the shadow map framebuffer is incomplete (status " + std::to_string(status) + ")";

    // The caller's context is put back on every path out of here, failures included, so starting
    // the renderer does not disturb a host that uses Dear ImGui itself.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui);
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop Dear ImGui from reading or writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    fonts = AddOverlayFonts(*io.Fonts);
    if (!fonts.small || !fonts.large) {
        ImGui::SetCurrentContext(previous);
        return std::string("the packed font could not be loaded");
    }
    imguiBackend = ImGui_ImplOpenGL3_Init("#version 300 es");
    ImGui::SetCurrentContext(previous);
    if (!imguiBackend) return std::string("the Dear ImGui OpenGL ES 3 backend failed to start");
    return std::nullopt;
}

// Needs the GL context the objects were made in to be current. Works on a fully or partly built
// state.
void Renderer::State::Destroy() {
    if (imgui) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        // The backend keeps its data in the current context, so ours has to be current while it
        // shuts down, and the backend must go before its context does.
        ImGui::SetCurrentContext(imgui);
        if (imguiBackend) ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(imgui);
        // If ours was the current one it is now destroyed, so null is set instead of a dangling
        // pointer.
        ImGui::SetCurrentContext(previous == imgui ? nullptr : previous);
        imgui = nullptr;
    }
    for (MeshGpu& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
        glDeleteBuffers(1, &m.instances.id);
        // Also resets the instance buffer's capacity along with its name.
        m = {};
    }
    glDeleteVertexArrays(1, &lineVao);
    glDeleteBuffers(1, &lineBuffer.id);
    glDeleteVertexArrays(1, &spriteVao);
    glDeleteBuffers(1, &quadBuffer);
    glDeleteBuffers(1, &spriteBuffer.id);
    glDeleteVertexArrays(1, &skyVao);
    glDeleteFramebuffers(1, &shadowFramebuffer);
    glDeleteTextures(1, &shadowTexture);
    glDeleteFramebuffers(1, &sceneFramebuffer);
    glDeleteRenderbuffers(1, &sceneColour);
    glDeleteRenderbuffers(1, &sceneDepth);
    sceneFramebuffer = sceneColour = sceneDepth = 0;
    sceneWidth = sceneHeight = 0;
    for (GLuint program : {meshProgram, depthProgram, skyProgram, lineProgram, spriteProgram}) glDeleteProgram(program);
    meshProgram = depthProgram = skyProgram = lineProgram = spriteProgram = 0;
}

Renderer::Renderer() = default;
// Defined here because unique_ptr needs the complete State to delete it. The GL context must still
// be current.
Renderer::~Renderer() { Shutdown(); }

// May be called again, for example after a lost context was replaced: the old state goes first.
// state_ is set only once Create has succeeded, so a failure leaves the renderer not ready and
// Render returns early.
std::optional<std::string> Renderer::Init() {
    Shutdown();
    if (!glGetString(GL_VERSION)) return std::string("no current OpenGL ES context");
    auto state = std::make_unique<State>();
    if (auto error = state->Create()) {
        state->Destroy();
        return error;
    }
    state_ = std::move(state);
    return std::nullopt;
}

void Renderer::Shutdown() {
    if (!state_) return;
    state_->Destroy();
    state_.reset();
}

bool Renderer::IsReady() const { return state_ != nullptr; }

void Renderer::ResetParticles() {
    if (state_) state_->particles.Reset();
}

namespace {

// Alpha is dropped; the uniforms set through this are vec3.
void SetColour(GLint location, const Rgba& c) { glUniform3f(location, c.r, c.g, c.b); }

}  // namespace

void Renderer::Render(const DrawList& list, const RenderTarget& target, float deltaSeconds) {
    const Clock::time_point frameStart = Clock::now();
    // Cleared before the early returns, so a frame that draws nothing reports zeros instead of the
    // previous frame's numbers.
    stats_ = {};
    if (!state_) return;
    State& s = *state_;
    // A zero, negative or non-finite delta counts as 1/60 s, and a long stall is cut to 0.25 s, so
    // a 2 s pause moves particles by a quarter second. dt is thus above zero, which Dear ImGui
    // requires of its DeltaTime.
    const float dt = std::isfinite(deltaSeconds) && deltaSeconds > 0 ? std::min(deltaSeconds, 0.25f) : 1.0f / 60.0f;
    s.time += dt;
    if (target.framebufferWidth <= 0 || target.framebufferHeight <= 0) return;  // minimised

    // Where the world is drawn: the framebuffer itself, or a smaller buffer stretched over it.
    const float scale = std::isfinite(target.sceneScale) ? std::clamp(target.sceneScale, 0.1f, 1.0f) : 1.0f;
    int sceneWidth = target.framebufferWidth, sceneHeight = target.framebufferHeight;
    bool offscreen = false;
    if (scale < 1) {
        // A 1920x1080 framebuffer at scale 0.5 gives 960x540. The lower bound of 1 matters for
        // tiny targets: 3 pixels at 0.1 would round to 0.
        sceneWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(target.framebufferWidth) * scale)));
        sceneHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(target.framebufferHeight) * scale)));
        // Rounding can land on the full size again, as 100 pixels at 0.999 do, and then the extra
        // buffer and blit are skipped.
        offscreen = (sceneWidth != target.framebufferWidth || sceneHeight != target.framebufferHeight) &&
                    s.SizeSceneBuffer(sceneWidth, sceneHeight);
        if (!offscreen) sceneWidth = target.framebufferWidth, sceneHeight = target.framebufferHeight;
    }
    // Has to come before BuildFrameBatch, which is given the resulting size. Requests are held
    // between 64 and the full size; zero or less means full size.
    s.SizeShadowMap(target.shadowMapSize > 0 ? std::clamp(target.shadowMapSize, 64, kShadowMapSize) : kShadowMapSize);
    stats_.sceneWidth = sceneWidth;
    stats_.sceneHeight = sceneHeight;
    stats_.shadowMapSize = s.shadowSize;

    const Clock::time_point buildStart = Clock::now();
    s.particles.Update(list.emitters, dt);
    // Taken from the framebuffer, not the rounded scene size, so the picture has the right
    // proportions once it is stretched.
    const float aspect = static_cast<float>(target.framebufferWidth) / static_cast<float>(target.framebufferHeight);
    BuildFrameBatch(list, s.particles.Billboards(), aspect, s.batch, s.shadowSize);
    double buildMicroseconds = MicrosecondsSince(buildStart);
    const FrameBatch& batch = s.batch;
    stats_.instances = static_cast<int>(batch.instances.size());
    stats_.sprites = static_cast<int>(batch.sprites.size());
    stats_.particles = static_cast<int>(s.particles.Billboards().size());
    stats_.skippedItems = batch.skippedItems;

    for (int p = 0; p < kPrimitiveCount; ++p) {
        const PrimitiveRange& r = batch.ranges[p];
        if (r.count == 0) continue;
        // Each primitive's range is copied to the start of its own buffer, so draws need no base
        // instance, which ES 3.0 does not offer.
        s.meshes[p].instances.Upload(GL_ARRAY_BUFFER, batch.instances.data() + r.first,
                                     static_cast<GLsizeiptr>(r.count * sizeof(MeshInstanceData)));
    }

    // Draws the first casters instances of each range for the shadow pass, or the whole range
    // otherwise. This relies on the batch placing casters at the front of every range. Both passes
    // add to the draw and triangle counts.
    auto drawMeshes = [&](bool castersOnly) {
        for (int p = 0; p < kPrimitiveCount; ++p) {
            const PrimitiveRange& r = batch.ranges[p];
            const GLsizei count = static_cast<GLsizei>(castersOnly ? r.casters : r.count);
            if (count == 0) continue;
            glBindVertexArray(s.meshes[p].vao);
            glDrawElementsInstanced(GL_TRIANGLES, s.meshes[p].indexCount, GL_UNSIGNED_SHORT, nullptr, count);
            ++stats_.drawCalls;
            stats_.triangles += static_cast<std::int64_t>(count) * s.meshes[p].triangles;
        }
    };

    // Clears and blits obey the scissor rectangle, so one left on by other drawing would cut them.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind outwards in a left-handed world, which reads clockwise on screen.
    glFrontFace(GL_CW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    const bool shadows = batch.shadow.enabled;
    if (shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFramebuffer);
        glViewport(0, 0, s.shadowSize, s.shadowSize);
        // glClear respects the depth mask, so writing must be on before the depth buffer is
        // cleared.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the casters' depths slightly away from the light, so lit surfaces don't shade
        // themselves in stripes.
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(s.depthProgram);
        glUniformMatrix4fv(s.depthViewProjection, 1, GL_FALSE, &batch.shadow.lightViewProjection[0][0]);
        drawMeshes(true);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? s.sceneFramebuffer : 0);
    glViewport(0, 0, sceneWidth, sceneHeight);
    glClearColor(list.skyHorizon.r, list.skyHorizon.g, list.skyHorizon.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Quat cameraRotation = list.camera.rotation.Normalized();
    const Vec3 forward = cameraRotation * Vec3::Forward();
    const Vec3 right = cameraRotation * Vec3::Right();
    const Vec3 up = cameraRotation * Vec3::Up();
    {
        // Degrees times pi / 360 is half the angle in radians: 60 degrees gives tan(30 degrees),
        // about 0.577. The clamp keeps the tangent finite and positive. Right and up are scaled by
        // it so that forward plus or minus both reaches the view's corners.
        const float tanHalf = std::tan(std::clamp(list.camera.verticalFovDegrees, 1.0f, 179.0f) * 3.14159265f / 360.0f);
        // The sky neither tests nor writes depth, so everything drawn later covers it whatever its
        // distance.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glUseProgram(s.skyProgram);
        glUniform3f(s.sky.forward, forward.x, forward.y, forward.z);
        glUniform3f(s.sky.right, right.x * tanHalf * aspect, right.y * tanHalf * aspect, right.z * tanHalf * aspect);
        glUniform3f(s.sky.up, up.x * tanHalf, up.y * tanHalf, up.z * tanHalf);
        SetColour(s.sky.top, list.skyTop);
        SetColour(s.sky.horizon, list.skyHorizon);
        glBindVertexArray(s.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
        stats_.triangles += 1;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: half-transparent over 1
    // gives 0.5 + 1 * 0.5 = 1. Using the colour factors would give 0.75, and a browser could let
    // the page show through the canvas.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!batch.instances.empty()) {
        const DirectionalLight& light = list.light;
        Vec3 direction = light.direction;
        // A direction that is not finite or is nearly zero cannot be normalised, so light straight
        // down stands in for it.
        direction = direction.IsFinite() && direction.SquaredLength() > 1e-8f ? direction / direction.Length() : Vec3(0, -1, 0);
        glUseProgram(s.meshProgram);
        glUniformMatrix4fv(s.mesh.viewProjection, 1, GL_FALSE, &batch.viewProjection[0][0]);
        glUniform3f(s.mesh.lightDirection, direction.x, direction.y, direction.z);
        SetColour(s.mesh.lightColour, light.colour);
        SetColour(s.mesh.ambient, light.ambient);
        glUniform1f(s.mesh.shadowStrength, std::isfinite(light.shadowStrength) ? std::clamp(light.shadowStrength, 0.0f, 1.0f) : 0.0f);
        glUniform1f(s.mesh.shadowsEnabled, shadows ? 1.0f : 0.0f);
        // One and a half shadow texels in world units, so the offset grows as the map gets
        // coarser.
        glUniform1f(s.mesh.normalOffset, batch.shadow.texelWorldSize * 1.5f);
        glUniformMatrix4fv(s.mesh.lightViewProjection, 1, GL_FALSE, &batch.shadow.lightViewProjection[0][0]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, s.shadowTexture);
        glUniform1i(s.mesh.shadowMap, 0);
        glUniform3f(s.mesh.cameraPosition, list.camera.position.x, list.camera.position.y, list.camera.position.z);
        SetColour(s.mesh.haze, list.skyHorizon);
        const float farClip = std::max(list.camera.farClip, 1.0f);
        // Haze start and end distances. A far clip of 1000 gives 60 and 220, one of 100 gives 50
        // and 100; since farClip is at least 1, the start stays below the end.
        glUniform2f(s.mesh.hazeRange, std::min(60.0f, farClip * 0.5f), std::min(220.0f, farClip));
        drawMeshes(false);
    }

    // Lines and sprites are flat and may be seen from either side. They still test against the
    // meshes' depth but don't write their own, so overlapping transparent ones don't cut holes in
    // each other.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    if (!batch.lineVertices.empty()) {
        s.lineBuffer.Upload(GL_ARRAY_BUFFER, batch.lineVertices.data(), static_cast<GLsizeiptr>(batch.lineVertices.size() * sizeof(LineVertex)));
        glUseProgram(s.lineProgram);
        glUniformMatrix4fv(s.lineViewProjection, 1, GL_FALSE, &batch.viewProjection[0][0]);
        glBindVertexArray(s.lineVao);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.lineVertices.size()));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<std::int64_t>(batch.lineVertices.size() / 3);
    }
    if (!batch.sprites.empty()) {
        s.spriteBuffer.Upload(GL_ARRAY_BUFFER, batch.sprites.data(), static_cast<GLsizeiptr>(batch.sprites.size() * sizeof(SpriteInstanceData)));
        // Ground sprites sit on the floor; the offset keeps them from flickering into it.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
        glUseProgram(s.spriteProgram);
        glUniformMatrix4fv(s.spriteViewProjection, 1, GL_FALSE, &batch.viewProjection[0][0]);
        glBindVertexArray(s.spriteVao);
        // Four strip corners make two triangles per sprite, hence the factor 2 in the count.
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.sprites.size()));
        glDisable(GL_POLYGON_OFFSET_FILL);
        ++stats_.drawCalls;
        stats_.triangles += static_cast<std::int64_t>(batch.sprites.size()) * 2;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    // Runs after the last world pass and before Dear ImGui draws, so texts are not blurred by the
    // stretch. Only colour is copied, as nothing after this tests depth.
    if (offscreen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, target.framebufferWidth, target.framebufferHeight,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ++stats_.drawCalls;
    }
    glViewport(0, 0, target.framebufferWidth, target.framebufferHeight);

    // World texts and the overlay, through Dear ImGui's draw lists.
    const Clock::time_point overlayStart = Clock::now();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(s.imgui);
    ImGuiIO& io = ImGui::GetIO();
    // Without a window size the overlay is laid out in framebuffer pixels. For a 1280 wide window
    // on a 2560 wide framebuffer the scale below becomes 2. The fallback also keeps the division
    // away from zero.
    const float windowWidth = target.windowWidth > 0 ? target.windowWidth : static_cast<float>(target.framebufferWidth);
    const float windowHeight = target.windowHeight > 0 ? target.windowHeight : static_cast<float>(target.framebufferHeight);
    io.DisplaySize = ImVec2(windowWidth, windowHeight);
    io.DisplayFramebufferScale = ImVec2(static_cast<float>(target.framebufferWidth) / windowWidth,
                                        static_cast<float>(target.framebufferHeight) / windowHeight);
    io.DeltaTime = dt;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    overlayTransform_ = ComputeOverlayTransform(scaling_, windowWidth, windowHeight);
    drawnTexts_.clear();
    // The overlay is laid out first, so world texts know where its texts are; its draw list
    // still goes on top of theirs.
    OverlayCanvas canvas{ImGui::GetForegroundDrawList(), s.fonts, windowWidth, windowHeight, s.time, &drawnTexts_};
    DrawOverlay(canvas, list.overlay, overlayTransform_);
    // A copy, because the canvas still points at drawnTexts_ and the list may grow while world
    // texts are being placed around the overlay's.
    const std::vector<DrawnText> overlayTexts = drawnTexts_;
    canvas.drawList = ImGui::GetBackgroundDrawList();
    DrawWorldTexts(canvas, list, overlayTransform_, overlayTexts);
    ImGui::Render();
    // Adds the text layout to the earlier particle and batch time; the GL passes in between are
    // not counted.
    buildMicroseconds += MicrosecondsSince(overlayStart);
    ImDrawData* drawData = ImGui::GetDrawData();
    if (drawData) {
        for (int i = 0; i < drawData->CmdListsCount; ++i)
            for (const ImDrawCmd& cmd : drawData->CmdLists[i]->CmdBuffer)
                if (!cmd.UserCallback && cmd.ElemCount > 0) ++stats_.drawCalls;
        stats_.triangles += drawData->TotalIdxCount / 3;
        ImGui_ImplOpenGL3_RenderDrawData(drawData);
    }
    // With no earlier context to return to, ours stays current.
    ImGui::SetCurrentContext(previous ? previous : s.imgui);

    stats_.buildMicroseconds = buildMicroseconds;
    // Reads one recorded error flag, which may have been raised by any GL call since the flags
    // were last read, not necessarily one in this frame.
    stats_.glError = glGetError();
    stats_.frameMicroseconds = MicrosecondsSince(frameStart);
}

}  // namespace tiltyard::render
