#pragma once
// The smallest scene in which the progression managers run as in the game:
// the managers they call (game flow, HUD, camera rig, ads, analytics), the
// local outside services, a manual wall clock, an in-memory preference
// store and a capturing log. The character, the HUD item controls, the
// upgrade rows, the offer controls and the bag are built on request, with
// the references the game's scene gives them.
//
// Typical use:
//
//     ProgressionScene s;
//     s.prefs->setInt("CURRENT_ITEM", 3); // saved progress before start-up
//     s.build();                          // creation steps run here
//     s.startPlay();                      // first frames, then StartGame
//
// Lift speeds are days long, so no automatic lift fires during a test.

#include "core/itemData.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/services/LocalServices.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Object;
class Text;
class Image;
class Button;
} // namespace engine

class GameManager;
class ItemManager;
class UpgradeManager;
class OfferController;
class BagManager;
class itemUpgrade;
class itemInBag;
class itemConfig;
class AdManager;
class AnalyticsController;
class UIManager;
class CameraController;
class PlayerController;

namespace progressiontest {

// The catalogue of every test scene: 12 items; item i gains i + 1.
//   index | 0 | 1   | 2   | 3    | 4    | 5    | ... | 11
//   cost  | 0 | 100 | 250 | 1500 | 2000 | 2500 | ... | 5500 (500 per step from 3)
std::vector<itemDataRef> testCatalogue();

// Level tables of the three tracks.
//   lift speed: 86400 s (cost 0), 43200 s (cost 1000)
//   earnings:   1 (0), 2 (999), 3 (1000), 4 (2500)
//   offline:    1 (0), 18.75 (0)
struct UpgradeTables {
    std::string liftSpeed = R"([{"value": 86400, "cost": 0}, {"value": 43200, "cost": 1000}])";
    std::string earn = R"([{"value": 1, "cost": 0}, {"value": 2, "cost": 999},
                           {"value": 3, "cost": 1000}, {"value": 4, "cost": 2500}])";
    std::string afk = R"([{"value": 1, "cost": 0}, {"value": 18.75, "cost": 0}])";
};

class ProgressionScene {
public:
    explicit ProgressionScene(std::shared_ptr<engine::MemoryPreferenceStore> store = nullptr);
    ~ProgressionScene();
    ProgressionScene(const ProgressionScene&) = delete;
    ProgressionScene& operator=(const ProgressionScene&) = delete;

    // Creates every manager and control; their creation steps run now. The
    // first frames run with the next tick.
    void build(const UpgradeTables& tables = {});
    // Runs the first frame, then creates the character and starts play.
    void startPlay();
    // Creates the character and starts play before any frame has run.
    void startPlayBeforeFirstFrame();
    // The money, through the game manager's setter.
    void setMoney(float money);
    float money() const;

    // Rewarded videos: the next show is watched to the end / closed early;
    // or no video is ready at all. `finishVideo` runs the frames until the
    // video on screen has ended and its events have been delivered.
    void nextVideoWatched();
    void nextVideoClosedEarly();
    void noVideoReady();
    void finishVideo();

    // The analytics events sent so far, in order.
    std::vector<std::string> eventNames() const;
    // The text of parameter `name` of the last event called `event`; "" when none.
    std::string lastEventParameter(const std::string& event, const std::string& name) const;

    // The buy image's sprite name of a button ("" when none).
    static std::string spriteOf(const engine::Button& button);

    // ---- The scene ---------------------------------------------------------
    engine::Engine engine;
    std::shared_ptr<engine::MemoryPreferenceStore> prefs;
    std::shared_ptr<engine::CapturingLogSink> log;
    std::shared_ptr<engine::ManualClock> clock;
    engine::LocalServices services;

    GameManager* game = nullptr;
    ItemManager* items = nullptr;
    UpgradeManager* upgrades = nullptr;
    OfferController* offers = nullptr;
    AdManager* ads = nullptr;
    AnalyticsController* analytics = nullptr;
    UIManager* ui = nullptr;
    CameraController* cam = nullptr;
    PlayerController* player = nullptr;

    // HUD item controls.
    itemConfig* currentWidget = nullptr;
    itemConfig* nextWidget = nullptr;
    engine::Text* costNextItem = nullptr;
    engine::Object* buyGroup = nullptr;
    engine::Button* buyItem = nullptr;
    engine::Object* freeItemButton = nullptr;
    engine::Object* ratePopup = nullptr;

    // Upgrade panel: one row per track, in ID_UPGRADE order, and the badge.
    std::vector<itemUpgrade*> rows;
    engine::Text* badgeText = nullptr;
    engine::Object* badge = nullptr;
    engine::Object* upgradePanel = nullptr;
    engine::Object* uiBottom = nullptr;
    engine::Object* uiMiddle = nullptr;

    // Offers: HUD buttons and pop-ups in ID_BTN order, the next-item pop-up,
    // the offline pop-up.
    std::vector<engine::Button*> offerButtons;
    std::vector<engine::Object*> offerPopUps;
    engine::Object* offerObjectPopUp = nullptr;
    engine::Text* oldGain = nullptr;
    engine::Text* newGain = nullptr;
    engine::Object* afkPopUp = nullptr;
    engine::Text* afkText = nullptr;
    engine::Object* noAdsPopUp = nullptr;

    // Bag: the screen (inactive until opened) and its details panel.
    BagManager* bag = nullptr;
    engine::Object* bagScreen = nullptr;
    engine::Object* bagGrid = nullptr;
    engine::Button* bagFunction = nullptr;
    engine::Text* bagFunctionText = nullptr;
    engine::Text* bagName = nullptr;
    engine::Text* bagGain = nullptr;

private:
    void buildCharacter();
    engine::TemplateRef _heldModel;
    engine::TemplateRef _cellTemplate;
};

} // namespace progressiontest
