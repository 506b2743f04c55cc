#pragma once
// The smallest game scene the screens need: every manager, the camera rig
// with the main camera under it, the game's two characters (as its world
// builder makes them), the HUD's texts and lines, and a three-item catalogue. Fixed 1/60 s frames, the in-memory
// preference store and a capturing log sink.

#include "gameplay/GameManager.h"
#include "gameplay/PlayerController.h"
#include "platform/Engine.h"
#include "platform/Template.h"

#include <memory>
#include <string>

namespace engine {
class BoxCollider;
class Camera;
class MeshRenderer;
class Text;
class UIElement;
} // namespace engine

class CameraController;
class ItemManager;
class ObjectPooling;
class UIManager;

struct ScreenScene {
    // Builds the scene; no frame has run yet. Saved progress set before the
    // first frame (`prefs()`) is what the scene loads.
    ScreenScene();

    engine::Engine engine;
    std::shared_ptr<engine::CapturingLogSink> log = std::make_shared<engine::CapturingLogSink>();

    GameManager* game = nullptr;
    ItemManager* items = nullptr;
    ObjectPooling* pool = nullptr;
    UIManager* hud = nullptr;

    CameraController* rig = nullptr;
    engine::Camera* camera = nullptr;

    // Model 0 (male) active, model 1 (female) inactive, as the creation
    // screen opens, 10 m in front of the rig: the game's characters.
    PlayerController* models[2] = {nullptr, nullptr};

    engine::Text* moneyText = nullptr;
    engine::Text* weightText = nullptr;
    engine::Text* heighText = nullptr;
    engine::Text* heightMaxText = nullptr;
    engine::UIElement* uiMain = nullptr;
    engine::UIElement* line = nullptr;
    engine::UIElement* lineMax = nullptr;
    engine::TemplateRef moneyIcon;

    static constexpr float ITEM_1_COST = 50.0f;

    engine::PreferenceStore& prefs() { return engine.prefs(); }
    // Starts play with model `index` as the creation screen would.
    PlayerController& startPlay(int index = 0, const std::string& name = "Ana");
    void frames(int n) { engine::runFixedFrames(engine, n); }
    void seconds(double s) { engine::runFixedSeconds(engine, s); }

private:
    PlayerController& makeCharacter(const std::string& name, bool active);
};
