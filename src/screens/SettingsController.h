#pragma once
// The settings panel: music, sound effects and vibration switched on and
// off, the volume of the music and of the effects, the game's version, and
// "reset progress", which asks twice before it acts.
//
// The settings are kept in preference keys of their own, written when they
// change; the game's saved progress never shares them, and a reset of the
// progress leaves them as they are.
//
//   key                    | type  | default | meaning
//   "SETTING_MUSIC"        | int   | 1       | music on (1) or off (0)
//   "SETTING_SFX"          | int   | 1       | sound effects on (1) or off (0)
//   "SETTING_VIBRATION"    | int   | 1       | vibration on (1) or off (0)
//   "SETTING_MUSIC_VOLUME" | float | 0.6     | music volume, 0 to 1
//   "SETTING_SFX_VOLUME"   | float | 1       | effects volume, 0 to 1
//
// A saved setting of another type or out of its range is reported (a log
// line naming the key and the value, and the same once a program on
// standard error, the page's console in the browser) and read as its
// default; the game plays on, nothing else of the save depends on it, and
// the value stays saved until the player changes that setting.

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>

class SettingsController : public engine::Behaviour<SettingsController> {
public:
    static inline const std::string MUSIC_KEY = "SETTING_MUSIC";
    static inline const std::string EFFECTS_KEY = "SETTING_SFX";
    static inline const std::string VIBRATION_KEY = "SETTING_VIBRATION";
    static inline const std::string MUSIC_VOLUME_KEY = "SETTING_MUSIC_VOLUME";
    static inline const std::string EFFECTS_VOLUME_KEY = "SETTING_SFX_VOLUME";
    static constexpr float VOLUME_STEP = 0.1f;

    // The saved settings (defaults where none or a bad one is saved).
    static engine::AudioSettings load(const engine::PreferenceStore& prefs, engine::Log& log);
    static void save(engine::PreferenceStore& prefs, const engine::AudioSettings& settings);

    // ---- Controls ----------------------------------------------------------
    void Show(bool isShow);
    void ToggleMusic();
    void ToggleEffects();
    void ToggleVibration();
    void StepMusicVolume(int direction);   // +1 or -1: one VOLUME_STEP
    void StepEffectsVolume(int direction);
    // First press: asks; second: asks again; third, in a row: resets.
    // Closing the panel or pressing another of its controls forgets the
    // questions.
    void ResetProgress();
    int resetQuestionsAsked() const { return _resetAsked; }

    // ---- Set by the screen layout --------------------------------------------
    engine::Handle<engine::Object> _panel;
    engine::Handle<engine::Text> _musicText, _effectsText, _vibrationText, _musicVolumeText, _effectsVolumeText,
        _versionText, _resetText;
    std::string version;
    // Puts the saved progress back to a new game's and starts it.
    std::function<void()> resetGame;

protected:
    void start() override;

private:
    void change(const std::function<void(engine::AudioSettings&)>& edit);
    void refresh();

    int _resetAsked = 0;
};
