#include "frontend/FrameRenderer.h"

#include "frontend/Gles.h"
#include "frontend/Shaders.h" // generated from src/frontend/shaders (cmake/Shaders.cmake)
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/MeshRenderer.h"
#include "platform/SkinnedMeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/trigonometric.hpp>

// The library's definition is in platform/Stb.cpp.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <limits>
#include <cmath>
#include <cstddef>
#include <set>

namespace frontend {

namespace {

// The compiler's or the linker's message about `object`, as `getLog`
// (glGetShaderInfoLog, glGetProgramInfoLog) gives it.
std::string infoLog(void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*), GLuint object) {
    // Zeroed so that a log the driver leaves unwritten reads as an empty string; a message longer
    // than 2047 characters is cut there, as the last byte is kept for the terminator.
    char buf[2048] = {};
    getLog(object, sizeof buf, nullptr, buf);
    return buf;
}

// A program whose shaders are compiled and linked but not yet asked about:
// the browser (and many drivers) compile on their own thread until the
// first question about the result, so the start asks only once every
// program has been handed over and the atlases are read.
using PendingProgram = StartedPrograms::Pending;

GLuint compileLater(GLenum type, const char* source) {
    const GLuint s = glCreateShader(type);
    // The graphics library copies the text here, so the caller's string may be gone by the time
    // the driver compiles it; the skinned source in startPrograms is such a local string.
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

PendingProgram startProgram(const char* vs, const char* fs, const char* what) {
    PendingProgram p{glCreateProgram(), compileLater(GL_VERTEX_SHADER, vs), compileLater(GL_FRAGMENT_SHADER, fs), what};
    glAttachShader(p.program, p.vertex);
    glAttachShader(p.program, p.fragment);
    // Linking is requested without looking at the compile status: a shader that failed makes the
    // link fail too, and finishProgram reports it then.
    glLinkProgram(p.program);
    return p;
}

// The linked program, or what went wrong: a shader that does not compile
// first (with the compiler's message), else the linker's message.
engine::Result<unsigned> finishProgram(const PendingProgram& p) {
    GLint ok = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    std::string error;
    // The link status alone decides success. The shaders are questioned just to choose the
    // message, and the vertex shader's error wins when both fail.
    if (!ok) {
        for (const auto& [shader, kind] : {std::pair{p.vertex, "vertex"}, std::pair{p.fragment, "fragment"}}) {
            GLint compiled = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
            if (!compiled && error.empty())
                error = std::string("the ") + p.what + " " + kind +
                        " shader does not compile: " + infoLog(glGetShaderInfoLog, shader);
        }
        if (error.empty())
            error = std::string("the ") + p.what + " shaders do not link: " + infoLog(glGetProgramInfoLog, p.program);
    }
    // Deleting an attached shader marks it, and it lives on until its program is deleted, so this
    // is right on the success path as well as before the program is dropped below.
    glDeleteShader(p.vertex); // freed with the program
    glDeleteShader(p.fragment);
    if (!ok) {
        glDeleteProgram(p.program);
        return engine::Error{error};
    }
    return p.program;
}

// `source` built with `define` set: the line goes right after the #version
// line, which must stay the first.
std::string withDefine(const char* source, const char* define) {
    const std::string s(source);
    // The position just after the first line break. "#version X\nrest" becomes "#version
    // X\n#define SKINNED\nrest", which relies on the source having a line break after its version
    // line.
    const std::size_t line = s.find('\n') + 1;
    return s.substr(0, line) + "#define " + define + "\n" + s.substr(line);
}

// The view matrix of an engine camera: into the camera's frame (rotation
// and position only, as Camera::worldToScreenPoint does), then the camera's
// forward axis (+Z) turned into the graphics library's -Z.
glm::mat4 viewMatrix(const engine::Camera& camera) {
    // The inverse of the camera's rotation takes world directions into its own axes; the
    // translation on the right of the product is applied first, so the rotation turns about the
    // camera's position.
    const glm::mat4 toView = glm::mat4_cast(glm::inverse(camera.object().rotation()));
    // A point 5 units ahead of the camera is at z = 5 in its frame and at z = -5 after this scale.
    // Flipping one axis also reverses the winding of triangles on screen, which draw3D allows for.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * toView *
           glm::translate(glm::mat4(1.0f), -camera.position());
}

constexpr int PICTURE_CELL = 128;
// The rim light (strength, narrowness) of the scene and of the item pictures.
constexpr glm::vec2 SCENE_RIM{0.18f, 3.0f};
constexpr glm::vec2 PICTURE_RIM{0.7f, 1.8f};
// In a picture no colour is lit from darker than this, so black iron and
// rubber show their shape on the dark card.
constexpr float PICTURE_DARKEST = 0.45f;

// A flat item (a plate: far thinner one way than the others) is turned so
// that its face, not its edge, looks at the eye, a little from the side so
// it keeps its depth; any other item stays as it is.
glm::mat4 faceTowards(glm::vec3 extents, glm::vec3 toEye) {
    int thin = 0;
    for (int k = 1; k < 3; ++k)
        if (extents[k] < extents[thin]) thin = k;
    const float others = std::min(extents[(thin + 1) % 3], extents[(thin + 2) % 3]);
    if (extents[thin] > 0.45f * others) return glm::mat4(1.0f);
    glm::vec3 axis(0.0f);
    axis[thin] = 1.0f;
    const glm::vec3 slanted = glm::normalize(toEye + glm::vec3(0.35f, 0.0f, 0.0f));
    return glm::mat4_cast(glm::rotation(axis, slanted));
}
constexpr int SHADOW_SIZE = 1024;
constexpr int SHADOW_UNIT = 2;
constexpr std::size_t MAX_JOINTS = 32; // as the mesh shader's u_joints
// Towards the key light: from the upper front left of the lifter.
const glm::vec3 TO_LIGHT = glm::normalize(glm::vec3(-0.55f, 0.95f, -0.3f));

// A vertex as the mesh shader reads it; the morph fields are the muscle
// shape's offsets at full weight (zero on a mesh without it).
struct GpuVertex {
    // uploadModel gives these fields the attribute locations 0 to 5 in this order, through
    // offsetof; a field added or moved needs the same change there and in the shader.
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec3 morphPosition{0.0f};
    glm::vec3 morphNormal{0.0f};
    // Passed as integers, not converted to floats, so that the shader can index the joint matrices
    // with them.
    std::array<std::uint16_t, 4> joints{0, 0, 0, 0};
    glm::vec4 weights{0.0f};
};
// Cells in a row of the picture atlas; the number of rows follows from the number of different
// models.
constexpr int PICTURE_COLUMNS = 4;
// The sum of the attribute sizes in init, 2 + 2 + 2 + 4 + 2 + 4 + 4 = 20, and the length of the
// array drawUi fills for each corner.
constexpr int UI_FLOATS_PER_VERTEX = 20;
constexpr int ICON_UNIT = 3; // the icon atlas's texture unit in the UI shader (2 is the shadow map's)

// How one texture is made: its storage and, when given, its pixels.
struct TextureSpec {
    GLint internalFormat;
    glm::ivec2 size;
    GLenum format;
    GLenum type;
    const void* pixels = nullptr; // none: the texture is a target, drawn into later
    GLint minFilter = GL_LINEAR;  // a mipmap filter makes the mipmaps from the pixels
};

// A new 2D texture, left bound, sampled linearly (with its own minFilter
// when it shrinks) and clamped at its edges.
unsigned makeTexture(const TextureSpec& spec) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, spec.internalFormat, spec.size.x, spec.size.y, 0, spec.format, spec.type,
                 spec.pixels);
    if (spec.minFilter != GL_LINEAR && spec.minFilter != GL_NEAREST) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, spec.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

} // namespace

// The source's list is emptied so that its destructor deletes nothing: each program and shader has
// one owner at a time.
StartedPrograms::StartedPrograms(StartedPrograms&& other) noexcept : _pending(std::move(other._pending)) {
    other._pending.clear();
}

// Frees programs that were started but never handed to a renderer. init takes the list out first,
// so after a normal start there is nothing left here to delete. The graphics context must still be
// current.
StartedPrograms::~StartedPrograms() {
    for (const Pending& p : _pending) {
        glDeleteShader(p.vertex);
        glDeleteShader(p.fragment);
        glDeleteProgram(p.program);
    }
}

StartedPrograms FrameRenderer::startPrograms() {
    // The mesh programs in four builds (lit and depth, rigid and skinned),
    // in the order of the renderer's uniform sets, and the UI's.
    StartedPrograms started;
    const std::string skinnedVs = withDefine(shaders::MESH_VS, "SKINNED");
    for (const Pass pass : {Pass::Lit, Pass::Depth})
        for (const bool skinned : {false, true}) {
            const char* what =
                pass == Pass::Lit ? (skinned ? "skinned mesh" : "mesh") : (skinned ? "skinned shadow" : "shadow");
            started._pending.push_back(startProgram(skinned ? skinnedVs.c_str() : shaders::MESH_VS,
                                                    pass == Pass::Lit ? shaders::MESH_FS : shaders::SHADOW_FS, what));
        }
    started._pending.push_back(startProgram(shaders::UI_VS, shaders::UI_FS, "UI"));
    started._pending.push_back(startProgram(shaders::SKY_VS, shaders::SKY_FS, "sky"));
    return started;
}

engine::Result<std::unique_ptr<FrameRenderer>> FrameRenderer::create(const std::filesystem::path& fontFile,
                                                                     const std::filesystem::path& iconFile,
                                                                     const std::vector<game::ItemEntry>& items,
                                                                     std::shared_ptr<const game::GameModels> models,
                                                                     std::optional<StartedPrograms> started) {
    RendererBuild build(fontFile, iconFile, items, std::move(models), std::move(started));
    while (build.step()) {
    }
    return build.finish();
}

namespace {
// RendererBuild's steps before the models' and after them.
constexpr std::size_t FONT_STEP = 0, ICONS_STEP = 1, SHADERS_STEP = 2, TEXTURES_STEP = 3, FIRST_MODEL_STEP = 4;
} // namespace

RendererBuild::RendererBuild(std::filesystem::path fontFile, std::filesystem::path iconFile,
                             std::vector<game::ItemEntry> items, std::shared_ptr<const game::GameModels> models,
                             std::optional<StartedPrograms> started)
    : _renderer(new FrameRenderer()), _fontFile(std::move(fontFile)), _iconFile(std::move(iconFile)),
      _items(std::move(items)), _programs(started ? std::move(*started) : FrameRenderer::startPrograms()) {
    _renderer->_models = models ? std::move(models) : std::make_shared<const game::GameModels>();
    for (const auto& entry : _renderer->_models->byName) _modelNames.push_back(entry.first);
}

std::string RendererBuild::nextStep() const {
    if (_failed || !_renderer) return "";
    const std::size_t models = _modelNames.size();
    if (_next == FONT_STEP) return "font";
    if (_next == ICONS_STEP) return "icons";
    if (_next == SHADERS_STEP) return "shaders";
    if (_next == TEXTURES_STEP) return "textures";
    if (_next < FIRST_MODEL_STEP + models) return "meshes " + _modelNames[_next - FIRST_MODEL_STEP];
    if (_next == FIRST_MODEL_STEP + models) return "pictures";
    return "";
}

bool RendererBuild::step() {
    if (nextStep().empty()) return false;
    FrameRenderer& r = *_renderer;
    const std::size_t models = _modelNames.size();
    // Meanwhile the graphics library compiles the shaders.
    if (_next == FONT_STEP) {
        auto font = FontAtlas::open(_fontFile);
        if (!font) {
            _failed = font.error();
            return false;
        }
        r._font = *font;
    } else if (_next == ICONS_STEP) {
        auto icons = IconAtlas::load(_iconFile);
        if (!icons) {
            _failed = icons.error();
            return false;
        }
        r._icons = *icons;
    } else if (_next == SHADERS_STEP) {
        // Every program is finished, also after a failure, so that none is
        // left behind (the renderer deletes the ones it keeps).
        std::vector<unsigned*> programs;
        for (const FrameRenderer::Pass pass : {FrameRenderer::Pass::Lit, FrameRenderer::Pass::Depth})
            for (const bool skinned : {false, true}) programs.push_back(&r.uniforms(pass, skinned).program);
        programs.push_back(&r._uiProgram);
        programs.push_back(&r._sky.program);
        const std::vector<PendingProgram> pending = std::move(_programs._pending);
        _programs._pending.clear();
        for (std::size_t i = 0; i < pending.size(); ++i) {
            auto made = finishProgram(pending[i]);
            if (made)
                *programs[i] = *made;
            else if (!_failed)
                _failed = made.error();
        }
        if (_failed) return false;
    } else if (_next == TEXTURES_STEP) {
        r.bindUniforms();
        r.makeTextures();
        r.makeUiBuffer();
    } else if (_next < FIRST_MODEL_STEP + models) {
        const std::string& name = _modelNames[_next - FIRST_MODEL_STEP];
        const engine::Model& model = *r._models->byName.find(name)->second;
        if (!model.geometryToCome) {
            r.uploadModel(name, model);
        } else {
            // Not drawn until its geometry comes (receiveGeometry): no parts yet.
            r._waiting.push_back(name);
            r._parts[name];
            for (const engine::ModelMesh& mesh : model.meshes) r._parts[name + ":" + mesh.name];
        }
    } else {
        r.layOutPictures(_items);
    }
    ++_next;
    return !nextStep().empty();
}

engine::Result<std::unique_ptr<FrameRenderer>> RendererBuild::finish() {
    if (_failed) return *_failed;
    if (!_renderer || !nextStep().empty()) return engine::Error{"the renderer is not made yet"};
    return std::move(_renderer);
}

// Finds the programs' uniforms and sets the ones that never change: the
// texture units and the light's direction.
void FrameRenderer::bindUniforms() {
    for (Uniforms& u : _u) {
        const unsigned p = u.program;
        u.model = glGetUniformLocation(p, "u_model");
        u.viewProj = glGetUniformLocation(p, "u_viewProj");
        u.lightViewProj = glGetUniformLocation(p, "u_lightViewProj");
        u.normal = glGetUniformLocation(p, "u_normalMatrix");
        u.morph = glGetUniformLocation(p, "u_morph");
        u.joints = glGetUniformLocation(p, "u_joints");
        u.colour = glGetUniformLocation(p, "u_colour");
        u.metallic = glGetUniformLocation(p, "u_metallic");
        u.roughness = glGetUniformLocation(p, "u_roughness");
        u.eye = glGetUniformLocation(p, "u_eye");
        u.toLight = glGetUniformLocation(p, "u_toLight");
        u.receiveShadow = glGetUniformLocation(p, "u_receiveShadow");
        u.shadowMap = glGetUniformLocation(p, "u_shadowMap");
        u.haze = glGetUniformLocation(p, "u_haze");
        u.fog = glGetUniformLocation(p, "u_fog");
        u.rim = glGetUniformLocation(p, "u_rim");
        u.darkest = glGetUniformLocation(p, "u_darkest");
        u.shadowOffset = glGetUniformLocation(p, "u_shadowOffset");
    }
    _sky.invViewProj = glGetUniformLocation(_sky.program, "u_invViewProj");
    _sky.eye = glGetUniformLocation(_sky.program, "u_eye");
    _sky.zenith = glGetUniformLocation(_sky.program, "u_zenith");
    _sky.haze = glGetUniformLocation(_sky.program, "u_haze");
    _sky.stars = glGetUniformLocation(_sky.program, "u_stars");
    glGenVertexArrays(1, &_sky.vao);
    _uScreen = glGetUniformLocation(_uiProgram, "u_screen");
    glUseProgram(_uiProgram);
    glUniform1i(glGetUniformLocation(_uiProgram, "u_font"), 0);
    glUniform1i(glGetUniformLocation(_uiProgram, "u_pictures"), 1);
    glUniform1i(glGetUniformLocation(_uiProgram, "u_icons"), ICON_UNIT);
    for (const bool skinned : {false, true}) {
        const Uniforms& u = uniforms(Pass::Lit, skinned);
        glUseProgram(u.program);
        glUniform1i(u.shadowMap, SHADOW_UNIT);
        glUniform3fv(u.toLight, 1, glm::value_ptr(TO_LIGHT));
    }
}

// The font and icon atlases' textures, and the key light's shadow map with
// its target.
void FrameRenderer::makeTextures() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1); // the font's rows are single bytes
    _fontTexture = makeTexture({GL_R8, {_font->width(), _font->height()}, GL_RED, GL_UNSIGNED_BYTE,
                                _font->pixels().data()});
    // The icons shrink on small screens: mipmaps of premultiplied colours
    // keep them smooth and free of dark fringes.
    _iconTexture = makeTexture({GL_RGBA8, {_icons->width(), _icons->height()}, GL_RGBA, GL_UNSIGNED_BYTE,
                                _icons->pixels().data(), GL_LINEAR_MIPMAP_LINEAR});
    // The key light's shadow map: a depth texture compared in the shader.
    _shadowTexture =
        makeTexture({GL_DEPTH_COMPONENT16, {SHADOW_SIZE, SHADOW_SIZE}, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT});
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &_shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTexture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    _haveShadow = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The UI's vertex buffer and the layout of its vertices.
void FrameRenderer::makeUiBuffer() {
    glGenVertexArrays(1, &_uiVao);
    glGenBuffers(1, &_uiVbo);
    glBindVertexArray(_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
    const int sizes[7] = {2, 2, 2, 4, 2, 4, 4};
    std::size_t offset = 0;
    for (int a = 0; a < 7; ++a) {
        glEnableVertexAttribArray(static_cast<GLuint>(a));
        glVertexAttribPointer(static_cast<GLuint>(a), sizes[a], GL_FLOAT, GL_FALSE, UI_FLOATS_PER_VERTEX * sizeof(float),
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(sizes[a]);
    }
    glBindVertexArray(0);
}

FrameRenderer::~FrameRenderer() {
    for (GpuPart& m : _uploaded) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    if (_uiVao) glDeleteVertexArrays(1, &_uiVao);
    if (_uiVbo) glDeleteBuffers(1, &_uiVbo);
    if (_fontTexture) glDeleteTextures(1, &_fontTexture);
    if (_pictureTexture) glDeleteTextures(1, &_pictureTexture);
    if (_pictureFramebuffer) glDeleteFramebuffers(1, &_pictureFramebuffer);
    if (_pictureDepth) glDeleteRenderbuffers(1, &_pictureDepth);
    if (_iconTexture) glDeleteTextures(1, &_iconTexture);
    if (_shadowTexture) glDeleteTextures(1, &_shadowTexture);
    if (_shadowFramebuffer) glDeleteFramebuffers(1, &_shadowFramebuffer);
    for (const Uniforms& u : _u)
        if (u.program) glDeleteProgram(u.program);
    if (_uiProgram) glDeleteProgram(_uiProgram);
    if (_sky.program) glDeleteProgram(_sky.program);
    if (_sky.vao) glDeleteVertexArrays(1, &_sky.vao);
}

void FrameRenderer::uploadModel(const std::string& name, const engine::Model& model) {
    const std::vector<glm::mat4> world = model.restWorldMatrices();
    const engine::Bounds modelBounds = model.extent().muscled;
    std::vector<GpuPart>& whole = _parts[name];
    for (std::size_t ni = 0; ni < model.nodes.size(); ++ni) {
        const engine::ModelNode& node = model.nodes[ni];
        if (node.mesh < 0) continue;
        const engine::ModelMesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
        const int muscle = mesh.morphIndex(game::MUSCLE_TARGET);
        std::vector<GpuPart>& one = _parts[name + ":" + mesh.name];
        for (const engine::ModelPrimitive& p : mesh.primitives) {
            std::vector<GpuVertex> vertices(p.vertices.size());
            for (std::size_t v = 0; v < p.vertices.size(); ++v) {
                const engine::ModelVertex& in = p.vertices[v];
                GpuVertex& out = vertices[v];
                out.position = in.position;
                out.normal = in.normal;
                out.joints = in.joints;
                out.weights = in.weights;
                if (muscle >= 0) {
                    const engine::ModelMorph& m = p.morphs[static_cast<std::size_t>(muscle)];
                    out.morphPosition = m.positionOffsets[v];
                    if (!m.normalOffsets.empty()) out.morphNormal = m.normalOffsets[v];
                }
            }
            GpuPart part;
            glGenVertexArrays(1, &part.vao);
            glGenBuffers(1, &part.vbo);
            glGenBuffers(1, &part.ibo);
            glBindVertexArray(part.vao);
            glBindBuffer(GL_ARRAY_BUFFER, part.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)), vertices.data(),
                         GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.indices.size() * sizeof(std::uint32_t)),
                         p.indices.data(), GL_STATIC_DRAW);
            const std::size_t floats[4] = {offsetof(GpuVertex, position), offsetof(GpuVertex, normal),
                                           offsetof(GpuVertex, morphPosition), offsetof(GpuVertex, morphNormal)};
            for (int a = 0; a < 4; ++a) {
                glEnableVertexAttribArray(static_cast<GLuint>(a));
                glVertexAttribPointer(static_cast<GLuint>(a), 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                                      reinterpret_cast<const void*>(floats[a]));
            }
            glEnableVertexAttribArray(4);
            glVertexAttribIPointer(4, 4, GL_UNSIGNED_SHORT, sizeof(GpuVertex),
                                   reinterpret_cast<const void*>(offsetof(GpuVertex, joints)));
            glEnableVertexAttribArray(5);
            glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                                  reinterpret_cast<const void*>(offsetof(GpuVertex, weights)));
            glBindVertexArray(0);
            part.indexCount = static_cast<int>(p.indices.size());
            part.node = world[ni];
            if (p.material >= 0) {
                const engine::ModelMaterial& m = model.materials[static_cast<std::size_t>(p.material)];
                part.colour = m.baseColour;
                part.metallic = m.metallic;
                part.roughness = m.roughness;
            }
            // A skin of more joints than the shader holds is drawn at rest
            // rather than with joints it cannot reach.
            part.skinned = node.skinned && mesh.skinned && !model.skins.empty() &&
                           model.skins.front().joints.size() <= MAX_JOINTS;
            part.skin = part.skinned ? 0 : -1;
            part.model = &model;
            part.modelBounds = modelBounds;
            _uploaded.push_back(part);
            one.push_back(part);
            whole.push_back(part);
        }
    }
}

engine::Result<void> FrameRenderer::receiveGeometry(const std::string& name) {
    auto waiting = std::find(_waiting.begin(), _waiting.end(), name);
    if (waiting == _waiting.end()) return engine::Error{name + ": no model of that name waits for its geometry"};
    _waiting.erase(waiting);
    auto whole = _models->readGeometry(name);
    if (whole) {
        _late.push_back(*whole);
        uploadModel(name, *_late.back());
        return {};
    }
    // The box is drawn from now on where the model's first mesh would be,
    // so the gap shows instead of vanishing.
    _late.push_back(std::make_shared<const engine::Model>(game::GameModels::standIn(name)));
    uploadModel(name, *_late.back());
    const engine::Model& model = _models->get(name);
    if (!model.meshes.empty()) _parts[name + ":" + model.meshes.front().name] = _parts[name];
    return whole.error();
}

bool FrameRenderer::drawsModel(const std::string& name) const {
    return std::find(_waiting.begin(), _waiting.end(), name) == _waiting.end();
}

// The reference stays in use for a frame through DrawItem, while later calls may add names, so
// existing entries must not move or be erased.
const std::vector<FrameRenderer::GpuPart>& FrameRenderer::parts(const std::string& kind) {
    if (auto it = _parts.find(kind); it != _parts.end()) return it->second;
    // A name no model answers (a new kind in the scene data, a model this
    // build did not load) draws the plain box, so it shows where it is
    // instead of vanishing.
    static const engine::Model box = engine::plainBoxModel({0.2f, 0.2f, 0.2f}, {0.9f, 0.2f, 0.8f, 1.0f}, "box");
    // The box is uploaded the first time it is needed. Its key begins with a control character to
    // keep it apart from ordinary model names, and the model is static because its parts point
    // back to it.
    if (_parts.find("\x01box") == _parts.end()) uploadModel("\x01box", box);
    // The box's parts are stored under the unknown name as well, so the next request for it ends
    // at the first lookup.
    return _parts[kind] = _parts["\x01box"];
}

void FrameRenderer::beginPass(Pass pass, const glm::mat4& viewProj, const glm::vec3& eye, bool receiveShadow) {
    _pass = pass;
    for (const bool skinned : {true, false}) {
        const Uniforms& u = uniforms(pass, skinned);
        glUseProgram(u.program);
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        if (pass == Pass::Depth) continue;
        glUniform3fv(u.eye, 1, glm::value_ptr(eye));
        glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, glm::value_ptr(_lightViewProj));
        glUniform1i(u.receiveShadow, receiveShadow ? 1 : 0);
        glUniform3fv(u.haze, 1, glm::value_ptr(_air.haze));
        glUniform2f(u.fog, _air.fogStart, _air.fogEnd);
        glUniform2fv(u.rim, 1, glm::value_ptr(_drawingPictures ? PICTURE_RIM : SCENE_RIM));
        glUniform1f(u.darkest, _drawingPictures ? PICTURE_DARKEST : 0.0f);
        glUniform1f(u.shadowOffset, _shadowTexel * 1.5f);
    }
    _current = &uniforms(pass, false);
}

void FrameRenderer::drawItem(const DrawItem& item, bool depthOnly) {
    for (const GpuPart& part : *item.parts) {
        const bool skinned = part.skinned && item.skin && !item.skin->bones.empty();
        const Uniforms& u = uniforms(_pass, skinned);
        if (&u != _current) {
            glUseProgram(u.program);
            _current = &u;
        }
        glUniform1f(u.morph, item.morph);
        if (skinned) {
            // Each joint's world matrix: its bone's, times the joint's inverse
            // bind matrix; a bone that is gone keeps its joint at rest.
            const engine::ModelSkin& skin = part.model->skins[static_cast<std::size_t>(part.skin)];
            const std::size_t count = std::min({skin.joints.size(), item.skin->bones.size(), MAX_JOINTS});
            _jointScratch.assign(count, item.world);
            for (std::size_t j = 0; j < count; ++j) {
                if (const engine::Object* bone = item.skin->bones[j].get())
                    _jointScratch[j] = bone->localToWorld() * skin.inverseBindMatrices[j];
                else
                    _jointScratch[j] = item.world * part.model->restWorldMatrices()[static_cast<std::size_t>(skin.joints[j])] *
                                       skin.inverseBindMatrices[j];
            }
            glUniformMatrix4fv(u.joints, static_cast<GLsizei>(count), GL_FALSE, glm::value_ptr(_jointScratch[0]));
        } else {
            const glm::mat4 model = item.world * part.node;
            const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
            glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
            if (u.normal >= 0) glUniformMatrix3fv(u.normal, 1, GL_FALSE, glm::value_ptr(normal));
        }
        if (!depthOnly) {
            const glm::vec4 c = part.colour * item.tint;
            glUniform4fv(u.colour, 1, glm::value_ptr(c));
            glUniform1f(u.metallic, part.metallic);
            glUniform1f(u.roughness, part.roughness);
        }
        glBindVertexArray(part.vao);
        glDrawElements(GL_TRIANGLES, part.indexCount, GL_UNSIGNED_INT, nullptr);
        ++_stats.drawCalls;
        _stats.triangles += part.indexCount / 3;
        _stats.modelTriangles += part.indexCount / 3;
    }
}

void FrameRenderer::layOutPictures(const std::vector<game::ItemEntry>& items) {
    for (const game::ItemEntry& e : items)
        if (std::find(_pictureModels.begin(), _pictureModels.end(), e.model) == _pictureModels.end())
            _pictureModels.push_back(e.model);
    const int rows = std::max(1, (static_cast<int>(_pictureModels.size()) + PICTURE_COLUMNS - 1) / PICTURE_COLUMNS);
    const glm::ivec2 size{PICTURE_COLUMNS * PICTURE_CELL, rows * PICTURE_CELL};
    _pictureSize = size;
    _pictureTexture = makeTexture({GL_RGBA8, size, GL_RGBA, GL_UNSIGNED_BYTE});
    // The target is made and checked here, where the start waits on the
    // graphics library anyway: a check when the pictures are drawn would
    // wait for every frame still queued.
    glGenFramebuffers(1, &_pictureFramebuffer);
    glGenRenderbuffers(1, &_pictureDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, _pictureDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, _pictureFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _pictureTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _pictureDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        _picturesDrawn = true; // nothing to draw into: the items' cells are drawn without pictures
        return;
    }
    const glm::vec2 inv{1.0f / static_cast<float>(size.x), 1.0f / static_cast<float>(size.y)};
    for (std::size_t i = 0; i < _pictureModels.size(); ++i) {
        const int cx = static_cast<int>(i) % PICTURE_COLUMNS, cy = static_cast<int>(i) / PICTURE_COLUMNS;
        const engine::Rect r{glm::vec2(cx * PICTURE_CELL, cy * PICTURE_CELL) * inv,
                             glm::vec2((cx + 1) * PICTURE_CELL, (cy + 1) * PICTURE_CELL) * inv};
        for (const game::ItemEntry& e : items)
            if (e.model == _pictureModels[i]) _pictures[e.image] = r;
    }
}

void FrameRenderer::drawItemPictures() {
    if (_picturesDrawn) return;
    // A picture is drawn from its model whole: they wait for every item's geometry.
    for (const std::string& model : _pictureModels)
        if (!drawsModel(model)) return;
    _picturesDrawn = true;
    const FrameStats frame = _stats; // the pictures are not the frame's own cost
    const glm::ivec2 size = _pictureSize;
    glBindFramebuffer(GL_FRAMEBUFFER, _pictureFramebuffer);
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Each model seen from the front, a little from above and turned,
    // scaled to fill its cell whatever its size.
    const glm::vec3 eye{-1.6f, 1.7f, -4.0f}; // on the key light's side
    const glm::mat4 view = glm::lookAt(eye, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 vp = glm::perspective(glm::radians(30.0f), 1.0f, 0.5f, 20.0f) * view;
    _air.fogStart = 1e30f; // a picture has no air between the eye and the item
    _air.fogEnd = 2e30f;
    // A strong, broad rim light outlines every item in light, so a dark one
    // (cast iron, rubber) stands off the dark card as well as a bright one.
    _drawingPictures = true;
    beginPass(Pass::Lit, vp, eye, false);
    for (std::size_t i = 0; i < _pictureModels.size(); ++i) {
        const int cx = static_cast<int>(i) % PICTURE_COLUMNS, cy = static_cast<int>(i) / PICTURE_COLUMNS;
        glViewport(cx * PICTURE_CELL, cy * PICTURE_CELL, PICTURE_CELL, PICTURE_CELL);
        const engine::Bounds b = _models->get(_pictureModels[i]).extent().rest;
        // A long item (a bar, a log) lies across the cell's diagonal and
        // is scaled by its length; the others by their largest side.
        const glm::vec3 e = b.extents;
        const bool long_ = e.x > 2.0f * std::max(e.y, e.z);
        const float reach = std::max(long_ ? e.x * 0.95f : glm::length(e), 1e-3f);
        DrawItem item;
        item.parts = &parts(_pictureModels[i]);
        item.world = glm::rotate(glm::mat4(1.0f), glm::radians(long_ ? -35.0f : 0.0f), glm::vec3(0.0f, 0.0f, 1.0f)) *
                     faceTowards(e, glm::normalize(eye)) * glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / reach)) *
                     glm::translate(glm::mat4(1.0f), -b.center);
        drawItem(item, false);
    }
    _drawingPictures = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Drawn once: the depth buffer and the target are not needed again.
    glDeleteRenderbuffers(1, &_pictureDepth);
    glDeleteFramebuffers(1, &_pictureFramebuffer);
    _pictureDepth = _pictureFramebuffer = 0;
    _stats = frame;
}

// Returns the picture atlas as RGBA bytes with the top row first and writes its dimensions to
// size, drawing the pictures if that has not happened yet. Framebuffer 0 is bound afterwards.
std::vector<std::uint8_t> FrameRenderer::picturePixels(glm::ivec2& size) {
    drawItemPictures();
    size = _pictureSize;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4);
    // A framebuffer of its own for reading, because drawItemPictures deletes the one it drew into.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _pictureTexture, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    // The atlas's first row is the bottom one, as the frame's.
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    // Each row is swapped with its mirror image up to the middle; with an odd number of rows the
    // middle one stays in place.
    for (int y = 0; y < size.y / 2; ++y)
        std::swap_ranges(px.begin() + static_cast<std::ptrdiff_t>(y * row),
                         px.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         px.begin() + static_cast<std::ptrdiff_t>((size.y - 1 - y) * row));
    return px;
}

// Answers from the layout, whether or not the picture has been drawn yet; drawFrame takes a hit as
// the sign that the atlas must be filled before the UI is drawn.
std::optional<engine::Rect> FrameRenderer::picture(const std::string& sprite) const {
    auto it = _pictures.find(sprite);
    if (it == _pictures.end()) return std::nullopt;
    return it->second;
}

// Clears the colour and depth of the bound framebuffer. This is also the whole background when the
// scene has no camera, since draw3D then returns without drawing.
void FrameRenderer::drawClearOnly(const ScreenMapping& mapping) {
    glViewport(0, 0, mapping.framebuffer.x, mapping.framebuffer.y);
    glClearColor(0.16f, 0.18f, 0.24f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Rebuilds the draw list from the scene. Its entries point at part lists and renderers, so they
// hold for the current frame and must not be used after objects are destroyed.
void FrameRenderer::collect(engine::Engine& engine) {
    _drawList.clear();
    for (engine::Renderer* r : engine.findObjectsOfType<engine::Renderer>()) {
        // Leaves out renderers without a mesh, objects about to be destroyed and anything fully
        // transparent; these cast no shadow either, since both passes use this list.
        if (r->mesh.empty() || r->object().destroyPending() || r->color.a <= 0.0f) continue;
        DrawItem item;
        item.parts = &parts(r->mesh);
        item.world = r->object().localToWorld();
        item.tint = r->color;
        item.castShadows = r->castShadows;
        if (auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(r)) {
            item.skin = skinned;
            float w = 0.0f;
            // Blend shape weights are percentages and are added up into the one morph the shader
            // knows. A sum of 100 gives 1.0, and two shapes at 80 and 70 give 1.5, which is held
            // to 1.25.
            for (int i = 0; i < skinned->blendShapeCount(); ++i) w += skinned->getBlendShapeWeight(i);
            item.morph = std::clamp(w / 100.0f, 0.0f, 1.25f);
        }
        _drawList.push_back(item);
    }
}

void FrameRenderer::drawShadowMap() {
    // The light's box: around every shadow caster, seen along the light.
    const glm::mat4 lightView = glm::lookAt(TO_LIGHT * 20.0f, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    bool any = false;
    for (const DrawItem& item : _drawList) {
        if (!item.castShadows) continue;
        for (const GpuPart& part : *item.parts) {
            const engine::Bounds b = part.modelBounds.transformed(lightView * item.world);
            lo = glm::min(lo, b.min());
            hi = glm::max(hi, b.max());
            any = true;
            break; // a model's rest box covers all its parts
        }
    }
    _lightViewProj = glm::mat4(1.0f);
    if (!_haveShadow || !any) return;
    // Some room around the casters for their poses, and behind them (away
    // from the light) for the ground their shadow falls on, which lies as
    // far behind as they are big: both in proportion to the casters, so the
    // map's texels shrink and grow with the lifter and its shadow is as
    // sharp at a thousand feet as at one.
    const glm::vec3 size = hi - lo;
    const float big = std::max({size.x, size.y, size.z});
    const float around = std::max(0.6f, 0.15f * big);
    lo -= glm::vec3(around, around, std::max(3.0f, 2.0f * big));
    hi += glm::vec3(around, around, around);
    _lightViewProj = glm::ortho(lo.x, hi.x, lo.y, hi.y, -hi.z, -lo.z) * lightView;
    _shadowTexel = std::max(hi.x - lo.x, hi.y - lo.y) / static_cast<float>(SHADOW_SIZE);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFramebuffer);
    glViewport(0, 0, SHADOW_SIZE, SHADOW_SIZE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    beginPass(Pass::Depth, _lightViewProj, glm::vec3(0.0f), false);
    for (const DrawItem& item : _drawList)
        if (item.castShadows) drawItem(item, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void FrameRenderer::draw3D(engine::Engine& engine, const ScreenMapping& mapping, unsigned targetFramebuffer) {
    engine::Camera* camera = engine::Camera::main(engine);
    if (!camera) return;
    collect(engine);
    drawShadowMap();
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    glViewport(0, 0, mapping.framebuffer.x, mapping.framebuffer.y);

    const float aspect = static_cast<float>(mapping.screen.x) / static_cast<float>(mapping.screen.y);
    const float nearPlane = std::max(camera->nearClipPlane, 0.01f);
    const float farPlane = std::max(camera->farClipPlane, nearPlane * 2.0f);
    const glm::mat4 viewProj =
        glm::perspective(glm::radians(camera->fieldOfView), aspect, nearPlane, farPlane) * viewMatrix(*camera);
    _eye = camera->position();
    _air = atmosphereAt(_eye.y, nearPlane, farPlane);
    drawSky(viewProj);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The faces turned away from the camera are hidden behind the models'
    // fronts (the models are closed and wound counter-clockwise, glTF's
    // front, which tests/models checks), so they are culled: drawn, each one
    // lit in full before the front over it was, they cost about a third of
    // the frame in a software rasteriser. The view matrix mirrors the depth
    // axis, so on screen a front face is clockwise.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    beginPass(Pass::Lit, viewProj, _eye, _haveShadow);
    glActiveTexture(GL_TEXTURE0 + SHADOW_UNIT);
    glBindTexture(GL_TEXTURE_2D, _shadowTexture);
    glActiveTexture(GL_TEXTURE0);
    for (const DrawItem& item : _drawList) drawItem(item, false);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

void FrameRenderer::drawSky(const glm::mat4& viewProj) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glUseProgram(_sky.program);
    const glm::mat4 inverse = glm::inverse(viewProj);
    glUniformMatrix4fv(_sky.invViewProj, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(_sky.eye, 1, glm::value_ptr(_eye));
    glUniform3fv(_sky.zenith, 1, glm::value_ptr(_air.zenith));
    glUniform3fv(_sky.haze, 1, glm::value_ptr(_air.haze));
    glUniform1f(_sky.stars, _air.stars);
    glBindVertexArray(_sky.vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_stats.drawCalls;
    ++_stats.triangles;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    _current = nullptr;
}

// Turns the list's primitives into one vertex buffer and draws them in a single call. List order
// is drawing order, so later primitives cover earlier ones.
void FrameRenderer::drawUi(const UiDrawList& list, const ScreenMapping& mapping) {
    // Framebuffer pixels per unit of the layout; positions, radii and border widths are multiplied
    // by it, and u_screen below is in the same pixels.
    const float k = mapping.scale;
    _uiVertices.clear();
    _uiVertices.reserve(list.primitives.size() * 6 * UI_FLOATS_PER_VERTEX);
    for (const UiPrimitive& p : list.primitives) {
        const glm::vec2 lo = p.rect.min * k, hi = p.rect.max * k;
        // A rectangle without width or height, or turned inside out, adds no vertices.
        if (hi.x <= lo.x || hi.y <= lo.y) continue;
        const glm::vec2 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
        // Adds one corner: 0 picks the minimum and 1 the maximum on each axis. The offset from the
        // centre differs at each corner and is interpolated across the quad, while the half size
        // is the same at all four.
        auto vertex = [&](float fx, float fy) {
            const glm::vec2 pos{fx ? hi.x : lo.x, fy ? hi.y : lo.y};
            const glm::vec2 uv{fx ? p.uvMax.x : p.uvMin.x, fy ? p.uvMax.y : p.uvMin.y};
            // The order has to match the attribute sizes set in init, since nothing but position
            // in this array tells the values apart.
            const float v[UI_FLOATS_PER_VERTEX] = {pos.x, pos.y, pos.x - centre.x, pos.y - centre.y, half.x, half.y,
                                                   p.colour.r, p.colour.g, p.colour.b, p.colour.a, uv.x, uv.y,
                                                   static_cast<float>(p.shape), p.radius * k, p.borderWidth * k, p.edge,
                                                   p.borderColour.r, p.borderColour.g, p.borderColour.b, p.borderColour.a};
            _uiVertices.insert(_uiVertices.end(), v, v + UI_FLOATS_PER_VERTEX);
        };
        // Two triangles that share the diagonal from the minimum to the maximum corner.
        vertex(0, 0);
        vertex(1, 0);
        vertex(1, 1);
        vertex(0, 0);
        vertex(1, 1);
        vertex(0, 1);
    }
    if (_uiVertices.empty()) return;
    // Depth plays no part in the UI; left on, the scene's depths could hide parts of it.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Alpha is blended with its own factors so that an opaque target stays opaque: 0.5 over 1
    // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(_uiProgram);
    glUniform2f(_uScreen, static_cast<float>(mapping.framebuffer.x), static_cast<float>(mapping.framebuffer.y));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _fontTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _pictureTexture);
    glActiveTexture(GL_TEXTURE0 + ICON_UNIT);
    glBindTexture(GL_TEXTURE_2D, _iconTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
    // The whole buffer is replaced for each frame, which lets the driver hand out fresh memory
    // instead of waiting for the previous frame's draw to finish.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_uiVertices.size() * sizeof(float)), _uiVertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_uiVertices.size() / UI_FLOATS_PER_VERTEX));
    ++_stats.drawCalls;
    _stats.triangles += static_cast<long long>(_uiVertices.size() / UI_FLOATS_PER_VERTEX / 3);
    glBindVertexArray(0);
}

// Draws one whole frame into the framebuffer that is bound on entry, and resets the statistics
// first. overlays may be null; otherwise they add to the UI list after the scene's own elements
// and so appear on top.
void FrameRenderer::drawFrame(engine::Engine& engine, const ScreenMapping& mapping, const Overlays* overlays,
                              double time) {
    _stats = {};
    GLint target = 0;
    // Remembered because the pictures and the shadow pass bind other framebuffers; the target may
    // be the window or an OffscreenTarget.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    // The UI is laid out first, so that a frame that shows an item picture
    // has the pictures drawn before it.
    UiDrawList ui;
    bool showsPicture = false;
    buildSceneUi(ui, engine, *_font,
                 [this, &showsPicture](const std::string& s) {
                     auto r = picture(s);
                     showsPicture = showsPicture || r.has_value();
                     return r;
                 },
                 time, [this](const std::string& s) { return _icons->find(s); });
    if (overlays) overlays->draw(engine, ui, *_font, glm::vec2(mapping.screen));
    // Also false when the picture target could not be made, since layOutPictures then marks the
    // pictures as drawn.
    if (showsPicture && !_picturesDrawn) {
        drawItemPictures();
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    }
    drawClearOnly(mapping);
    draw3D(engine, mapping, static_cast<unsigned>(target));
    drawUi(ui, mapping);
}

// Reads the bottom left size.x by size.y pixels of the framebuffer bound for reading, as RGBA with
// the top row first. A multisampled target cannot be read this way, so call
// OffscreenTarget::resolve before it.
std::vector<std::uint8_t> readPixels(glm::ivec2 size) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size.x) * size.y * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // The graphics library's first row is the bottom one.
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    for (int y = 0; y < size.y / 2; ++y)
        std::swap_ranges(px.begin() + static_cast<std::ptrdiff_t>(y * row),
                         px.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         px.begin() + static_cast<std::ptrdiff_t>((size.y - 1 - y) * row));
    // A frame is opaque, whatever alpha the blending left.
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

// Expects four bytes a pixel, rows packed without gaps and the top row first, as readPixels and
// picturePixels give them.
engine::Result<void> writePng(const std::filesystem::path& file, glm::ivec2 size, const std::vector<std::uint8_t>& rgba) {
    if (!stbi_write_png(file.string().c_str(), size.x, size.y, 4, rgba.data(), size.x * 4))
        return engine::Error{file.string() + ": the picture cannot be written there"};
    return {};
}

// Makes a colour and depth target to draw frames into without a window. Whether the driver accepts
// it is kept in _complete, and framebuffer 0 is bound on return.
OffscreenTarget::OffscreenTarget(glm::ivec2 size, int samples) : _size(size) {
    GLint most = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // Held to what the driver offers: 8 samples on a device that allows 4 become 4, and 0 or less
    // becomes 1.
    _samples = std::clamp(samples, 1, std::max(1, most));
    glGenFramebuffers(1, &_fbo);
    glGenRenderbuffers(1, &_colour);
    glGenRenderbuffers(1, &_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, _colour);
    // A count of 0 asks for ordinary storage without multisampling.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples > 1 ? _samples : 0, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, _depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples > 1 ? _samples : 0, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
    _complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Multisampled pixels cannot be read directly, so a second, plain framebuffer receives the
    // averaged colours; it has no depth because just colour is copied.
    if (_samples > 1) {
        glGenFramebuffers(1, &_resolveFbo);
        glGenRenderbuffers(1, &_resolveColour);
        glBindRenderbuffer(GL_RENDERBUFFER, _resolveColour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, _resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _resolveColour);
        _complete = _complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

OffscreenTarget::~OffscreenTarget() {
    glDeleteFramebuffers(1, &_fbo);
    glDeleteRenderbuffers(1, &_colour);
    glDeleteRenderbuffers(1, &_depth);
    if (_resolveFbo) glDeleteFramebuffers(1, &_resolveFbo);
    if (_resolveColour) glDeleteRenderbuffers(1, &_resolveColour);
}

// Call it before drawFrame, which takes the bound framebuffer as its target. The viewport is left
// to the drawing code.
void OffscreenTarget::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, _fbo); }

// Call it after drawing and before readPixels. With several samples it leaves the resolved
// framebuffer bound, so bind is needed again before the next frame; with one sample it changes
// nothing.
void OffscreenTarget::resolve() const {
    if (!_resolveFbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFbo);
    // Both rectangles are equal because a multisampled copy may not scale.
    glBlitFramebuffer(0, 0, _size.x, _size.y, 0, 0, _size.x, _size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, _resolveFbo);
}

} // namespace frontend
