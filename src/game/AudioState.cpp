/*
 * Turns what the audio service has played and how it is set into three keys of a JSON object. One
 * pass over the heard sounds fills both lists, and the state is read afterwards; without an audio
 * service the same keys are still written, so a reader can count on them.
 */
#include "game/AudioState.h"

#include "platform/audio/AudioSystem.h"

namespace game {

void addAudioState(nlohmann::json& state, engine::Engine& engine, bool consume) {
    using nlohmann::json;
    engine::AudioSystem* audio = engine.services().get<engine::AudioSystem>();
    if (!audio) {
        state["sounds"] = json::array();
        state["soundPlays"] = json::array();
        state["audio"] = nullptr;
        return;
    }
    json sounds = json::array(), plays = json::array();
    for (const auto& heard : audio->heardSinceReport(consume)) {
        sounds.push_back(heard.name);
        // Searching from position 0 backwards matches only a prefix, so "vibrate:20" is listed in
        // "sounds" but not here. The current music's name is left out too.
        if (heard.name.rfind("vibrate:", 0) != 0 && heard.name != audio->music())
            plays.push_back({{"name", heard.name}, {"gain", heard.gain}, {"pitch", heard.pitch}});
    }
    state["sounds"] = sounds;
    state["soundPlays"] = plays;
    const engine::AudioSettings& s = audio->settings();
    json pausedFor = json::array();
    if (audio->pausedFor(engine::AudioPause::Background)) pausedFor.push_back("background");
    if (audio->pausedFor(engine::AudioPause::FullscreenAd)) pausedFor.push_back("ad");
    state["audio"] = {{"device", audio->device().name()},
                      {"music", audio->music()},
                      {"musicPlaying", audio->musicAudible()},
                      {"paused", audio->paused()},
                      {"pausedFor", pausedFor},
                      {"musicOn", s.musicOn},
                      {"effectsOn", s.effectsOn},
                      {"vibrationOn", s.vibrationOn},
                      {"musicVolume", s.musicVolume},
                      {"effectsVolume", s.effectsVolume}};
}

} // namespace game
