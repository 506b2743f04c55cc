/*
 * Adds the audio members to a state dump, taking the heard sounds and the playback state from the
 * engine's audio system. Without such a system it still sets both members, to an empty array and
 * null, so a reader finds the same keys either way.
 */
#include "game/AudioState.h"

#include "platform/audio/AudioSystem.h"

namespace game {

void addAudioState(nlohmann::json& state, engine::Engine& engine, bool consume) {
    using nlohmann::json;
    engine::AudioSystem* audio = engine.services().get<engine::AudioSystem>();
    if (!audio) {
        state["sounds"] = json::array();
        state["audio"] = nullptr;
        return;
    }
    json sounds = json::array();
    for (const auto& heard : audio->heardSinceReport(consume)) sounds.push_back(heard.name);
    state["sounds"] = sounds;
    const engine::AudioSettings& s = audio->settings();
    json pausedFor = json::array();
    // The reasons are tested separately because both can hold at once, giving ["background",
    // "ad"].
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
