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
//                      | its latest take, "0:25"; hidden while the offer is off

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
    // "m:ss" of the whole seconds left, rounded up.
    static std::string format(double secondsLeft);
    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    void update() override;

private:
    static long wholeSecondsLeft(double secondsLeft);
    long _shownSeconds = -1; // the whole seconds `text` shows; -1 before the first
};
