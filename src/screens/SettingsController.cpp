/*
 * Turns presses on the settings panel into audio settings that are applied, saved and shown. Each
 * toggle or volume step hands a small edit to change(), which starts from the audio system's live
 * settings, or from the saved ones when there is no audio system, and then applies, stores and
 * redraws the result. Loading judges each key separately, so one bad value costs only its own
 * default. The reset count is shared state: ResetProgress raises it, refresh words the reset label
 * from it, and Show and change clear it.
 */
#include "screens/SettingsController.h"

#include "platform/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>

namespace {

// May be null, so callers test it and fall back to the saved settings.
engine::AudioSystem* audioOf(engine::Engine& e) { return e.services().get<engine::AudioSystem>(); }

// A bad saved setting is not progress: the game plays on with the default.
// It is logged every time it is read, and named on standard error (the
// page's console in the browser) once a program, whichever store holds it.
void tellBadSetting(engine::Log& log, const std::string& message) {
    log.error(message);
    static std::set<std::string> told;
    // insert reports true only for a text not yet in the set. The text holds the key and the
    // value, so a different bad value under the same key is told again.
    if (told.insert(message).second) std::cerr << "iron-idle: saved " << message << " (its default)\n";
}

// The result points into `all`, so the map must outlive it; null means the key was never saved,
// which is not an error.
const engine::PrefValue* savedValue(const std::map<std::string, engine::PrefValue>& all, const std::string& key) {
    const auto it = all.find(key);
    return it == all.end() ? nullptr : &it->second;
}

bool readSwitch(const std::map<std::string, engine::PrefValue>& all, engine::Log& log, const std::string& key,
                bool fallback) {
    const engine::PrefValue* saved = savedValue(all, key);
    if (!saved) return fallback;
    // get_if gives null for any other stored type, so a float 1 is refused here just as an int 2
    // is.
    if (const int* v = std::get_if<int>(saved); v && (*v == 0 || *v == 1)) return *v == 1;
    tellBadSetting(log, "setting " + key + " is " + engine::describePrefValue(*saved) + ", not 0 or 1; using " +
                            (fallback ? "1" : "0"));
    return fallback;
}

float readVolume(const std::map<std::string, engine::PrefValue>& all, engine::Log& log, const std::string& key,
                 float fallback) {
    const engine::PrefValue* saved = savedValue(all, key);
    if (!saved) return fallback;
    if (const float* v = std::get_if<float>(saved); v && std::isfinite(*v) && *v >= 0.0f && *v <= 1.0f) return *v;
    char shown[32];
    // %g prints a default of 0.6 as "0.6", where std::to_string would give "0.600000".
    std::snprintf(shown, sizeof shown, "%g", static_cast<double>(fallback));
    tellBadSetting(log, "setting " + key + " is " + engine::describePrefValue(*saved) +
                            ", not a volume from 0 to 1; using " + shown);
    return fallback;
}

std::string onOff(const char* what, bool on) { return std::string(what) + (on ? ": ON" : ": OFF"); }

// Rounds before the cast, which would cut 69.99 down to 69 instead of showing 70%.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%"; }

} // namespace

engine::AudioSettings SettingsController::load(const engine::PreferenceStore& prefs, engine::Log& log) {
    const engine::AudioSettings d;
    engine::AudioSettings s;
    const auto all = prefs.all();
    s.musicOn = readSwitch(all, log, MUSIC_KEY, d.musicOn);
    s.effectsOn = readSwitch(all, log, EFFECTS_KEY, d.effectsOn);
    s.vibrationOn = readSwitch(all, log, VIBRATION_KEY, d.vibrationOn);
    s.musicVolume = readVolume(all, log, MUSIC_VOLUME_KEY, d.musicVolume);
    s.effectsVolume = readVolume(all, log, EFFECTS_VOLUME_KEY, d.effectsVolume);
    return s;
}

// The stored types must match what load accepts, int for switches and float for volumes, or every
// saved value would be read as bad.
void SettingsController::save(engine::PreferenceStore& prefs, const engine::AudioSettings& s) {
    prefs.setInt(MUSIC_KEY, s.musicOn ? 1 : 0);
    prefs.setInt(EFFECTS_KEY, s.effectsOn ? 1 : 0);
    prefs.setInt(VIBRATION_KEY, s.vibrationOn ? 1 : 0);
    prefs.setFloat(MUSIC_VOLUME_KEY, s.musicVolume);
    prefs.setFloat(EFFECTS_VOLUME_KEY, s.effectsVolume);
}

void SettingsController::start() { refresh(); }

void SettingsController::Show(bool isShow) {
    // Cleared before refresh, so the reset label is back at its first wording whether the panel
    // opens or closes.
    _resetAsked = 0;
    if (_panel) _panel->setActive(isShow);
    refresh();
}

void SettingsController::change(const std::function<void(engine::AudioSettings&)>& edit) {
    engine::AudioSystem* audio = audioOf(engine());
    engine::AudioSettings s = audio ? audio->settings() : load(engine().prefs(), engine().log());
    edit(s);
    // Edits may overshoot: a step up from 1.0 asks for 1.1 and is brought back to 1.0 here.
    s.musicVolume = std::clamp(s.musicVolume, 0.0f, 1.0f);
    s.effectsVolume = std::clamp(s.effectsVolume, 0.0f, 1.0f);
    if (audio) audio->setSettings(s);
    save(engine().prefs(), s);
    _resetAsked = 0; // the questions are answered by pressing reset again, nothing else
    // Comes last because refresh reads the settings back from the audio system or the store, and
    // words the reset label from the count.
    refresh();
}

void SettingsController::ToggleMusic() { change([](engine::AudioSettings& s) { s.musicOn = !s.musicOn; }); }
void SettingsController::ToggleEffects() { change([](engine::AudioSettings& s) { s.effectsOn = !s.effectsOn; }); }
void SettingsController::ToggleVibration() {
    change([](engine::AudioSettings& s) { s.vibrationOn = !s.vibrationOn; });
}

// Volumes move in whole steps, so ten presses go from silent to full.
static float stepped(float v, int direction) {
    // Rounding the step count keeps volumes on the grid and stops float error from building up:
    // 0.64 is 6.4 steps, plus one is 7.4, which rounds to 7 and gives 0.7.
    return std::round(v / SettingsController::VOLUME_STEP + static_cast<float>(direction)) * SettingsController::VOLUME_STEP;
}

void SettingsController::StepMusicVolume(int direction) {
    change([direction](engine::AudioSettings& s) { s.musicVolume = stepped(s.musicVolume, direction); });
}

void SettingsController::StepEffectsVolume(int direction) {
    change([direction](engine::AudioSettings& s) { s.effectsVolume = stepped(s.effectsVolume, direction); });
}

void SettingsController::ResetProgress() {
    // The count goes from 0 to 1 to 2 on the first two presses; the third finds 2 and falls
    // through to the reset.
    if (_resetAsked < 2) {
        ++_resetAsked;
        refresh();
        return;
    }
    _resetAsked = 0;
    if (resetGame) resetGame();
}

void SettingsController::refresh() {
    engine::AudioSystem* audio = audioOf(engine());
    const engine::AudioSettings s = audio ? audio->settings() : load(engine().prefs(), engine().log());
    // Each label is tested on its own, so a layout may leave some of them out.
    if (_musicText) _musicText->text = onOff("MUSIC", s.musicOn);
    if (_effectsText) _effectsText->text = onOff("EFFECTS", s.effectsOn);
    if (_vibrationText) _vibrationText->text = onOff("VIBRATION", s.vibrationOn);
    if (_musicVolumeText) _musicVolumeText->text = percent(s.musicVolume);
    if (_effectsVolumeText) _effectsVolumeText->text = percent(s.effectsVolume);
    if (_versionText) _versionText->text = "Version " + version;
    if (_resetText)
        _resetText->text = _resetAsked == 0   ? "RESET PROGRESS"
                           : _resetAsked == 1 ? "RESET? TAP AGAIN"
                                              : "ALL IS LOST! TAP AGAIN";
}
