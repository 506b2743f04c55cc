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
//   LockedItemLook     | a bag cell of a locked item: the item's picture as a
//                      | dark silhouette, a lock and the price, and a mark on
//                      | the next item, the one the bag's BUY buys

#include "gameplay/OfferController.h"
#include "gameplay/itemUpgrade.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Object.h"
#include "platform/Sprite.h"

#include <string>

namespace engine {
class Button;
class Image;
class Text;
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
