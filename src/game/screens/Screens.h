#pragma once
// One builder per screen or part of the game scene, each in its own file of
// this folder; GameScene.cpp calls them in scene order and passes each the
// controls another screen owns. A builder names its objects as
// docs/scene.md lists them and binds its own controls.
//
//   builder            | file               | what it makes
//   buildManagers      | Managers.cpp       | the "Managers" root with every manager
//   buildWorld         | World.cpp          | the gym, the camera rig, both characters
//   buildCharacter     | Character.cpp      | one character from its model
//   buildItemCatalogue | World.cpp          | the catalogue's items and their models
//   buildCanvas        | Hud.cpp            | the UI root
//   buildHud           | Hud.cpp            | GamePlayUI: top bar, gauge, offer, upgrade and bag buttons, items, buy, sell, lift
//   buildUpgradePanel  | UpgradePanel.cpp   | UpgradePanel with one row per upgrade track
//   buildBag           | Bag.cpp            | BagScreen, its grid and cell template (bagCellTemplate)
//   buildOfferPopups   | OfferPopups.cpp    | the three offer pop-ups, the better-weight and the free item pop-ups
//   buildNoticePopups  | NoticePopups.cpp   | no internet, no video
//   buildOfflinePopup  | OfflinePopup.cpp   | the offline earnings pop-up
//   buildRateSheet     | RateSheet.cpp      | the rating prompt
//   buildTutorial      | Tutorial.cpp       | the sell and buy hints
//   buildCreation      | Creation.cpp       | the character creation screen
//   buildSettingsPanel | SettingsPanel.cpp  | the gear, the settings panel, the game's sound
//   buildJuice         | Juice.cpp          | the look-only feedback of every action (last)

#include "game/GameAssets.h"
#include "platform/AnimatorController.h"
#include "platform/Engine.h"
#include "platform/Template.h"

#include <glm/vec2.hpp>

#include <string>

class AdManager;
class GameManager;
class ItemManager;
class itemConfig;
class OfferController;
class PlayerController;
class UIManager;
class UpgradeManager;

namespace engine {
class Button;
}

namespace game {

// The managers of the scene, which the screens hand their controls to.
struct SceneManagers {
    UIManager& ui;
    GameManager& game;
    ItemManager& items;
    UpgradeManager& upgrades;
    OfferController& offers;
    AdManager& ads;
};

// Managers come first in scene order, so their first-frame steps run
// before those of the screens; the event system comes with them.
SceneManagers buildManagers(engine::Engine& engine, const GameAssets& assets);

// The two characters; the female one starts hidden.
struct Characters {
    PlayerController& male;
    PlayerController& female;
};
Characters buildWorld(engine::Engine& engine, const GameAssets& assets, GameManager& game);
// One character under `parent` from the model `model` of `models` ("male",
// "female"): the body root "Avatar" with its collider, animation player and
// lift pump; the model's skeleton as objects with its node names (Rig >
// Hips > Spine > Head, UpperArm_* > LowerArm_* > Hand_*, the legs), so the
// clips pose them; one skinned renderer per mesh ("Torso" and "Legs" for the
// skin and the clothes, which carry the muscle shape, "Details"); the head's
// box on the head bone; and under each hand its grip ("Grip_L", "Grip_R"),
// where the held items go. A model without that skeleton (a plain box
// standing in for a missing file) gets the bones the game needs.
PlayerController& buildCharacter(engine::Object& parent, const std::string& name, const GameModels& models,
                                 const std::string& model, const engine::AnimatorControllerRef& animation);
void buildItemCatalogue(const GameAssets& assets, ItemManager& items);

// What every screen of the canvas builds on.
struct ScreenContext {
    engine::Engine& engine;
    const GameAssets& assets;
    SceneManagers& managers;
    engine::Object& canvas;
    glm::vec2 screen; // the layout's size in pixels
    float cx;         // the screen's centre
    float cy;
};

// The UI root, whose position is the screen's centre, in pixels.
// The gain and money icons' templates go to the managers that fly them.
engine::Object& buildCanvas(engine::Engine& engine, const SceneSettings& settings, glm::vec2 screen,
                            SceneManagers& managers);

// The HUD's controls that other screens open or point at.
struct Hud {
    engine::Object& top;
    engine::Button& upgradeButton;
    engine::Button& bagButton;
    engine::Button& buyButton;
    engine::Button& sellButton;
    engine::Button& freeItemButton;
};
Hud buildHud(ScreenContext& c);
// An item widget of the HUD at `centre`: its frame (a button when asked),
// the picture <name>Image, the name <name>Name, the gain <name>Gain and,
// when asked, the timer bar <name>Timer.
itemConfig& itemWidget(engine::Object& parent, const std::string& name, glm::vec2 centre, bool withButton,
                       bool withTimer);
// `opener` (the HUD's UP button) shows the panel.
void buildUpgradePanel(ScreenContext& c, engine::Button& opener);
// `opener` (the HUD's BAG button) shows the bag. Answers the bag's buy/equip
// button, which the tutorial points at.
engine::Button& buildBag(ScreenContext& c, engine::Button& opener);
// One cell of the bag (an itemInBag with its background, icon, highlight,
// status badge and name), which the bag copies once per catalogue item.
engine::TemplateRef bagCellTemplate();
// `freeItem` (the HUD's FREE ITEM) opens the free item pop-up, which shows
// what its video gives before the video.
void buildOfferPopups(ScreenContext& c, engine::Button& freeItem);
void buildNoticePopups(ScreenContext& c);
void buildOfflinePopup(ScreenContext& c);
void buildRateSheet(ScreenContext& c);
void buildTutorial(ScreenContext& c, engine::Button& buy, engine::Button& sell, engine::Button& bagFunction);
void buildCreation(ScreenContext& c, const Characters& characters);
// The feedback of every action, once the whole canvas is built: springs on
// every button (and the bag's cells), the effect layers and their pieces'
// templates, the spin of the money icons, the camera's shake, and the
// watcher that plays them. Looks only; nothing when `assets.effects` is off.
void buildJuice(ScreenContext& c, const Hud& hud);

} // namespace game
