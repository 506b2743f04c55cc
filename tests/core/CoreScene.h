#pragma once
// A small scene for the core loop, with every manager the core loop calls
// running as in the game: the game's HUD item widgets (game::itemWidget)
// and a Buy control, the upgrade rows, the offer buttons, the money and
// weight texts, the camera rig with the main camera, and the local outside
// services (ads, analytics). On request the game's character
// (game::buildCharacter): a body root with the animation setup and its
// collider, two body meshes, arm bones ending in the hands, a head. Fixed 1/60 s frames, a seeded random source, an
// in-memory preference store that notes every save of the money, and a
// capturing log.
//
// Level tables: the lift-speed interval is 2 s at level 0 and 1 s at
// level 1; the earnings multiplier is 1, then 3.

#include "core/AnimController.h"
#include "core/CharacterAnimation.h"
#include "core/ObjectPooling.h"
#include "core/SavedProgress.h"
#include "core/iconMuscleFly.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayerController.h"
#include "gameplay/itemConfig.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/services/LocalServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Text;
} // namespace engine

class ItemManager;
class UpgradeManager;
class OfferController;
class UIManager;
class CameraController;
class AdManager;
class AnalyticsController;
class itemUpgrade;

namespace coretest {

// The in-memory store, calling `onMoneySaved` at every write of "MONEY"
// (after the value is stored), so a test sees the scene at that moment.
class MoneyWatchingStore final : public engine::PreferenceStore {
public:
    std::function<void(float)> onMoneySaved;

    int getInt(const std::string& k, int d = 0) const override { return _store.getInt(k, d); }
    float getFloat(const std::string& k, float d = 0.0f) const override { return _store.getFloat(k, d); }
    std::string getString(const std::string& k, const std::string& d = "") const override {
        return _store.getString(k, d);
    }
    bool hasKey(const std::string& k) const override { return _store.hasKey(k); }
    void setInt(const std::string& k, int v) override { _store.setInt(k, v); }
    void setFloat(const std::string& k, float v) override {
        _store.setFloat(k, v);
        if (k == SavedProgress::MONEY && onMoneySaved) onMoneySaved(v);
    }
    void setString(const std::string& k, const std::string& v) override { _store.setString(k, v); }
    std::map<std::string, engine::PrefValue> all() const override { return _store.all(); }

private:
    engine::MemoryPreferenceStore _store;
};

// A gain icon as the scene makes it: a picture on the root, the label on
// its first child.
engine::TemplateRef makeIconTemplate(float speed, float lifeTime);
itemDataRef makeItem(const std::string& name, float gain, float cost, const engine::TemplateRef& model);

class CoreScene : public ::testing::Test {
protected:
    CoreScene();
    ~CoreScene() override;

    // The character, built like the scene's; `animation` replaces the
    // animation setup when given.
    PlayerController& buildPlayer(engine::AnimatorControllerRef animation = nullptr);
    // A character in play, as a returning player's start leaves it: the
    // first frames have run, then `StartGame`, which puts the item in use in
    // its hand.
    PlayerController& startPlaying(const std::string& name = "Ana");
    // Removes the character (the camera rig, which play put under it, stays).
    void removePlayer();

    // Starts offer `id` the way the player does: a rewarded video watched to the end.
    void takeOffer(int id);

    engine::Animator& animator();
    // Frames until the lift in progress has completed (at most `limit` seconds).
    void finishLift(double limit = 2.0);
    // Active gain icons under the gameplay UI.
    std::vector<iconMuscleFly*> activeIcons() const;

    std::shared_ptr<MoneyWatchingStore> prefs = std::make_shared<MoneyWatchingStore>();
    std::shared_ptr<engine::CapturingLogSink> log = std::make_shared<engine::CapturingLogSink>();
    engine::Engine engine;
    engine::LocalServices services;
    engine::TemplateRef dumbbell;
    engine::TemplateRef iconTemplate;
    engine::TemplateRef moneyIcon;

    GameManager* game = nullptr;
    ItemManager* items = nullptr;
    UpgradeManager* upgrades = nullptr;
    OfferController* offers = nullptr;
    UIManager* ui = nullptr;
    AdManager* ads = nullptr;
    AnalyticsController* analytics = nullptr;
    ObjectPooling* pool = nullptr;
    CameraController* camera = nullptr;
    PlayerController* player = nullptr;

    engine::Object* uiGamePlay = nullptr;
    engine::Object* liftListen = nullptr;
    engine::Object* hand = nullptr;
    engine::Object* disconnectPopUp = nullptr;
    itemConfig* currentWidget = nullptr;
    itemConfig* nextWidget = nullptr;
    engine::Button* buyItem = nullptr;
    engine::Text* moneyText = nullptr;
    engine::Text* weightText = nullptr;
    engine::Text* badgeText = nullptr;
    std::vector<itemUpgrade*> rows;
};

} // namespace coretest
