#pragma once
// Character creation: pick one of the two body models, type a name, start.
// The saved "PLAYER_MODEL" tells whether a character exists (-1: none,
// 0: model 0, male, 1: model 1, female); only this screen writes it. A
// returning player never sees the screen: on its first frame it starts the
// game with the saved model and closes itself; the body is restored from the
// saved progress right after the character's own first frame, once its
// saved weight is loaded.

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Routine.h"

#include <vector>

namespace engine {
class Button;
class InputField;
} // namespace engine

class PlayerController;

class SelectPlayerController : public engine::Behaviour<SelectPlayerController> {
public:
    // Shows the model of button `b` (model 0 for `_maleBtn`, else model 1)
    // and hides the other.
    void ChangeGender(engine::Button* b);
    // Starts the game with the model on display (0 when model 0 is active,
    // else 1) and the typed name, saves the model index and closes the screen.
    void StartGame();

    // Scene references.
    engine::Handle<engine::InputField> _inputName;
    engine::Handle<engine::Button> _maleBtn;
    engine::Handle<engine::Button> _femaleBtn;
    std::vector<engine::Handle<PlayerController>> _modelPlayer; // index 0 male, index 1 female

protected:
    void start() override;

private:
    static engine::Routine restoreAfterFirstFrame(engine::Handle<PlayerController> player);
    void showModel(int index);
    int displayedModel() const;
};
