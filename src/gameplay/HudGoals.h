#pragma once
// Goals in sight on the HUD: how close the next item is, what the next
// upgrade level brings, which purchases are affordable, and how long a
// running offer lasts. Each component only reads the game's state, every
// frame, and changes nothing of it, so scripts and the bot see the same
// game with or without them.
//
//   component          | shows
//   NextItemProgress   | the next item's card: a bar filled to money / cost
//                      | (full from the cost up, and with no next item)
//   UpgradeRowDetails  | an upgrade row: "LV n" (level index + 1) and the next
//                      | level's value ("2.8"), or "MAX" at the last level,
//                      | where its MAX mark shows
//   AffordableGlow     | a glow behind a Buy control that pulses while the
//                      | control shows its affordable sprite and takes taps
//   OfferCountdown     | where a running offer's button was: the time left of
//                      | its latest take, "0:25", and a ring around the
//                      | offer's icon that runs out with it; hidden while the
//                      | offer is off
//   NextItemPreview    | the free item pop-up: the next item's picture, name
//                      | and gain beside the gain now, before its video; the
//                      | pop-up closes itself once no next item is left
//   TapHint            | the first run's hand over the lift control: it
//                      | taps, down onto the control and back, 1.5 times a
//                      | second
//   GaugeKeeper        | the height gauge's lines within the band between the
//                      | top bar and the bottom controls: a line above the
//                      | band is not drawn, and its label stays in the band,
//                      | clear of the screen's top
//   MoneyLanding       | the money as drawn: during a sale it counts with its
//                      | coins, each showing, as it lands, the money the
//                      | money text read when it set off, so the counter
//                      | lands with the last coin
//   LockedItemLook     | a bag cell of a locked item: the item's picture as a
//                      | dark silhouette, a lock and the price, and a mark on
//                      | the next item, the one the bag's BUY buys

#include "gameplay/OfferController.h"
#include "gameplay/itemUpgrade.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Object.h"
#include "platform/Sprite.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Text;
class UIElement;
} // namespace engine

class NextItemProgress : public engine::Behaviour<NextItemProgress> {
public:
    engine::Handle<engine::Image> fill;
    // The share of the next item's cost the money covers, 0 to 1.
    static float share(float money, float cost);
    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    void update() override;
};

class UpgradeRowDetails : public engine::Behaviour<UpgradeRowDetails> {
public:
    engine::Handle<itemUpgrade> row;
    engine::Handle<engine::Text> level, next;
    engine::Handle<engine::Object> max; // shown at the last level, in place of the buttons
    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    void update() override;

private:
    int _shownLevel = -2;
};

class AffordableGlow : public engine::Behaviour<AffordableGlow> {
public:
    engine::Handle<engine::Button> button; // its target image's sprite tells whether it is affordable
    std::string affordableSprite; // the name of the sprite it shows while affordable
    engine::Handle<engine::Image> glow;
    static constexpr float PULSES_PER_SECOND = 1.2f;
    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    void update() override;
};

class OfferCountdown : public engine::Behaviour<OfferCountdown> {
public:
    OfferController::ID_BTN offer = OfferController::ID_BTN::X2;
    engine::Handle<engine::Text> text;
    engine::Handle<engine::Object> group; // shown while the offer runs (the text is in it)
    engine::Handle<engine::Image> ring;    // filled to the share of the offer's time left
    // "m:ss" of the whole seconds left, rounded up.
    static std::string format(double secondsLeft);
    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    void update() override;

private:
    static long wholeSecondsLeft(double secondsLeft);
    long _shownSeconds = -1; // the whole seconds `text` shows; -1 before the first
};

class itemInBag;

class LockedItemLook : public engine::Behaviour<LockedItemLook> {
public:
    engine::Handle<itemInBag> cell;
    engine::Handle<engine::Image> silhouette; // the picture, drawn dark
    engine::Handle<engine::Object> lock;
    engine::Handle<engine::Object> price; // the price badge, its text below
    engine::Handle<engine::Text> priceText;
    engine::Handle<engine::Object> next; // the mark of the next item
    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    void update() override;
};

class NextItemPreview : public engine::Behaviour<NextItemPreview> {
public:
    engine::Handle<engine::Image> picture;
    engine::Handle<engine::Text> name, gain;
    // "Muscle gain 5 (now 1)": what the item gives a lift, against the item in use.
    static std::string gainText(float next, float now);
    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    void update() override;
};

class TapHint : public engine::Behaviour<TapHint> {
public:
    static constexpr float TAPS_PER_SECOND = 1.5f;
    static constexpr float DEPTH = 26.0f; // how far the finger goes down, in pixels
    // How far down the finger is at `seconds`, 0 (up) to 1 (on the control).
    static float press(double seconds);

protected:
    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    glm::vec3 _rest{0.0f};
    bool _haveRest = false;
};

class GaugeKeeper : public engine::Behaviour<GaugeKeeper> {
public:
    struct Line {
        engine::Handle<engine::Image> line;
        engine::Handle<engine::Text> label;
        glm::vec2 labelOffset{0.0f}; // from the line, as laid out
    };
    std::vector<Line> lines;
    engine::Handle<engine::UIElement> top;    // the top bar: the band ends below it
    engine::Handle<engine::UIElement> bottom; // the bottom controls: the band starts above them
    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    void update() override;
};

class MoneyLanding : public engine::Behaviour<MoneyLanding> {
public:
    engine::Handle<engine::Text> shown; // drawn over the money text, which is kept transparent
    // A coin of a sale set off, or landed with the money it carries.
    void launched();
    void landed(float money);
    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    void update() override;

private:
    int _inFlight = 0;
    double _lastCoin = 0.0;
    float _value = 0.0f; // the money drawn
    bool _started = false;
};

// On a flying money icon: tells the HUD's MoneyLanding when it sets off and
// when it lands, with the money the money text read at its launch.
class CoinValue : public engine::Behaviour<CoinValue> {
public:
    CoinValue() = default;
    CoinValue(const CoinValue& other) : Behaviour<CoinValue>(other), landing(other.landing) {}
    CoinValue& operator=(const CoinValue&) = delete;
    engine::Handle<MoneyLanding> landing;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    float _money = 0.0f;
    bool _flying = false;
};
