#include "frontend/FrameRenderer.h"

#include "frontend/Gles.h"
#include "frontend/Shaders.h" // generated from src/frontend/shaders (cmake/Shaders.cmake)
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/MeshRenderer.h"
#include "platform/SkinnedMeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/trigonometric.hpp>

// The library's definition is in platform/Stb.cpp.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>

namespace frontend {

namespace {

// The compiler's or the linker's message about `object`, as `getLog`
// (glGetShaderInfoLog, glGetProgramInfoLog) gives it.
std::string infoLog(void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*), GLuint object) {
    char buf[2048] = {};
    getLog(object, sizeof buf, nullptr, buf);
    return buf;
}

unsigned compile(GLenum type, const char* source, std::string& log) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log = infoLog(glGetShaderInfoLog, s);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

engine::Result<unsigned> program(const char* vs, const char* fs, const char* what) {
    std::string log;
    const unsigned v = compile(GL_VERTEX_SHADER, vs, log);
    if (!v) return engine::Error{std::string("the ") + what + " vertex shader does not compile: " + log};
    const unsigned f = compile(GL_FRAGMENT_SHADER, fs, log);
    if (!f) {
        glDeleteShader(v);
        return engine::Error{std::string("the ") + what + " fragment shader does not compile: " + log};
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        const std::string log = infoLog(glGetProgramInfoLog, p);
        glDeleteProgram(p);
        return engine::Error{std::string("the ") + what + " shaders do not link: " + log};
    }
    return p;
}

// The view matrix of an engine camera: into the camera's frame (rotation
// and position only, as Camera::worldToScreenPoint does), then the camera's
// forward axis (+Z) turned into the graphics library's -Z.
glm::mat4 viewMatrix(const engine::Camera& camera) {
    const glm::mat4 toView = glm::mat4_cast(glm::inverse(camera.object().rotation()));
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * toView *
           glm::translate(glm::mat4(1.0f), -camera.position());
}

constexpr int PICTURE_CELL = 128;
constexpr int PICTURE_COLUMNS = 4;
constexpr int UI_FLOATS_PER_VERTEX = 20;

} // namespace

engine::Result<std::unique_ptr<FrameRenderer>> FrameRenderer::create(const std::filesystem::path& fontFile,
                                                                     const std::vector<game::ItemEntry>& items) {
    std::unique_ptr<FrameRenderer> r(new FrameRenderer());
    if (auto ok = r->init(fontFile, items); !ok) return ok.error();
    return r;
}

engine::Result<void> FrameRenderer::init(const std::filesystem::path& fontFile, const std::vector<game::ItemEntry>& items) {
    auto font = FontAtlas::load(fontFile);
    if (!font) return font.error();
    _font = *font;

    auto mp = program(shaders::MESH_VS, shaders::MESH_FS, "mesh");
    if (!mp) return mp.error();
    _meshProgram = *mp;
    auto up = program(shaders::UI_VS, shaders::UI_FS, "UI");
    if (!up) return up.error();
    _uiProgram = *up;
    _uModel = glGetUniformLocation(_meshProgram, "u_model");
    _uViewProj = glGetUniformLocation(_meshProgram, "u_viewProj");
    _uNormal = glGetUniformLocation(_meshProgram, "u_normalMatrix");
    _uMorph = glGetUniformLocation(_meshProgram, "u_morph");
    _uTint = glGetUniformLocation(_meshProgram, "u_tint");
    _uEye = glGetUniformLocation(_meshProgram, "u_eye");
    _uScreen = glGetUniformLocation(_uiProgram, "u_screen");
    glUseProgram(_uiProgram);
    glUniform1i(glGetUniformLocation(_uiProgram, "u_font"), 0);
    glUniform1i(glGetUniformLocation(_uiProgram, "u_pictures"), 1);

    glGenTextures(1, &_fontTexture);
    glBindTexture(GL_TEXTURE_2D, _fontTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, _font->width(), _font->height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 _font->pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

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

    bakePictures(items);
    return {};
}

FrameRenderer::~FrameRenderer() {
    for (auto& [kind, m] : _meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    if (_uiVao) glDeleteVertexArrays(1, &_uiVao);
    if (_uiVbo) glDeleteBuffers(1, &_uiVbo);
    if (_fontTexture) glDeleteTextures(1, &_fontTexture);
    if (_pictureTexture) glDeleteTextures(1, &_pictureTexture);
    if (_meshProgram) glDeleteProgram(_meshProgram);
    if (_uiProgram) glDeleteProgram(_uiProgram);
}

FrameRenderer::GpuMesh FrameRenderer::upload(const MeshData& data) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const std::size_t offsets[5] = {offsetof(MeshVertex, position), offsetof(MeshVertex, normal),
                                    offsetof(MeshVertex, morphPosition), offsetof(MeshVertex, morphNormal),
                                    offsetof(MeshVertex, colour)};
    for (int a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(static_cast<GLuint>(a));
        glVertexAttribPointer(static_cast<GLuint>(a), a == 4 ? 4 : 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsets[a]));
    }
    glBindVertexArray(0);
    m.indexCount = static_cast<int>(data.indices.size());
    return m;
}

const FrameRenderer::GpuMesh& FrameRenderer::mesh(const std::string& kind) {
    auto it = _meshes.find(kind);
    if (it != _meshes.end()) return it->second;
    auto data = buildMesh(kind);
    // A kind this build does not know is drawn as a box in a warning colour,
    // so it shows where it is instead of vanishing.
    return _meshes[kind] = upload(data ? *data : buildFallbackBox({1.0f, 0.0f, 1.0f, 1.0f}));
}

void FrameRenderer::drawMesh(const GpuMesh& m, const glm::mat4& model, glm::vec4 tint, float morph) {
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix4fv(_uModel, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(_uNormal, 1, GL_FALSE, glm::value_ptr(normal));
    glUniform1f(_uMorph, morph);
    glUniform4fv(_uTint, 1, glm::value_ptr(tint));
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
    _stats.triangles += m.indexCount / 3;
}

void FrameRenderer::bakePictures(const std::vector<game::ItemEntry>& items) {
    std::vector<std::string> models;
    for (const game::ItemEntry& e : items)
        if (std::find(models.begin(), models.end(), e.model) == models.end()) models.push_back(e.model);
    const int rows = std::max(1, (static_cast<int>(models.size()) + PICTURE_COLUMNS - 1) / PICTURE_COLUMNS);
    const glm::ivec2 size{PICTURE_COLUMNS * PICTURE_CELL, rows * PICTURE_CELL};

    glGenTextures(1, &_pictureTexture);
    glBindTexture(GL_TEXTURE_2D, _pictureTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLuint fbo = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _pictureTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(_meshProgram);
        // Each model seen from the front, a little from above and turned,
        // filling its cell.
        const glm::vec3 eye{1.2f, 1.6f, -4.2f};
        const glm::mat4 view = glm::lookAt(eye, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        const glm::mat4 vp = glm::perspective(glm::radians(30.0f), 1.0f, 0.5f, 20.0f) * view;
        glUniformMatrix4fv(_uViewProj, 1, GL_FALSE, glm::value_ptr(vp));
        glUniform3fv(_uEye, 1, glm::value_ptr(eye));
        for (std::size_t i = 0; i < models.size(); ++i) {
            const int cx = static_cast<int>(i) % PICTURE_COLUMNS, cy = static_cast<int>(i) / PICTURE_COLUMNS;
            glViewport(cx * PICTURE_CELL, cy * PICTURE_CELL, PICTURE_CELL, PICTURE_CELL);
            drawMesh(mesh(models[i]), glm::scale(glm::mat4(1.0f), glm::vec3(0.9f)), glm::vec4(1.0f), 0.0f);
            const glm::vec2 inv{1.0f / static_cast<float>(size.x), 1.0f / static_cast<float>(size.y)};
            const engine::Rect r{glm::vec2(cx * PICTURE_CELL, cy * PICTURE_CELL) * inv,
                                 glm::vec2((cx + 1) * PICTURE_CELL, (cy + 1) * PICTURE_CELL) * inv};
            for (const game::ItemEntry& e : items)
                if (e.model == models[i]) _pictures[e.image] = r;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &fbo);
}

std::optional<engine::Rect> FrameRenderer::picture(const std::string& sprite) const {
    auto it = _pictures.find(sprite);
    if (it == _pictures.end()) return std::nullopt;
    return it->second;
}

void FrameRenderer::drawClearOnly(const ScreenMapping& mapping) {
    glViewport(0, 0, mapping.framebuffer.x, mapping.framebuffer.y);
    glClearColor(0.16f, 0.18f, 0.24f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void FrameRenderer::draw3D(engine::Engine& engine, const ScreenMapping& mapping) {
    engine::Camera* camera = engine::Camera::main(engine);
    if (!camera) return;
    const float aspect = static_cast<float>(mapping.screen.x) / static_cast<float>(mapping.screen.y);
    const float nearPlane = std::max(camera->nearClipPlane, 0.01f);
    const float farPlane = std::max(camera->farClipPlane, nearPlane * 2.0f);
    _viewProj = glm::perspective(glm::radians(camera->fieldOfView), aspect, nearPlane, farPlane) * viewMatrix(*camera);
    _eye = camera->position();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(_meshProgram);
    glUniformMatrix4fv(_uViewProj, 1, GL_FALSE, glm::value_ptr(_viewProj));
    glUniform3fv(_uEye, 1, glm::value_ptr(_eye));
    for (engine::Renderer* r : engine.findObjectsOfType<engine::Renderer>()) {
        if (r->mesh.empty() || r->object().destroyPending() || r->color.a <= 0.0f) continue;
        float morph = 0.0f;
        if (auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(r); skinned && skinned->blendShapeCount() > 0)
            morph = skinned->getBlendShapeWeight(0) / 100.0f;
        const glm::mat4 model = r->object().localToWorld() * glm::translate(glm::mat4(1.0f), r->localBounds.center) *
                                glm::scale(glm::mat4(1.0f), glm::max(r->localBounds.extents, glm::vec3(1e-4f)));
        drawMesh(mesh(r->mesh), model, r->color, morph);
    }
    glBindVertexArray(0);
}

void FrameRenderer::drawUi(const UiDrawList& list, const ScreenMapping& mapping) {
    const float k = mapping.scale;
    _uiVertices.clear();
    _uiVertices.reserve(list.primitives.size() * 6 * UI_FLOATS_PER_VERTEX);
    for (const UiPrimitive& p : list.primitives) {
        const glm::vec2 lo = p.rect.min * k, hi = p.rect.max * k;
        if (hi.x <= lo.x || hi.y <= lo.y) continue;
        const glm::vec2 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
        auto vertex = [&](float fx, float fy) {
            const glm::vec2 pos{fx ? hi.x : lo.x, fy ? hi.y : lo.y};
            const glm::vec2 uv{fx ? p.uvMax.x : p.uvMin.x, fy ? p.uvMax.y : p.uvMin.y};
            const float v[UI_FLOATS_PER_VERTEX] = {pos.x, pos.y, pos.x - centre.x, pos.y - centre.y, half.x, half.y,
                                                   p.colour.r, p.colour.g, p.colour.b, p.colour.a, uv.x, uv.y,
                                                   static_cast<float>(p.shape), p.radius * k, p.borderWidth * k, 0.0f,
                                                   p.borderColour.r, p.borderColour.g, p.borderColour.b, p.borderColour.a};
            _uiVertices.insert(_uiVertices.end(), v, v + UI_FLOATS_PER_VERTEX);
        };
        vertex(0, 0);
        vertex(1, 0);
        vertex(1, 1);
        vertex(0, 0);
        vertex(1, 1);
        vertex(0, 1);
    }
    if (_uiVertices.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(_uiProgram);
    glUniform2f(_uScreen, static_cast<float>(mapping.framebuffer.x), static_cast<float>(mapping.framebuffer.y));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _fontTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _pictureTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_uiVertices.size() * sizeof(float)), _uiVertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_uiVertices.size() / UI_FLOATS_PER_VERTEX));
    ++_stats.drawCalls;
    _stats.triangles += static_cast<long long>(_uiVertices.size() / UI_FLOATS_PER_VERTEX / 3);
    glBindVertexArray(0);
}

void FrameRenderer::drawFrame(engine::Engine& engine, const ScreenMapping& mapping, const Overlays* overlays,
                              double time) {
    _stats = {};
    drawClearOnly(mapping);
    draw3D(engine, mapping);
    UiDrawList ui;
    buildSceneUi(ui, engine, *_font, [this](const std::string& s) { return picture(s); }, time);
    if (overlays) overlays->draw(engine, ui, *_font, glm::vec2(mapping.screen));
    drawUi(ui, mapping);
}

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

engine::Result<void> writePng(const std::filesystem::path& file, glm::ivec2 size, const std::vector<std::uint8_t>& rgba) {
    if (!stbi_write_png(file.string().c_str(), size.x, size.y, 4, rgba.data(), size.x * 4))
        return engine::Error{file.string() + ": the screenshot cannot be written there"};
    return {};
}

OffscreenTarget::OffscreenTarget(glm::ivec2 size) : _size(size) {
    glGenFramebuffers(1, &_fbo);
    glGenRenderbuffers(1, &_colour);
    glGenRenderbuffers(1, &_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, _colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, _depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
    _complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

OffscreenTarget::~OffscreenTarget() {
    glDeleteFramebuffers(1, &_fbo);
    glDeleteRenderbuffers(1, &_colour);
    glDeleteRenderbuffers(1, &_depth);
}

void OffscreenTarget::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, _fbo); }

} // namespace frontend
