#pragma once
// Draws a frame of the game from the scene as it stands: the 3D view from
// the main camera, then the UI in scene order, then the overlays of the
// local services. It only reads the scene (it never changes game state)
// and draws into the framebuffer bound when `drawFrame` is called, so the
// window, an off-screen target and the browser's canvas all use it alike.
// Its one per-frame entry is `drawFrame`; it owns no loop.
//
// A GLES 3.0 context must be current while a renderer is made, used and
// destroyed.

#include "frontend/FontAtlas.h"
#include "frontend/MeshBuilder.h"
#include "frontend/Overlays.h"
#include "frontend/ScreenMapping.h"
#include "frontend/UiDrawList.h"
#include "game/GameAssets.h"
#include "platform/Result.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace frontend {

class FrameRenderer {
public:
    // The font is baked from `fontFile`; the item pictures are the item
    // models of the catalogue, rendered once into a picture atlas.
    static engine::Result<std::unique_ptr<FrameRenderer>> create(const std::filesystem::path& fontFile,
                                                                 const std::vector<game::ItemEntry>& items);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // One frame; `time` (seconds) animates the caret and the countdowns' look.
    void drawFrame(engine::Engine& engine, const ScreenMapping& mapping, const Overlays* overlays, double time);
    // A frame that only clears (for comparing frame costs).
    void drawClearOnly(const ScreenMapping& mapping);

    // What the last drawFrame sent to the graphics library: draw calls and
    // triangles (3D and UI), for the frame benchmark's budget figures.
    struct FrameStats {
        int drawCalls = 0;
        long long triangles = 0;
    };
    const FrameStats& lastFrameStats() const { return _stats; }

    const FontAtlas& font() const { return *_font; }
    // The picture atlas's rectangle (texture coordinates) of an item picture.
    std::optional<engine::Rect> picture(const std::string& sprite) const;

    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };

private:
    FrameRenderer() = default;
    engine::Result<void> init(const std::filesystem::path& fontFile, const std::vector<game::ItemEntry>& items);
    const GpuMesh& mesh(const std::string& kind);
    GpuMesh upload(const MeshData& data);
    void drawMesh(const GpuMesh& m, const glm::mat4& model, glm::vec4 tint, float morph);
    void draw3D(engine::Engine& engine, const ScreenMapping& mapping);
    void drawUi(const UiDrawList& list, const ScreenMapping& mapping);
    void bakePictures(const std::vector<game::ItemEntry>& items);

    FrameStats _stats;
    std::shared_ptr<FontAtlas> _font;
    unsigned _meshProgram = 0, _uiProgram = 0;
    unsigned _fontTexture = 0, _pictureTexture = 0;
    unsigned _uiVao = 0, _uiVbo = 0;
    std::map<std::string, GpuMesh> _meshes;
    std::map<std::string, engine::Rect> _pictures; // sprite name -> atlas rectangle
    std::vector<float> _uiVertices;
    glm::mat4 _viewProj{1.0f};
    glm::vec3 _eye{0.0f};
    // Uniform locations.
    int _uModel = -1, _uViewProj = -1, _uNormal = -1, _uMorph = -1, _uTint = -1, _uEye = -1, _uScreen = -1;
};

// The pixels of the bound framebuffer, RGBA, the top row first.
std::vector<std::uint8_t> readPixels(glm::ivec2 size);
// Writes RGBA pixels (top row first) as a PNG file.
engine::Result<void> writePng(const std::filesystem::path& file, glm::ivec2 size, const std::vector<std::uint8_t>& rgba);

// A framebuffer object with a colour and a depth buffer, for drawing off
// screen (screenshots, tests, benchmarks).
class OffscreenTarget {
public:
    explicit OffscreenTarget(glm::ivec2 size);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    bool complete() const { return _complete; }
    void bind() const;
    glm::ivec2 size() const { return _size; }

private:
    glm::ivec2 _size;
    unsigned _fbo = 0, _colour = 0, _depth = 0;
    bool _complete = false;
};

} // namespace frontend
