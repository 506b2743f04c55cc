#pragma once
// The tutorial of a new player's first run: a sell hint once the character
// has gained enough muscle, a buy hint once the second item is affordable.
// It ends for good at the first purchase made while the buy hint shows.
//
//   hint     | shown (tested every frame)              | hidden
//   0 sell   | the character's weight is 15 or more    | a click on the sell button
//   1 buy    | the money is at least item 1's cost     | a click on a buy button while shown;
//            |                                         | the tutorial object then goes inactive
//
// On a run that started with a character already saved the tutorial turns
// its own object off when it is created and never runs.

#include "platform/Component.h"
#include "platform/Handle.h"

#include <vector>

namespace engine {
class Button;
class Object;
} // namespace engine

class TutorialController : public engine::Behaviour<TutorialController> {
public:
    static constexpr float SELL_HINT_WEIGHT = 15.0f;
    static constexpr int SELL_HINT = 0;
    static constexpr int BUY_HINT = 1;
    static constexpr int BUY_HINT_ITEM = 1; // the second item of the catalogue

    // Scene references.
    std::vector<engine::Handle<engine::Object>> _tutorialObjects; // hint 0: sell, hint 1: buy
    std::vector<engine::Handle<engine::Button>> _buyBtns;         // clicks that count as a purchase
    engine::Handle<engine::Button> _sellMuscle;                   // the sell button

protected:
    // Turns the tutorial off for a returning player.
    void awake() override;
    // Adds the buy and sell handlers beside the buttons' own handlers.
    void start() override;
    // Shows the hints whose thresholds are met.
    void update() override;

private:
    void onSellClicked();
    void onBuyClicked();
    engine::Object* hint(int index) const;
};
