/*
 * Places two hint texts on the canvas, hidden, and hands them to a TutorialController with the
 * buttons for buying and selling.
 */
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "gameplay/TutorialController.h"

namespace game {

using namespace parts;
namespace n = names;

void buildTutorial(ScreenContext& c, engine::Button& buy, engine::Button& sell, engine::Button& bagFunction) {
    const vec2 screen = c.screen;
    Object& tutorial = uiObject(c.canvas, n::Tutorial, screen * 0.5f, screen);
    anchor(tutorial, screen, BOTTOM);
    // The hints mirror each other, 230 in from either side: at a width of 1080 they stand at 230
    // and 850.
    Object& sellHint = label(tutorial, n::SellHint, {230.0f, 310.0f}, {300.0f, 60.0f}, "SELL!", 48, GOLD).object();
    Object& buyHint = label(tutorial, n::BuyHint, {screen.x - 230.0f, 310.0f}, {300.0f, 60.0f}, "BUY!", 48, GOLD).object();
    sellHint.setActive(false);
    buyHint.setActive(false);
    tutorial.addComponentWith<TutorialController>([&](TutorialController& t) {
        t._tutorialObjects = {Handle<Object>(sellHint), Handle<Object>(buyHint)};
        // The bag's button is listed with the HUD's buy button.
        t._buyBtns = {Handle<engine::Button>(buy), Handle<engine::Button>(bagFunction)};
        t._sellMuscle = Handle<engine::Button>(sell);
    });
}

} // namespace game
