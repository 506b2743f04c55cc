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

#include "frontend/Atmosphere.h"
#include "frontend/FontAtlas.h"
#include "frontend/IconAtlas.h"
#include "frontend/Overlays.h"
#include "frontend/ScreenMapping.h"
#include "frontend/UiDrawList.h"
#include "game/GameAssets.h"
#include "game/GameModels.h"
#include "platform/Result.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class SkinnedMeshRenderer;
}

namespace frontend {

// The UI's files in the assets folder: the display font and the icon atlas.
inline constexpr const char* UI_FONT_FILE = "fonts/Dosis-ExtraBold.otf";
// Its atlas, baked ahead of time from UI_FONT_FILE (scripts/make-font-atlas):
// what the renderer starts on.
inline constexpr const char* UI_FONT_ATLAS_FILE = "fonts/Dosis-ExtraBold.atlas";
inline constexpr const char* UI_ICON_FILE = "ui/icons.json";

// The renderer's shader programs handed to the graphics library, which
// compiles them on its own time until the renderer first asks about them
// (FrameRenderer::create). A page starts them as soon as it has a context,
// so that they compile while it reads the game's files.
class StartedPrograms {
public:
    StartedPrograms(StartedPrograms&&) noexcept;
    StartedPrograms& operator=(StartedPrograms&&) = delete;
    ~StartedPrograms(); // deletes what no renderer took

    struct Pending {
        unsigned program = 0, vertex = 0, fragment = 0;
        const char* what = "";
    };

private:
    friend class FrameRenderer;
    friend class RendererBuild;
    StartedPrograms() = default;
    std::vector<Pending> _pending; // the four mesh builds, then the UI's and the sky's
};

class RendererBuild;

class FrameRenderer {
public:
    // Hands the shader programs to the graphics library of the current context.
    static StartedPrograms startPrograms();
    // The font is `fontFile`'s atlas (baked ahead of time, or baked here from
    // a font file: FontAtlas::open) and the HUD's icons are read from
    // `iconFile` (an icons.json beside its picture); the meshes come from `models`
    // (uploaded once); the item pictures are the item models of the
    // catalogue, rendered once into a picture atlas, so a card always shows
    // the model that the hand holds.
    // `started` are the programs started earlier on this context; without
    // them create starts its own. It runs RendererBuild's steps in one go.
    static engine::Result<std::unique_ptr<FrameRenderer>> create(const std::filesystem::path& fontFile,
                                                                 const std::filesystem::path& iconFile,
                                                                 const std::vector<game::ItemEntry>& items,
                                                                 std::shared_ptr<const game::GameModels> models,
                                                                 std::optional<StartedPrograms> started = std::nullopt);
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
        long long modelTriangles = 0; // of them, the models' (the 3D view's and its shadow's)
    };
    const FrameStats& lastFrameStats() const { return _stats; }

    const FontAtlas& font() const { return *_font; }
    // The picture atlas's rectangle (texture coordinates) of an item picture,
    // known from the start; the pictures themselves are drawn the first time
    // a frame shows one, or by drawItemPictures.
    std::optional<engine::Rect> picture(const std::string& sprite) const;
    // Draws the item pictures into their atlas now, if not done yet (a page
    // does it after its first frame, which seldom shows one).
    void drawItemPictures();
    // The geometry of model `name` (one of the models' `later`) is in its
    // file: it is read and uploaded, and the next frame draws the model.
    // A file that cannot be used is told by the error (once: the model no
    // longer waits) and the model's plain box is drawn from then on.
    // Until then the model is not drawn at all, and the item pictures wait.
    engine::Result<void> receiveGeometry(const std::string& name);
    // False while model `name` waits for its geometry.
    bool drawsModel(const std::string& name) const;
    // The item picture atlas as it was rendered: RGBA, the top row first.
    std::vector<std::uint8_t> picturePixels(glm::ivec2& size);

    // One drawable piece of a model: a primitive with its material, and
    // for a rigid model the node's matrix in the model's space.
    struct GpuPart {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        glm::mat4 node{1.0f};
        glm::vec4 colour{1.0f};
        float metallic = 0.0f, roughness = 1.0f;
        bool skinned = false;
        int skin = -1; // the model's skin, for the inverse bind matrices
        const engine::Model* model = nullptr;
        engine::Bounds modelBounds; // the whole model's box at rest, muscle shape at full weight
    };

private:
    friend class RendererBuild;
    FrameRenderer() = default;
    // The steps of RendererBuild once the programs and atlases are in.
    void bindUniforms();
    void makeTextures();
    void makeUiBuffer();
    // The parts a renderer's mesh name draws: "model" draws every mesh of the
    // model at its node, "model:mesh" one mesh of it.
    const std::vector<GpuPart>& parts(const std::string& kind);
    void uploadModel(const std::string& name, const engine::Model& model);
    struct DrawItem {
        const std::vector<GpuPart>* parts = nullptr;
        glm::mat4 world{1.0f};
        glm::vec4 tint{1.0f};
        float morph = 0.0f;
        const engine::SkinnedMeshRenderer* skin = nullptr;
        bool castShadows = true;
    };
    void drawItem(const DrawItem& item, bool depthOnly);
    void collect(engine::Engine& engine);
    void drawShadowMap();
    void draw3D(engine::Engine& engine, const ScreenMapping& mapping, unsigned targetFramebuffer);
    void drawUi(const UiDrawList& list, const ScreenMapping& mapping);
    // The sky behind the 3D view, for the camera's altitude (_air).
    void drawSky(const glm::mat4& viewProj);
    void layOutPictures(const std::vector<game::ItemEntry>& items);
    // The mesh shader's passes: lit into the frame, or the key light's depth.
    enum class Pass { Lit = 0, Depth = 1 };
    // Sets what a pass's two programs share: the view-projection and, in the
    // lit pass, the eye, the light's matrix and whether surfaces take its
    // shadow. drawItem then binds the rigid or the skinned program per part.
    void beginPass(Pass pass, const glm::mat4& viewProj, const glm::vec3& eye, bool receiveShadow);

    FrameStats _stats;
    std::shared_ptr<FontAtlas> _font;
    std::shared_ptr<IconAtlas> _icons;
    std::shared_ptr<const game::GameModels> _models;
    unsigned _uiProgram = 0;
    unsigned _fontTexture = 0, _pictureTexture = 0, _iconTexture = 0;
    unsigned _shadowTexture = 0, _shadowFramebuffer = 0;
    unsigned _uiVao = 0, _uiVbo = 0;
    std::map<std::string, std::vector<GpuPart>, std::less<>> _parts;
    std::vector<GpuPart> _uploaded; // every part once, for the clean-up
    std::vector<std::string> _waiting; // the models not drawn until their geometry comes
    std::vector<std::shared_ptr<const engine::Model>> _late; // the models drawn since, whole or as boxes
    std::map<std::string, engine::Rect> _pictures; // sprite name -> atlas rectangle
    std::vector<std::string> _pictureModels;       // the atlas's cells, in order
    glm::ivec2 _pictureSize{0};
    unsigned _pictureFramebuffer = 0, _pictureDepth = 0; // their target, made and checked at the start, until they are drawn
    bool _picturesDrawn = false;
    std::vector<DrawItem> _drawList;
    std::vector<float> _uiVertices;
    std::vector<glm::mat4> _jointScratch;
    glm::mat4 _lightViewProj{1.0f};
    float _shadowTexel = 0.0f; // the world size of a shadow map texel this frame
    glm::vec3 _eye{0.0f};
    bool _haveShadow = false;
    // Each mesh program with its uniform locations: for each pass, a build
    // for rigid meshes and one for skinned meshes (mesh.vert).
    struct Uniforms {
        unsigned program = 0;
        int model = -1, viewProj = -1, lightViewProj = -1, normal = -1, morph = -1, joints = -1;
        int colour = -1, metallic = -1, roughness = -1, eye = -1, toLight = -1, receiveShadow = -1, shadowMap = -1;
        int haze = -1, fog = -1, rim = -1, darkest = -1, shadowOffset = -1;
    };
    struct SkyProgram {
        unsigned program = 0, vao = 0;
        int invViewProj = -1, eye = -1, zenith = -1, haze = -1, stars = -1;
    };
    SkyProgram _sky;
    // The air of the frame being drawn: the sky's colours and the fog.
    Atmosphere _air;
    bool _drawingPictures = false; // the item pictures' lighting instead of the scene's
    Uniforms _u[4];
    Uniforms& uniforms(Pass pass, bool skinned) { return _u[static_cast<int>(pass) * 2 + (skinned ? 1 : 0)]; }
    Pass _pass = Pass::Lit;
    const Uniforms* _current = nullptr;
    int _uScreen = -1;
};

// A renderer made in short steps, each a part of `FrameRenderer::create`'s
// work in the same order: the font's atlas read; the icons'; the shader
// programs finished and checked; the textures and the UI's buffer; one
// model's meshes a step (none yet for a model whose geometry comes later);
// the item pictures' atlas laid out. A page spreads the steps over browser
// tasks, so that no one task holds the page long; the result is the
// renderer `create` makes from the same arguments.
class RendererBuild {
public:
    RendererBuild(std::filesystem::path fontFile, std::filesystem::path iconFile, std::vector<game::ItemEntry> items,
                  std::shared_ptr<const game::GameModels> models, std::optional<StartedPrograms> started = std::nullopt);
    RendererBuild(const RendererBuild&) = delete;
    RendererBuild& operator=(const RendererBuild&) = delete;

    // Runs the next step; false once none is left (every step ran, or one
    // failed and `finish` tells why).
    bool step();
    // What the next step does ("font", "icons", "shaders", "textures",
    // "meshes <model>", "pictures"), or "" when none is left.
    std::string nextStep() const;
    // The renderer, or the first step's fault, once `step` answered false.
    engine::Result<std::unique_ptr<FrameRenderer>> finish();

private:
    std::unique_ptr<FrameRenderer> _renderer;
    std::filesystem::path _fontFile, _iconFile;
    std::vector<game::ItemEntry> _items;
    StartedPrograms _programs; // until the shaders' step takes them
    std::vector<std::string> _modelNames;
    std::size_t _next = 0; // the step run next
    std::optional<engine::Error> _failed;
};

// The pixels of the bound framebuffer, RGBA, the top row first.
std::vector<std::uint8_t> readPixels(glm::ivec2 size);
// Writes RGBA pixels (top row first) as a PNG file.
engine::Result<void> writePng(const std::filesystem::path& file, glm::ivec2 size, const std::vector<std::uint8_t>& rgba);

// A framebuffer object with a colour and a depth buffer, for drawing off
// screen (screenshots, tests, benchmarks). With `samples` above 1 it draws
// multisampled (anti-aliased, as the window is) and `resolve` copies the
// frame into a plain buffer that is then bound for reading.
class OffscreenTarget {
public:
    explicit OffscreenTarget(glm::ivec2 size, int samples = 4);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    bool complete() const { return _complete; }
    void bind() const;
    // Makes the drawn frame readable (readPixels) from the plain buffer.
    void resolve() const;
    glm::ivec2 size() const { return _size; }

private:
    glm::ivec2 _size;
    int _samples = 1;
    unsigned _fbo = 0, _colour = 0, _depth = 0;
    unsigned _resolveFbo = 0, _resolveColour = 0;
    bool _complete = false;
};

} // namespace frontend
