/*
 * Builds the settings pop-up and the gear that opens it, then hands the controls to a
 * SettingsController on the pop-up's root. Clicks reach that controller through a handle tested at
 * click time, and the controller gets handles to the labels whose text is left empty here. It also
 * receives the reset action, which writes a new game's values, destroys the manager root and
 * builds the scene again from assets kept in the engine's services. The assets must therefore be
 * stored before the reset can run.
 */
#include "game/screens/SettingsPanel.h"

#include "core/SavedProgress.h"
#include "game/GameScene.h"
#include "game/screens/SceneParts.h"
#include "gameplay/UpgradeManager.h"
#include "platform/UIOpenCloseAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnchor.h"
#include "platform/ui/UIElement.h"
#include "screens/SettingsController.h"
#include "screens/TweenAutoStart.h"

#include <functional>
#include <memory>
#include <utility>

#ifndef IRON_IDLE_VERSION
// Stands in when the build defines no version, so the controller still gets a string to show.
#define IRON_IDLE_VERSION "unknown"
#endif

namespace game {

using engine::Handle;
using engine::Object;
using glm::vec2;
using glm::vec4;
namespace n = names;

namespace {

using namespace parts;

// The settings panel is a shade darker than the other pop-ups.
const vec4 SETTINGS_DARK{0.08f, 0.09f, 0.12f, 0.92f};

// A button with its label child <name>Label (also when the controller
// writes its text later) and its click.
engine::Button& button(Object& parent, const std::string& name, vec2 centre, vec2 size, const std::string& spriteName,
                       const std::string& text, int fontSize, std::function<void()> click) {
    engine::Button& b = parts::button(parent, name, centre, size, spriteName, text, fontSize);
    // `parts::button` adds a label for non-empty text only. Without this one, `labelOf` would have
    // no child to find on the toggles and the reset button, whose text is passed as "".
    if (text.empty()) label(b.object(), name + "Label", centre, size, text, fontSize);
    b.onClick().addListener(std::move(click));
    return b;
}

// A new game's saved progress: the value each key of the game reads when
// nothing is saved. The settings' own keys are not among them.
template <std::size_t... Track>
void writeNewGame(engine::PreferenceStore& prefs, std::index_sequence<Track...>) {
    // The pack adds one entry per track, each at level 0. Money, muscle, height and time are given
    // as floats, the item ids and levels as ints; keep those types when changing a value.
    prefs.setValues({
        {SavedProgress::MONEY, 0.0f},
        {SavedProgress::MUSCLE, 0.0f},
        {SavedProgress::PLAYER_HEIGH, 1.0f},
        {SavedProgress::CURRENT_ITEM, 0},
        {SavedProgress::MAXID_ITEM, 0},
        {SavedProgress::PLAYER_MODEL, SavedProgress::NO_PLAYER_MODEL},
        {SavedProgress::NAME, SavedProgress::DEFAULT_NAME},
        {SavedProgress::TIME, -1.0f},
        {UpgradeManager::upgradeKey(UpgradeManager::track(Track)), 0}...,
    });
}

// Every track's level is in the same write as the rest.
void writeNewGame(engine::PreferenceStore& prefs) {
    // The sequence runs from 0 to TRACK_COUNT - 1, so a track added to the manager joins the reset
    // with no change here.
    writeNewGame(prefs, std::make_index_sequence<UpgradeManager::TRACK_COUNT>{});
}

} // namespace

void buildSettingsPanel(engine::Engine& e, Object& canvas, Object& hudTop, vec2 screen, const GameAssets& assets) {
    const float cx = screen.x * 0.5f;
    const float py = screen.y * 0.5f;

    // The panel: a dimmed blocker over the whole screen, as the other pop-ups.
    Object& blocker = canvas.createChild(n::SettingsPanel);
    blocker.setPosition({screen * 0.5f, 0.0f});
    blocker.addComponentWith<engine::Image>([&](engine::Image& i) {
        i.size = screen;
        i.sprite = sprite("blank");
        i.color = DIM;
    });
    anchor(blocker, screen, engine::UIAnchor::Edge::Center, true);
    // Positions are screen pixels, not offsets in the panel: 1300 high about the centre, it
    // reaches from py - 650 to py + 650. The title and controls are made as its children, so they
    // scale with its animation.
    Object& panel = image(blocker, std::string(n::SettingsPanel) + "Panel", screen * 0.5f, {900.0f, 1300.0f}, "panel",
                          SETTINGS_DARK, true).object();
    panel.addComponent<engine::UIOpenCloseAnimation>();
    panel.addComponentWith<TweenAutoStart>([](TweenAutoStart& t) { t.startOnEnanble = true; });
    label(panel, std::string(n::SettingsPanel) + "Title", {cx, py + 570.0f}, {820.0f, 90.0f}, "SETTINGS", 56, GOLD);

    SettingsController& sc = blocker.addComponentWith<SettingsController>([](SettingsController& c) {
        c.version = IRON_IDLE_VERSION;
    });
    // The click lambdas outlive this function, so they copy this handle and test it instead of
    // keeping a reference to the controller.
    const Handle<SettingsController> h(sc);
    auto call = [h](void (SettingsController::*fn)()) {
        return [h, fn] {
            if (h) (h.get()->*fn)();
        };
    };
    // Like `call`, with the direction bound in: -1 for a minus button, +1 for a plus button.
    auto step = [h](void (SettingsController::*fn)(int), int direction) {
        return [h, fn, direction] {
            if (h) (h.get()->*fn)(direction);
        };
    };

    // Rows stand 180 apart; with buttons 132 high that leaves 48 between them.
    const float rowMusic = py + 380.0f, rowEffects = py + 200.0f, rowVibration = py + 20.0f;
    // The toggle spans cx - 400 to cx, and the minus button starts at cx + 34. The plus button
    // ends at cx + 416, inside the panel's edge at cx + 450. The effects row repeats these
    // offsets.
    engine::Button& music = button(panel, n::SettingsMusicButton, {cx - 200.0f, rowMusic}, {400.0f, 132.0f}, "button_blue",
                                   "", 40, call(&SettingsController::ToggleMusic));
    button(panel, n::SettingsMusicDown, {cx + 100.0f, rowMusic}, {132.0f, 132.0f}, "button_grey", "-", 56,
           step(&SettingsController::StepMusicVolume, -1));
    engine::Text& musicVolume = label(panel, n::SettingsMusicVolumeText, {cx + 225.0f, rowMusic}, {140.0f, 90.0f}, "", 40);
    button(panel, n::SettingsMusicUp, {cx + 350.0f, rowMusic}, {132.0f, 132.0f}, "button_grey", "+", 56,
           step(&SettingsController::StepMusicVolume, +1));
    engine::Button& effects = button(panel, n::SettingsEffectsButton, {cx - 200.0f, rowEffects}, {400.0f, 132.0f},
                                     "button_blue", "", 40, call(&SettingsController::ToggleEffects));
    button(panel, n::SettingsEffectsDown, {cx + 100.0f, rowEffects}, {132.0f, 132.0f}, "button_grey", "-", 56,
           step(&SettingsController::StepEffectsVolume, -1));
    engine::Text& effectsVolume =
        label(panel, n::SettingsEffectsVolumeText, {cx + 225.0f, rowEffects}, {140.0f, 90.0f}, "", 40);
    button(panel, n::SettingsEffectsUp, {cx + 350.0f, rowEffects}, {132.0f, 132.0f}, "button_grey", "+", 56,
           step(&SettingsController::StepEffectsVolume, +1));
    engine::Button& vibration = button(panel, n::SettingsVibrationButton, {cx, rowVibration}, {600.0f, 132.0f},
                                       "button_blue", "", 40, call(&SettingsController::ToggleVibration));
    engine::Text& versionText = label(panel, n::SettingsVersionText, {cx, py - 140.0f}, {800.0f, 60.0f}, "", 40);
    engine::Button& reset = button(panel, n::SettingsResetButton, {cx, py - 300.0f}, {600.0f, 132.0f}, "button_orange",
                                   "", 40, call(&SettingsController::ResetProgress));
    button(panel, n::SettingsCloseButton, {cx, py - 480.0f}, {320.0f, 132.0f}, "button_grey", "CLOSE", 44,
           [h] {
               if (h) h->Show(false);
           });

    // `_panel` is the blocker, not the framed panel inside it, so hiding it takes the dimming away
    // too.
    sc._panel = Handle<Object>(blocker);
    sc._musicText = Handle<engine::Text>(labelOf(music));
    sc._effectsText = Handle<engine::Text>(labelOf(effects));
    sc._vibrationText = Handle<engine::Text>(labelOf(vibration));
    sc._musicVolumeText = Handle<engine::Text>(musicVolume);
    sc._effectsVolumeText = Handle<engine::Text>(effectsVolume);
    sc._versionText = Handle<engine::Text>(versionText);
    sc._resetText = Handle<engine::Text>(labelOf(reset));
    // The reset rebuilds the scene from a copy of the scene data that the
    // engine keeps, since the scene (and this panel) is replaced while the
    // new one is built from it.
    if (!e.services().get<GameAssets>()) e.services().set<GameAssets>(std::make_shared<GameAssets>(assets));
    // Captures the engine alone, because the canvas and the `assets` argument may be gone when the
    // reset runs. The saved values are written first, so what is built afterwards reads a new
    // game. The stored assets are not replaced when already present: during a rebuild `assets` is
    // that very copy, and replacing it could free it while in use.
    sc.resetGame = [&e] {
        writeNewGame(e.prefs());
        // The managers stay across scene loads; a new game replaces them too.
        for (std::size_t i = 0; i < e.rootCount(); ++i)
            if (e.root(i).name() == "Managers") e.destroy(e.root(i));
        // Set by this function before `resetGame` was assigned, hence used without a null test. A
        // failed build is reported in the log.
        const GameAssets* kept = e.services().get<GameAssets>();
        if (auto built = buildGameScene(e, *kept); !built) e.log().error(built.error().message);
    };

    // The gear: under the top bar's right end.
    engine::Button& gear = button(hudTop, n::SettingsButton, {screen.x - 110.0f, screen.y - 240.0f}, {180.0f, 132.0f},
                                  "button_grey", "SETTINGS", 36, [h] {
                                      if (h) h->Show(true);
                                  });
    parts::buttonIcon(gear, "icon_settings", parts::IconPlace::Above);
    // Start closed, once the controls and their handles exist; the gear's click shows it.
    blocker.setActive(false);
}

} // namespace game
