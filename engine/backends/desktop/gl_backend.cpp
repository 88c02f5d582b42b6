/*
 * Draws the engine's views and canvases with OpenGL into an offscreen screen framebuffer or a
 * render texture's framebuffer; Present copies the screen to the window. GL copies of textures,
 * meshes and targets are cached by instance id and refreshed when a draw finds them out of date.
 * In DrawView each item is resolved to a look, turned into uniforms and GL state, and drawn from
 * cached buffers or from two streaming buffers refilled per draw. EndFrame closes the frame: it
 * frees the buffers of destroyed meshes and marks the screen to be cleared at its next use. The GL
 * context must be current throughout.
 */
#include "engine/backends/desktop/gl_backend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <unordered_map>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/backends/desktop/gl_objects.h"
#include "engine/backends/desktop/gl_shaders.h"
#include "engine/render/label.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

namespace Engine {

static_assert(sizeof(Color32) == 4, "pixels are read straight into Color32 arrays");

namespace {

// One interleaved vertex of 36 bytes, with offsets 0, 12, 24 and 32. BindLayout describes these
// fields to GL, so a change here needs a matching change there.
struct GLVertex {
    float position[3];
    float normal[3];
    float uv[2];
    std::uint8_t color[4];
};

GLVertex MakeVertex(Vector3 p, Vector3 n, Vector2 uv, Color32 c) {
    return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
}

// What GL currently holds for a texture. Zero is none of the filter or wrap constants used here,
// so a new entry gets its parameters set on first use.
struct TextureEntry {
    GLuint id = 0;
    std::uint64_t version = 0;
    int width = 0;
    int height = 0;
    GLint minFilter = 0;
    GLint magFilter = 0;
    GLint wrap = 0;
};

// GL buffers of one mesh: a shared vertex buffer, and an index buffer, index count and draw mode
// for each submesh, in three parallel lists. The weak reference lets EndFrame notice that the mesh
// is gone.
struct MeshEntry {
    Ref<Mesh> mesh;
    std::uint64_t version = 0;
    GLuint vbo = 0;
    std::vector<GLuint> ibos;
    std::vector<GLsizei> counts;
    std::vector<GLenum> modes;
};

// How one draw looks: which program, colour, texture, and how it blends.
struct Look {
    // The defaults serve a draw without a material: white, vertex-coloured, opaque and writing
    // depth.
    GLProgramKind program = GLProgramKind::Color;
    Color color{1, 1, 1, 1};
    Texture* texture = nullptr;
    // Scale in x and y, offset in z and w.
    Vector4 textureTransform{1, 1, 0, 0};
    bool vertexColors = true;
    // Blended by alpha; depth is written only by draws in the opaque queues.
    bool transparent = false;
    bool depthWrite = true;
    bool cull = false;
    // The radial fill's share, start angle and the texture rectangle it turns about.
    float fill = 1;
    float startAngle = 0;
    Vector4 fillRect{0, 0, 1, 1};
};

GLenum ModeOf(MeshTopology topology) {
    switch (topology) {
        case MeshTopology::Lines:
            return GL_LINES;
        case MeshTopology::LineStrip:
            return GL_LINE_STRIP;
        case MeshTopology::Points:
            return GL_POINTS;
        // A topology without a case above is drawn as a plain triangle list.
        default:
            return GL_TRIANGLES;
    }
}

GLint WrapOf(TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Clamp:
            return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror:
            return GL_MIRRORED_REPEAT;
        default:
            return GL_REPEAT;
    }
}

// Light travelling down, to the right and away from a camera that looks along +z.
const Vector3 LightDirection = glm::normalize(Vector3(0.35f, -0.6f, 0.7f));
constexpr float Ambient = 0.35f;

// Halves go up for negative values too: 2.5 gives 3 and -0.5 gives 0. Two rectangles sharing an
// edge therefore round it to the same pixel.
int Round(float v) {
    return static_cast<int>(std::floor(v + 0.5f));
}

}  // namespace

// The GL side of the backend. The three maps share the instance id as key, but a render texture's
// framebuffer is kept in targets and never in textures.
struct GLBackend::State {
    GLPrograms programs;
    GLuint vao = 0;
    GLuint streamVbo = 0;
    GLuint streamIbo = 0;
    GLFramebuffer screen;
    // No view has drawn into the screen since the last frame ended.
    bool screenFresh = true;
    std::unordered_map<std::uint64_t, TextureEntry> textures;
    std::unordered_map<std::uint64_t, MeshEntry> meshes;
    std::unordered_map<std::uint64_t, std::unique_ptr<GLFramebuffer>> targets;
    // Shader names already reported, so that an unknown shader warns once per backend and not at
    // every draw.
    std::set<std::string> warnedShaders;
    // Set at the start of DrawView and read for each of its draws; DrawOverlays builds its own
    // pixel matrix instead.
    Matrix4 viewProjection{1.0f};

    // The screen framebuffer at the engine's present size, cleared on its first use in a frame.
    // Drawing code must come through here; reading code uses the field directly so that it neither
    // resizes nor clears.
    GLFramebuffer& Screen() {
        screen.Resize(Engine::Screen::Width(), Engine::Screen::Height());
        if (screenFresh) {
            // Whatever no camera covers this frame is black.
            screen.Bind();
            // A clear obeys the scissor rectangle and the write masks, so whatever an earlier draw
            // left set would keep parts of the old frame.
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            glStencilMask(0xFF);
            glClearColor(0, 0, 0, 1);
            glClearDepth(1.0);
            glClearStencil(0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            screenFresh = false;
        }
        return screen;
    }

    // Creates the framebuffer on first use and passes on the texture's present size each time, so
    // a changed size is followed at the next draw, sample or read.
    GLFramebuffer& Target(RenderTexture& texture) {
        auto& slot = targets[texture.InstanceId()];
        if (!slot) slot = std::make_unique<GLFramebuffer>();
        slot->Resize(texture.Width(), texture.Height());
        return *slot;
    }

    // The GL texture to sample for `texture`, uploaded when it changed.
    GLuint TextureId(Texture& texture) {
        // A render texture is sampled straight from its framebuffer's colour texture, with nothing
        // to upload.
        if (auto* target = dynamic_cast<RenderTexture*>(&texture)) return Target(*target).ColorTexture();
        auto* image = dynamic_cast<Texture2D*>(&texture);
        // An id of 0 makes the callers switch texturing off for the draw.
        if (!image) return 0;
        TextureEntry& e = textures[texture.InstanceId()];
        if (!e.id) glGenTextures(1, &e.id);
        // The uploads and parameter calls below act on the bound texture, so it is bound even when
        // nothing changed. This disturbs the active texture unit, which callers bind again
        // afterwards.
        glBindTexture(GL_TEXTURE_2D, e.id);
        bool mip = image->MipChain();
        // Comparing sizes as well as versions means that a new entry, whose version and size are
        // 0, still uploads an image whose own version is 0.
        if (e.version != image->Version() || e.width != image->Width() || e.height != image->Height()) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->Width(), image->Height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, image->GetPixels32().data());
            if (mip) glGenerateMipmap(GL_TEXTURE_2D);
            e.version = image->Version();
            e.width = image->Width();
            e.height = image->Height();
        }
        GLint mag = image->FilterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        GLint min = mag;
        // Mipmaps only matter when shrinking, so the magnifying filter stays plain. Point and
        // bilinear take the nearest mip level; the remaining mode blends between two.
        if (mip)
            min = image->FilterMode() == FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
                  : image->FilterMode() == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                                                : GL_LINEAR_MIPMAP_LINEAR;
        GLint wrap = WrapOf(image->WrapMode());
        // GL stores filters and wrapping in the texture object, so they are sent only when they
        // differ from the last values set.
        if (e.minFilter != min || e.magFilter != mag) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
            e.minFilter = min;
            e.magFilter = mag;
        }
        if (e.wrap != wrap) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            e.wrap = wrap;
        }
        return e.id;
    }

    // Brings the mesh's buffers up to date and returns its cache entry. The pointer survives
    // further uploads, since an unordered_map does not move its elements, and ends when EndFrame
    // erases the entry.
    MeshEntry* Upload(Mesh& mesh) {
        MeshEntry& e = meshes[mesh.InstanceId()];
        if (!e.vbo) {
            glGenBuffers(1, &e.vbo);
            e.mesh = Ref<Mesh>(&mesh);
        }
        // The submesh count guards the first use: a new entry has version 0 and no index buffers,
        // so a mesh still at version 0 is uploaded as long as it has a submesh.
        if (e.version == mesh.Version() && e.ibos.size() == static_cast<size_t>(mesh.SubMeshCount()))
            return &e;
        const auto& positions = mesh.Vertices();
        const auto& normals = mesh.Normals();
        const auto& uvs = mesh.Uv();
        auto colors = mesh.Colors32();
        std::vector<GLVertex> vertices;
        vertices.reserve(positions.size());
        // Positions set the vertex count. Shorter attribute lists are filled up with a zero
        // normal, a zero uv and opaque white.
        for (size_t i = 0; i < positions.size(); ++i)
            vertices.push_back(MakeVertex(positions[i], i < normals.size() ? normals[i] : Vector3(0, 0, 0),
                                          i < uvs.size() ? uvs[i] : Vector2(0, 0),
                                          i < colors.size() ? colors[i] : Color32(255, 255, 255, 255)));
        GLenum usage = mesh.IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GLVertex)),
                     vertices.data(), usage);
        // The number of submeshes may have changed, so the index buffers are made anew, while the
        // vertex buffer keeps its id and only gets new contents.
        if (!e.ibos.empty()) glDeleteBuffers(static_cast<GLsizei>(e.ibos.size()), e.ibos.data());
        e.ibos.assign(static_cast<size_t>(mesh.SubMeshCount()), 0);
        e.counts.assign(e.ibos.size(), 0);
        e.modes.assign(e.ibos.size(), GL_TRIANGLES);
        if (!e.ibos.empty()) glGenBuffers(static_cast<GLsizei>(e.ibos.size()), e.ibos.data());
        for (int i = 0; i < mesh.SubMeshCount(); ++i) {
            const auto& indices = mesh.GetTriangles(i);
            // The index buffer binding belongs to the bound vertex array, so uploading replaces
            // what was bound there. Draws must bind their own index buffer after Upload, as
            // DrawView does.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibos[static_cast<size_t>(i)]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                         usage);
            e.counts[static_cast<size_t>(i)] = static_cast<GLsizei>(indices.size());
            e.modes[static_cast<size_t>(i)] = ModeOf(mesh.GetTopology(i));
        }
        e.version = mesh.Version();
        return &e;
    }

    // Frees only the GL buffers; the caller removes the map entry.
    void DeleteMesh(MeshEntry& e) {
        if (e.vbo) glDeleteBuffers(1, &e.vbo);
        if (!e.ibos.empty()) glDeleteBuffers(static_cast<GLsizei>(e.ibos.size()), e.ibos.data());
    }

    // The look of a renderer's draw: its material, overridden by its property block.
    Look LookOf(Renderer& renderer, Material* material) {
        Look look;
        const MaterialPropertyBlock& block = renderer.PropertyBlock();
        const int colorId = ShaderProperty::Color();
        const int textureId = ShaderProperty::MainTexture();
        // The property block wins over the material, and the material counts only if it has the
        // colour property; otherwise the look stays white.
        if (block.HasProperty(colorId))
            look.color = block.GetColor(colorId);
        else if (material && material->HasProperty(colorId))
            look.color = material->GetColor();
        std::shared_ptr<Texture> texture = block.GetTexture(textureId);
        if (!texture && material) texture = material->MainTexture();
        // The look keeps a plain pointer, so the texture has to stay alive elsewhere until the
        // draw is issued.
        look.texture = texture.get();
        if (material) {
            Vector2 scale = material->MainTextureScale(), offset = material->MainTextureOffset();
            look.textureTransform = Vector4(scale.x, scale.y, offset.x, offset.y);
            const std::string& shader = material->ShaderName();
            // Queues up to 2500 count as opaque. An Unlit material at 2000 is drawn unblended and
            // writes depth; at 3000 it blends and does not. Text at 2000 blends and writes no
            // depth.
            const bool opaqueQueue = material->RenderQueue() <= 2500;
            // Glyphs, sprites, particles, strips and canvas graphics are cut out by their alpha in
            // any queue; the plain shaders blend only in the transparent queues.
            const bool cutOut = shader == ShaderName::Text || shader == ShaderName::Sprite ||
                                shader == ShaderName::Particle || shader == ShaderName::Line ||
                                shader == ShaderName::Canvas;
            const bool plain = shader == ShaderName::Unlit || shader == ShaderName::UnlitTexture ||
                               shader == ShaderName::VertexColor || shader == LitShaderName;
            // A shader that is neither plain nor cut out, such as the radial fill, blends in any
            // queue but still writes depth in the opaque ones, unless the caller overrides it.
            look.transparent = !plain || !opaqueQueue;
            look.depthWrite = opaqueQueue && !cutOut;
            if (shader == ShaderName::Unlit || shader == ShaderName::UnlitTexture) {
                look.vertexColors = false;
            } else if (shader == ShaderName::Text) {
                look.program = GLProgramKind::Text;
            } else if (shader == LitShaderName) {
                look.program = GLProgramKind::Lit;
            } else if (shader == ShaderName::RadialFill) {
                // Function statics: the ids are looked up once and then reused for later draws.
                static const int fillId = Shader::PropertyId("_Value");
                static const int startAngleId = Shader::PropertyId("_StartAngle");
                look.program = GLProgramKind::RadialFill;
                look.fill = material->GetFloat(fillId);
                look.startAngle = material->GetFloat(startAngleId);
            } else if (!plain && !cutOut) {
                // Shaders of the game's own materials: their texture times their vertex colours, by alpha.
                if (warnedShaders.insert(shader).second)
                    Log::Warning(
                        Format("The OpenGL backend has no shader \"{0}\"; it draws it textured, "
                               "vertex-coloured and blended by alpha.",
                               shader));
            }
        }
        return look;
    }
};

GLBackend::GLBackend() {
    // Checked before any GL object is made, so a context that is too old leaves nothing behind. 33
    // stands for version 3.3 in epoxy's numbering.
    if (epoxy_gl_version() < 33) throw GLError("The OpenGL backend needs an OpenGL 3.3 context.");
    // The lit shader is registered by the backend itself; the check keeps a second backend from
    // registering it again.
    if (!Shader::Exists(LitShaderName)) Shader::Register(LitShaderName, {{"_Color", Vector4(1, 1, 1, 1)}});
    _s = std::make_unique<State>();
    // The core profile draws only with a vertex array bound. One serves all draws, and its
    // attribute pointers are set again for each of them.
    glGenVertexArrays(1, &_s->vao);
    glBindVertexArray(_s->vao);
    glGenBuffers(1, &_s->streamVbo);
    glGenBuffers(1, &_s->streamIbo);
    CheckGL("GLBackend");
}

// Deletes the objects held as bare ids, so the context must still be current. Programs and
// framebuffers are left to the destructors of their own types, which run with the state after this
// body.
GLBackend::~GLBackend() {
    for (auto& [id, e] : _s->textures) glDeleteTextures(1, &e.id);
    for (auto& [id, e] : _s->meshes) _s->DeleteMesh(e);
    glDeleteBuffers(1, &_s->streamVbo);
    glDeleteBuffers(1, &_s->streamIbo);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &_s->vao);
}

namespace {

// Describes GLVertex to GL. Each pointer call records the array buffer bound at that moment, so
// the vertex buffer must be bound first, and this must be repeated whenever another buffer is to
// be drawn.
void BindLayout() {
    glEnableVertexAttribArray(PositionAttribute);
    glEnableVertexAttribArray(NormalAttribute);
    glEnableVertexAttribArray(UvAttribute);
    glEnableVertexAttribArray(ColorAttribute);
    // With an array buffer bound, GL reads this pointer argument as a byte offset into it.
    auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexAttribPointer(PositionAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(GLVertex),
                          at(offsetof(GLVertex, position)));
    glVertexAttribPointer(NormalAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(GLVertex),
                          at(offsetof(GLVertex, normal)));
    glVertexAttribPointer(UvAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(GLVertex), at(offsetof(GLVertex, uv)));
    // Normalised: a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(ColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GLVertex),
                          at(offsetof(GLVertex, color)));
}

}  // namespace

// Draws one view: picks the target, clears the view's rectangle as asked, then draws the items in
// the order given. That order decides how blended items overlap, so the caller must have sorted
// them.
void GLBackend::DrawView(const RenderView& view, const std::vector<DrawItem>& draws) {
    auto& s = *_s;
    GLFramebuffer& target = view.target ? s.Target(*view.target) : s.Screen();
    target.Bind();
    // The edges are rounded and clamped, not the size, so neighbouring views meet without a gap.
    // On a target 100 wide, x = -10 with width 50 gives 0 to 40.
    int x0 = std::clamp(Round(view.pixelRect.x), 0, target.Width());
    int y0 = std::clamp(Round(view.pixelRect.y), 0, target.Height());
    int x1 = std::clamp(Round(view.pixelRect.x + view.pixelRect.width), 0, target.Width());
    int y1 = std::clamp(Round(view.pixelRect.y + view.pixelRect.height), 0, target.Height());
    if (x1 <= x0 || y1 <= y0) return;
    glViewport(x0, y0, x1 - x0, y1 - y0);
    // The viewport does not limit a clear; the scissor does, and so keeps this view from wiping
    // its neighbours.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearDepth(1.0);
    glClearStencil(0);
    // Any other clear mode draws over what the target already holds, depth included.
    if (view.clear == ViewClear::Color) {
        glClearColor(view.background.r, view.background.g, view.background.b, view.background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else if (view.clear == ViewClear::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    s.viewProjection = view.projection * view.worldToView;
    glBindVertexArray(s.vao);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a later draw of the same surface lands on top of the earlier one.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_STENCIL_TEST);

    // Sets the program, uniforms and the blend, depth-write and cull state for one draw; geometry
    // is the caller's part. Each of these states is set both ways, so nothing leaks in from the
    // draw before.
    auto apply = [&](const Look& look, const Matrix4& model) {
        GLProgram& program = s.programs.Get(look.program);
        program.Use();
        Matrix4 mvp = s.viewProjection * model;
        // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of (2,
        // 1, 1) multiplies them by (0.5, 1, 1).
        glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix4fv(program.Uniform("uMvp"), 1, GL_FALSE, glm::value_ptr(mvp));
        glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4f(program.Uniform("uTextureTransform"), look.textureTransform.x, look.textureTransform.y,
                    look.textureTransform.z, look.textureTransform.w);
        glUniform4f(program.Uniform("uColor"), look.color.r, look.color.g, look.color.b, look.color.a);
        glUniform1f(program.Uniform("uUseVertexColor"), look.vertexColors ? 1.0f : 0.0f);
        // Must come before the binding below, because fetching the id may itself bind or upload a
        // texture.
        GLuint texture = look.texture ? s.TextureId(*look.texture) : 0;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1f(program.Uniform("uUseTexture"), texture ? 1.0f : 0.0f);
        if (look.program == GLProgramKind::RadialFill) {
            glUniform4f(program.Uniform("uFillRect"), look.fillRect.x, look.fillRect.y, look.fillRect.z,
                        look.fillRect.w);
            glUniform1f(program.Uniform("uFill"), look.fill);
            glUniform1f(program.Uniform("uStartAngle"), look.startAngle);
        }
        if (look.program == GLProgramKind::Lit) {
            glUniform3f(program.Uniform("uLightDirection"), LightDirection.x, LightDirection.y,
                        LightDirection.z);
            glUniform1f(program.Uniform("uAmbient"), Ambient);
        }
        if (look.transparent) {
            glEnable(GL_BLEND);
            // Alpha has its own factors so that the target gathers coverage: 0.5 over 0.5 gives
            // 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        glDepthMask(look.depthWrite ? GL_TRUE : GL_FALSE);
        if (look.cull) {
            // Clockwise triangles face the viewer.
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
            glCullFace(GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
    };
    // Geometry built for this draw only.
    auto stream = [&](const std::vector<GLVertex>& vertices, const std::vector<std::uint32_t>& indices,
                      GLenum mode) {
        if (vertices.empty() || indices.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, s.streamVbo);
        // The whole store is replaced for each draw, so earlier draws still waiting to run keep
        // their data.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GLVertex)),
                     vertices.data(), GL_STREAM_DRAW);
        BindLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.streamIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STREAM_DRAW);
        // The null pointer is an offset of 0 into the bound index buffer.
        glDrawElements(mode, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
        ++_drawCalls;
    };
    // Strips and billboards: blended geometry already in world space.
    auto streamWorld = [&](const auto& g, Renderer& renderer, Material* material) {
        Look look = s.LookOf(renderer, material);
        // Overrides the material's queue: these always blend and never write depth, so they do not
        // hide what is drawn after them.
        look.transparent = true;
        look.depthWrite = false;
        std::vector<GLVertex> vertices;
        vertices.reserve(g.vertices.size());
        for (size_t i = 0; i < g.vertices.size(); ++i)
            vertices.push_back(
                MakeVertex(g.vertices[i], Vector3(0, 0, 0), i < g.uvs.size() ? g.uvs[i] : Vector2(0, 0),
                           Color32::From(i < g.colors.size() ? g.colors[i] : Color(1, 1, 1, 1))));
        // The vertices are in world space already, so the model matrix is the identity.
        apply(look, Matrix4(1.0f));
        stream(vertices, g.triangles, GL_TRIANGLES);
    };

    for (const DrawItem& item : draws) {
        Renderer* renderer = item.renderer;
        if (!renderer || !renderer->IsAlive()) continue;
        Matrix4 model = renderer->GetTransform()->LocalToWorldMatrix();
        if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(renderer)) {
            Mesh* mesh = meshRenderer->DrawnMesh();
            // An item may name a submesh that the mesh does not have; it is skipped before the
            // count and mode lists are indexed.
            if (!mesh || item.subMesh >= mesh->SubMeshCount()) continue;
            MeshEntry* e = s.Upload(*mesh);
            auto sub = static_cast<size_t>(item.subMesh);
            if (e->counts[sub] == 0) continue;
            Look look = s.LookOf(*renderer, item.material);
            // Blended meshes (text among them) show from both sides, mirrored or not.
            look.cull = e->modes[sub] == GL_TRIANGLES && !look.transparent;
            apply(look, model);
            // Upload binds nothing when the mesh was up to date, and leaves the last submesh's
            // indices bound when it was not, so both buffers are bound here.
            glBindBuffer(GL_ARRAY_BUFFER, e->vbo);
            BindLayout();
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e->ibos[sub]);
            glDrawElements(e->modes[sub], e->counts[sub], GL_UNSIGNED_INT, nullptr);
            ++_drawCalls;
        } else if (auto* spriteRenderer = dynamic_cast<SpriteRenderer*>(renderer)) {
            const auto& sprite = spriteRenderer->GetSprite();
            if (!sprite) continue;
            SpriteGeometry g = spriteRenderer->BuildGeometry();
            // The material still supplies the program, the colour and the fill values; the lines
            // below replace the rest.
            Look look = s.LookOf(*renderer, item.material);
            // Sprites take their image from the sprite, never from the material, and always blend.
            look.texture = sprite->GetTexture().get();
            look.transparent = true;
            look.depthWrite = false;
            look.textureTransform = Vector4(1, 1, 0, 0);
            look.vertexColors = true;
            if (const auto& image = sprite->GetTexture();
                image && image->Width() > 0 && image->Height() > 0) {
                // The sprite's rectangle as a share of its image: x from 64 to 128 and y from 0 to
                // 64 in a 256 by 128 image give (0.25, 0, 0.5, 0.5).
                Rect r = sprite->GetRect();
                float w = static_cast<float>(image->Width()), h = static_cast<float>(image->Height());
                look.fillRect = Vector4(r.XMin() / w, r.YMin() / h, r.XMax() / w, r.YMax() / h);
            }
            // The sprite's own colour travels in the vertices, apart from the material's colour in
            // the look.
            Color32 tint = Color32::From(spriteRenderer->GetColor());
            std::vector<GLVertex> vertices;
            vertices.reserve(g.vertices.size());
            for (size_t i = 0; i < g.vertices.size(); ++i)
                vertices.push_back(MakeVertex(g.vertices[i], Vector3(0, 0, -1),
                                              i < g.uvs.size() ? g.uvs[i] : Vector2(0, 0), tint));
            SpriteMaskInteraction interaction = spriteRenderer->MaskInteraction();
            if (interaction != SpriteMaskInteraction::None) {
                // The stencil holds the union of the masks that act on this sprite.
                glEnable(GL_STENCIL_TEST);
                glStencilMask(0xFF);
                // Cleared for each masked sprite, since another sprite may be subject to other
                // masks. The scissor confines this to the view.
                glClear(GL_STENCIL_BUFFER_BIT);
                // Every mask fragment that is kept writes 1, whatever was there, so overlapping
                // masks join.
                glStencilFunc(GL_ALWAYS, 1, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
                // The masks are found among this same view's items, so a mask missing from the
                // list has no effect here.
                for (const DrawItem& other : draws) {
                    auto* mask = dynamic_cast<SpriteMask*>(other.renderer);
                    if (!mask || !mask->Affects(*spriteRenderer)) continue;
                    const Sprite& shape = *mask->GetSprite();
                    Look cut;
                    cut.texture = shape.GetTexture().get();
                    cut.vertexColors = false;
                    apply(cut, mask->GetTransform()->LocalToWorldMatrix());
                    // These follow apply because it switches depth writes on for this look. The
                    // mask must leave colour and depth untouched, and hidden parts of it must
                    // count as well.
                    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                    glDepthMask(GL_FALSE);
                    glDisable(GL_DEPTH_TEST);
                    GLProgram& program = s.programs.Get(GLProgramKind::Color);
                    // The look's default program is this same one, so the uniform reaches the
                    // program that apply made current.
                    glUniform1f(program.Uniform("uAlphaCutoff"), mask->AlphaCutoff());
                    std::vector<GLVertex> maskVertices;
                    for (size_t i = 0; i < shape.Vertices().size(); ++i)
                        maskVertices.push_back(MakeVertex(Vector3(shape.Vertices()[i], 0), Vector3(0, 0, -1),
                                                          shape.Uv()[i], Color32(255, 255, 255, 255)));
                    std::vector<std::uint32_t> maskIndices(shape.Triangles().begin(),
                                                           shape.Triangles().end());
                    stream(maskVertices, maskIndices, GL_TRIANGLES);
                    // A uniform keeps its value in the program, so the cutoff is put back to -1,
                    // below any alpha, before other draws use it.
                    glUniform1f(program.Uniform("uAlphaCutoff"), -1.0f);
                    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                    glEnable(GL_DEPTH_TEST);
                }
                // The sprite only tests the stencil from here on and must not write to it.
                glStencilMask(0);
                glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
                // Masked pixels hold 1 and the others 0. If no mask acts on the sprite, one
                // visible inside masks disappears and one visible outside them is drawn whole.
                glStencilFunc(
                    interaction == SpriteMaskInteraction::VisibleInsideMask ? GL_EQUAL : GL_NOTEQUAL, 1,
                    0xFF);
            }
            // Applied only after the masks, whose draws replaced the program, the uniforms and the
            // depth-write state.
            apply(look, model);
            stream(vertices, g.triangles, GL_TRIANGLES);
            if (interaction != SpriteMaskInteraction::None) {
                glDisable(GL_STENCIL_TEST);
                // The write mask also governs clears, so leaving it at 0 would stop the next
                // stencil clear.
                glStencilMask(0xFF);
            }
        } else if (auto* strip = dynamic_cast<StripRenderer*>(renderer)) {
            // Built in world space, facing the view.
            streamWorld(strip->BuildGeometry(view.forward), *renderer, item.material);
        } else if (auto* particles = dynamic_cast<ParticleSystem*>(renderer)) {
            // Billboards: quads in world space along the view's right and up.
            const Matrix4& v = view.worldToView;
            // The rows of the view matrix's rotation part are the camera's axes in world space.
            // GLM indexes the column first, so row 0 is v[0][0], v[1][0], v[2][0]. Normalising
            // removes any scale.
            Vector3 right = glm::normalize(Vector3(v[0][0], v[1][0], v[2][0]));
            Vector3 up = glm::normalize(Vector3(v[0][1], v[1][1], v[2][1]));
            streamWorld(particles->BuildGeometry(right, up), *renderer, item.material);
        }
        // Sprite masks draw only into the stencil of the sprites they act on.
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // Depth writes go back on, because a depth clear does nothing while they are off.
    glDepthMask(GL_TRUE);
    CheckGL("GLBackend::DrawView");
}

void GLBackend::DrawOverlays(const std::vector<Canvas*>& canvases) {
    auto& s = *_s;
    // Camera-space canvases first (each over its camera's part of the screen), overlays on top; within
    // each, lower sorting orders first.
    std::vector<Canvas*> ordered;
    for (Canvas* c : canvases)
        if (c && c->IsAlive() && c->IsActiveAndEnabled()) ordered.push_back(c);
    // With nothing to draw the screen is not touched; EndFrame sees to a frame in which nobody
    // used it.
    if (ordered.empty()) return;
    // The sort is stable, so canvases of equal order keep the caller's order. The kind outranks
    // the order: a camera canvas at 10 is still drawn before an overlay at 0.
    std::stable_sort(ordered.begin(), ordered.end(), [](Canvas* a, Canvas* b) {
        bool overlayA = a->RenderMode() == CanvasRenderMode::ScreenSpaceOverlay;
        bool overlayB = b->RenderMode() == CanvasRenderMode::ScreenSpaceOverlay;
        if (overlayA != overlayB) return !overlayA;
        return a->SortingOrder() < b->SortingOrder();
    });
    GLFramebuffer& screen = s.Screen();
    screen.Bind();
    glBindVertexArray(s.vao);
    // Canvases are layered purely by draw order, so depth is neither tested nor written.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Screen pixels to clip space.
    const float w = static_cast<float>(screen.Width()), h = static_cast<float>(screen.Height());
    Matrix4 pixels(1.0f);
    // Maps pixels to -1 to 1 with the origin at the lower left: on a screen 800 wide, x = 0 gives
    // -1, 400 gives 0 and 800 gives 1.
    pixels[0][0] = 2.0f / w;
    pixels[1][1] = 2.0f / h;
    pixels[3][0] = -1.0f;
    pixels[3][1] = -1.0f;
    const glm::mat3 noNormals(1.0f);
    for (Canvas* canvas : ordered) {
        // Drops the previous canvas's camera rectangle. A camera-space canvas without a camera
        // sets none and may draw over the full screen.
        glDisable(GL_SCISSOR_TEST);
        if (canvas->RenderMode() == CanvasRenderMode::ScreenSpaceCamera) {
            Camera* camera = canvas->WorldCamera();
            // A camera that draws into a texture has no part of the screen.
            if (camera && camera->TargetTexture()) continue;
            if (camera) {
                Rect r = camera->PixelRect();
                glEnable(GL_SCISSOR_TEST);
                glScissor(Round(r.x), Round(r.y), Round(r.width), Round(r.height));
            }
        }
        for (const CanvasDraw& draw : canvas->BuildDrawList()) {
            const CanvasMesh& mesh = draw.mesh;
            if (mesh.vertices.empty() || mesh.triangles.empty()) continue;
            // Labels use the text program even without a material, and a material with the text
            // shader selects it for other graphics. All other canvas shaders fall back to the
            // plain colour program.
            GLProgramKind kind =
                dynamic_cast<Label*>(draw.graphic) ? GLProgramKind::Text : GLProgramKind::Color;
            Color tint(1, 1, 1, 1);
            if (mesh.material) {
                if (mesh.material->ShaderName() == ShaderName::Text) kind = GLProgramKind::Text;
                if (mesh.material->HasProperty(ShaderProperty::Color())) tint = mesh.material->GetColor();
            }
            // The graphic's own texture comes first, the material's only in its absence.
            std::shared_ptr<Texture> texture = mesh.texture;
            if (!texture && mesh.material) texture = mesh.material->MainTexture();
            GLProgram& program = s.programs.Get(kind);
            program.Use();
            // The programs are shared with DrawView and keep its uniform values, so the texture
            // transform and the vertex colour switch are set again here along with the matrices.
            glUniformMatrix4fv(program.Uniform("uMvp"), 1, GL_FALSE, glm::value_ptr(pixels));
            glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(noNormals));
            glUniform4f(program.Uniform("uTextureTransform"), 1, 1, 0, 0);
            glUniform4f(program.Uniform("uColor"), tint.r, tint.g, tint.b, tint.a);
            glUniform1f(program.Uniform("uUseVertexColor"), 1.0f);
            GLuint id = texture ? s.TextureId(*texture) : 0;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, id);
            glUniform1f(program.Uniform("uUseTexture"), id ? 1.0f : 0.0f);
            std::vector<GLVertex> vertices;
            vertices.reserve(mesh.vertices.size());
            for (size_t i = 0; i < mesh.vertices.size(); ++i)
                vertices.push_back(
                    MakeVertex(Vector3(mesh.vertices[i], 0), Vector3(0, 0, 0),
                               i < mesh.uvs.size() ? mesh.uvs[i] : Vector2(0, 0),
                               Color32::From(i < mesh.colors.size() ? mesh.colors[i] : Color(1, 1, 1, 1))));
            // The same order as in DrawView's streaming: buffer first, then the layout that refers
            // to it.
            glBindBuffer(GL_ARRAY_BUFFER, s.streamVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GLVertex)),
                         vertices.data(), GL_STREAM_DRAW);
            BindLayout();
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.streamIbo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(std::uint32_t)),
                         mesh.triangles.data(), GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.triangles.size()), GL_UNSIGNED_INT,
                           nullptr);
            ++_drawCalls;
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    CheckGL("GLBackend::DrawOverlays");
}

// Copies a rectangle of a render texture, or of the screen when the source is null, into the
// destination's pixels.
void GLBackend::ReadPixels(RenderTexture* source, Rect sourceRect, Texture2D& destination, int destX,
                           int destY) {
    int x = Round(sourceRect.x), y = Round(sourceRect.y);
    // A negative size becomes 0, and the loops below then copy nothing.
    int w = std::max(0, Round(sourceRect.width)), h = std::max(0, Round(sourceRect.height));
    std::vector<Color32> pixels;
    if (source)
        pixels = _s->Target(*source).ReadPixels(x, y, w, h);
    else
        pixels = _s->screen.ReadPixels(x, y, w, h);
    // The pixels lie row after row, w to a row: with w = 4, the pixel at i = 1, j = 2 is number 9.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            destination.SetPixel32(destX + i, destY + j, pixels[static_cast<size_t>(j) * w + i]);
}

// Makes the framebuffer straight away; otherwise it would come into being at the first draw,
// sample or read.
void GLBackend::CreateRenderTexture(RenderTexture& texture) {
    _s->Target(texture);
}

// The id may belong to an image or to a render texture, so both caches are searched; an id in
// neither is ignored.
void GLBackend::ReleaseTexture(std::uint64_t instanceId) {
    auto& s = *_s;
    auto found = s.textures.find(instanceId);
    if (found != s.textures.end()) {
        glDeleteTextures(1, &found->second.id);
        s.textures.erase(found);
    }
    s.targets.erase(instanceId);
}

void GLBackend::EndFrame() {
    auto& s = *_s;
    // A frame in which no camera drew the screen shows black, not the frame before.
    if (s.screenFresh) s.Screen();
    // The clear itself waits until the next frame's first drawing, so the finished frame can still
    // be read and presented after this call.
    s.screenFresh = true;
    // Meshes are dropped once their weak reference is empty, whereas textures stay cached until
    // ReleaseTexture names them. Erasing returns the next iterator, so the loop advances by hand
    // only when the entry stays.
    for (auto it = s.meshes.begin(); it != s.meshes.end();) {
        if (!it->second.mesh) {
            s.DeleteMesh(it->second);
            it = s.meshes.erase(it);
        } else {
            ++it;
        }
    }
    // Keeps the finished frame's total while the running count starts again from 0.
    _lastDrawCalls = _drawCalls;
    _drawCalls = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads the offscreen screen, not the window, so window size and the black borders of Present play
// no part.
std::vector<Color32> GLBackend::ReadScreen(int x, int y, int width, int height) const {
    return _s->screen.ReadPixels(x, y, width, height);
}

// Until the screen framebuffer exists, the size the engine reports stands in for it; the height
// below works alike.
int GLBackend::ScreenWidth() const {
    return _s->screen.Valid() ? _s->screen.Width() : Screen::Width();
}
int GLBackend::ScreenHeight() const {
    return _s->screen.Valid() ? _s->screen.Height() : Screen::Height();
}
int GLBackend::CachedMeshCount() const {
    return static_cast<int>(_s->meshes.size());
}
int GLBackend::CachedTextureCount() const {
    // Counts render texture framebuffers along with the uploaded images.
    return static_cast<int>(_s->textures.size() + _s->targets.size());
}

void GLBackend::Present(int windowWidth, int windowHeight) {
    auto& screen = _s->screen;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    // The scissor would cut both the clear and the copy below.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // If nothing has been drawn yet, the window simply stays black.
    if (!screen.Valid()) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screen.Id());
    // Keep the screen's shape inside the window; the rest stays black.
    float scale = std::min(static_cast<float>(windowWidth) / screen.Width(),
                           static_cast<float>(windowHeight) / screen.Height());
    // An 800 by 600 screen in a 1920 by 1080 window gets the smaller of 2.4 and 1.8, so it is
    // shown at 1440 by 1080 with 240 black pixels at each side.
    int w = Round(screen.Width() * scale), h = Round(screen.Height() * scale);
    int x = (windowWidth - w) / 2, y = (windowHeight - h) / 2;
    // At the same size pixels are copied one to one; any other size is smoothed.
    bool exact = w == screen.Width() && h == screen.Height();
    glBlitFramebuffer(0, 0, screen.Width(), screen.Height(), x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                      exact ? GL_NEAREST : GL_LINEAR);
    // This target covers both the read and the draw binding set above.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGL("GLBackend::Present");
}

}  // namespace Engine
