#include "gameplay/SelectPlayerController.h"

#include "core/SavedProgress.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayerController.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

#include <cassert>
#include <string>

void SelectPlayerController::start() {
    assert(_modelPlayer.size() == 2 && _modelPlayer[0] && _modelPlayer[1] && "character creation shows two models");
    const int saved = engine().prefs().getInt(SavedProgress::PLAYER_MODEL, SavedProgress::NO_PLAYER_MODEL);
    if (saved != SavedProgress::NO_PLAYER_MODEL) {
        const int m = SavedProgress::shownPlayerModel(saved);
        showModel(m);
        GameManager* game = GameManager::Instant();
        game->StartGame(_modelPlayer[m].get(), _inputName ? _inputName->text() : std::string());
        if (PlayerController* player = game->player()) player->startRoutine(restoreAfterFirstFrame(player));
        object().setActive(false);
    }
    // Bound in every case, as the screen layout expects of the screen.
    engine::Handle<SelectPlayerController> self(this);
    if (_maleBtn) _maleBtn->onClick().addListener([self] {
        if (self) self->ChangeGender(self->_maleBtn.get());
    });
    if (_femaleBtn) _femaleBtn->onClick().addListener([self] {
        if (self) self->ChangeGender(self->_femaleBtn.get());
    });
}

// A model that was inactive when the scene loaded gets its first frame, the
// one on which it loads the saved muscle weight, only on the frame after the
// one that activated it. The restore of the body reads that weight (it
// becomes the blend weight), so it waits for that first frame. The routine
// belongs to the character, since the creation screen closes at once.
engine::Routine SelectPlayerController::restoreAfterFirstFrame(engine::Handle<PlayerController> player) {
    co_await engine::NextFrame{};
    if (player) player->getOldSacle();
}

void SelectPlayerController::ChangeGender(engine::Button* b) {
    if (b == _maleBtn.get()) {
        _modelPlayer[0]->object().setActive(true);
        _modelPlayer[1]->object().setActive(false);
    } else {
        _modelPlayer[0]->object().setActive(false);
        _modelPlayer[1]->object().setActive(true);
    }
}

void SelectPlayerController::StartGame() {
    const int index = displayedModel();
    GameManager::Instant()->StartGame(_modelPlayer[index].get(), _inputName ? _inputName->text() : std::string());
    engine().prefs().setInt(SavedProgress::PLAYER_MODEL, index);
    object().setActive(false);
}

// The chosen model first, then the other one.
void SelectPlayerController::showModel(int index) {
    _modelPlayer[index]->object().setActive(true);
    _modelPlayer[1 - index]->object().setActive(false);
}

int SelectPlayerController::displayedModel() const { return _modelPlayer[0]->object().activeSelf() ? 0 : 1; }
