/*
 * Builds the character creation screen: a name field, two buttons for choosing the lifter and a
 * start button. SelectPlayerController is given handles to the field, the two choice buttons and
 * both characters, so the characters must be built before this runs. The start button is bound
 * here, to the controller's StartGame.
 */
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "gameplay/PlayerController.h"
#include "gameplay/SelectPlayerController.h"
#include "platform/ui/InputField.h"

namespace game {

using namespace parts;
namespace n = names;

void buildCreation(ScreenContext& c, const Characters& characters) {
    const vec2 screen = c.screen;
    const float cx = c.cx;
    Object& creation = uiObject(c.canvas, n::CreationScreen, screen * 0.5f, screen);
    anchor(creation, screen, MIDDLE, true);
    label(creation, "CreationTitle", {cx, screen.y - 220.0f}, {900.0f, 120.0f}, "CREATE YOUR LIFTER", 72, GOLD);
    engine::Image& field = image(creation, n::NameInput, {cx, screen.y - 400.0f}, {700.0f, 110.0f}, "field", WHITE, true);
    engine::Text& fieldText = label(field.object(), "NameInputText", {cx, screen.y - 400.0f}, {660.0f, 100.0f}, "", 48,
                                    {0.1f, 0.1f, 0.1f, 1.0f});
    // The label above has to exist first, because the input field takes it as its text component.
    engine::InputField& input = field.object().addComponentWith<engine::InputField>([&](engine::InputField& f) {
        f.placeholder = "Your name";
        f.characterLimit = 16;
        f.textComponent = Handle<engine::Text>(fieldText);
    });
    engine::Button& maleBtn = button(creation, n::MaleButton, {cx - 200.0f, 420.0f}, {320.0f, 132.0f}, "button_blue", "MALE");
    engine::Button& femaleBtn =
        button(creation, n::FemaleButton, {cx + 200.0f, 420.0f}, {320.0f, 132.0f}, "button_pink", "FEMALE");
    engine::Button& startBtn = button(creation, n::StartButton, {cx, 230.0f}, {460.0f, 140.0f}, "button_green", "START", 64);
    // Inside this callback `c` is the controller and hides the ScreenContext of the same name, so
    // read screen values before it.
    SelectPlayerController& select = creation.addComponentWith<SelectPlayerController>([&](SelectPlayerController& c) {
        c._inputName = Handle<engine::InputField>(input);
        c._maleBtn = Handle<engine::Button>(maleBtn);
        c._femaleBtn = Handle<engine::Button>(femaleBtn);
        // Male first, then female, in the same order as the buttons.
        c._modelPlayer = {Handle<PlayerController>(characters.male), Handle<PlayerController>(characters.female)};
    });
    // The handle is checked at the click, in case the controller has gone by then.
    onClick(startBtn, [c = Handle<SelectPlayerController>(select)] {
        if (c) c->StartGame();
    });
}

} // namespace game
