/*
 * Decides which effects, music and vibrations reach the device, from the player's settings, the
 * pause reasons and the options of each sound. An effect goes through play, which drops it, holds
 * it until an ad ends, or sends it on with a varied gain and pitch. Music is a wish kept in
 * _music, which applyMusic brings the device in line with when the track or the settings change. A
 * track's sound therefore has to be added before playMusic, because adding a sound starts nothing.
 * What passes is logged through note, with ids that heardSinceReport compares to its own mark.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/SoundFile.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioSystem::AudioSystem(std::shared_ptr<AudioDevice> device, std::function<double()> now, void (*vibrate)(Vibration),
                         std::uint64_t seed)
    : _device(std::move(device)), _now(std::move(now)), _vibrate(vibrate), _random(seed) {
    assert(_device && "the audio needs a device, a silent one at least");
}

AudioSystem::~AudioSystem() {
    if (_musicOnDevice) _device->stopMusic();
    // The pause is lifted last, once music and effects are stopped, so nothing it held sounds for
    // a moment.
    _device->stopEffects();
    if (paused()) _device->setPaused(false);
}

void AudioSystem::addSound(const std::string& name, std::shared_ptr<const PcmSound> sound, const SoundOptions& options) {
    // An absent or empty sound is never registered, so hasSound stays false and play drops its
    // name.
    if (!sound || sound->frames() == 0) return;
    _device->addSound(name, std::move(sound));
    _known.insert(name);
    // A name added again takes the new options, although the device keeps the first samples.
    _options[name] = options;
}

void AudioSystem::addSoundLater(const std::string& name, std::function<std::shared_ptr<const PcmSound>()> decode,
                                const SoundOptions& options) {
    _device->addSoundLater(name, std::move(decode));
    // The name counts as known before anything is decoded, so plays of a sound that later proves
    // damaged are still noted.
    _known.insert(name);
    _options[name] = options;
}

Result<void> AudioSystem::loadSound(const std::string& name, const std::filesystem::path& file,
                                    const SoundOptions& options) {
    auto decoded = readOggVorbis(file);
    if (!decoded) return decoded.error();
    addSound(name, std::make_shared<const PcmSound>(std::move(*decoded)), options);
    return {};
}

float AudioSystem::spread(float width) { return width > 0.0f ? _random.range(-width, width) : 0.0f; }

void AudioSystem::note(const std::string& name, float gain, float pitch) {
    _heard.push_back({_nextId++, _now ? _now() : 0.0, name, gain, pitch});
    while (_heard.size() > MAX_HEARD) _heard.pop_front();
}

std::vector<AudioSystem::Heard> AudioSystem::heardSinceReport(bool consume) {
    std::vector<Heard> out;
    // With the mark at 10 and ids up to 80, the log holds 17 to 80: those 64 are returned, and 11
    // to 16 are gone.
    for (const Heard& h : _heard)
        if (h.id > _reportedUpTo) out.push_back(h);
    if (consume && !out.empty()) _reportedUpTo = out.back().id;
    return out;
}

void AudioSystem::play(const std::string& name, PlayShape shape) {
    if (!_settings.effectsOn || !hasSound(name)) return;
    const SoundOptions& options = _options[name];
    if (paused()) {
        // The test is for equality, so an ad together with the background holds nothing. Only the
        // name is kept; the effect later plays with the default shape.
        if (_pauses == static_cast<unsigned>(AudioPause::FullscreenAd) && options.earnedByAd &&
            _held.size() < MAX_HELD && std::find(_held.begin(), _held.end(), name) == _held.end())
            _held.push_back(name);
        return;
    }
    const double now = _now ? _now() : 0.0;
    auto last = _lastPlayed.find(name);
    // A dropped play does not restart the interval: with 0.05 s, plays at 0, 0.03 and 0.06 sound
    // at 0 and 0.06.
    if (last != _lastPlayed.end() && now - last->second < options.minInterval) return;
    _lastPlayed[name] = now;
    // The gain varies downwards from the sound's level (never above it, so
    // the loudest play is the one the sound was matched at).
    const float pitch = shape.pitch * (1.0f + spread(options.pitchSpread));
    // With a spread of 2 dB and no shape gain, the centre is -1 dB and the result lies between -2
    // and 0 dB.
    const float gainDb = shape.gainDb - 0.5f * options.gainSpreadDb + spread(0.5f * options.gainSpreadDb);
    const float gain = std::clamp(_settings.effectsVolume, 0.0f, 1.0f) * std::pow(10.0f, std::min(gainDb, 0.0f) / 20.0f);
    const float rate = std::clamp(pitch, 0.5f, 2.0f);
    _device->playEffect(name, gain, rate);
    note(name, gain, rate);
}

// A phone's motor runs one pattern at a time, and a new one replaces what
// runs: a lighter buzz asked for while a stronger one runs (a tap in the
// frame of a purchase) would cut the stronger one short, so it is dropped.
void AudioSystem::vibrate(Vibration strength) {
    if (!_settings.vibrationOn || paused()) return;
    const double now = _now ? _now() : 0.0;
    // The comparison relies on Light being declared before Strong. An equal strength passes and
    // restarts the motor.
    if (now < _vibrationEnds && strength < _vibrationRunning) return;
    _vibrationRunning = strength;
    _vibrationEnds = now + vibrationMs(strength) / 1000.0;
    if (_vibrate) _vibrate(strength);
    note(std::string("vibrate:") + vibrationName(strength));
}

bool AudioSystem::musicAudible() const {
    return !_music.empty() && _settings.musicOn && !paused() && hasSound(_music) && _device->audible();
}

void AudioSystem::update() {
    if (_musicOnDevice && !_musicNoted && musicAudible()) {
        _musicNoted = true;
        note(_music);
    }
}

void AudioSystem::playMusic(const std::string& name) {
    if (name == _music) return;
    _music = name;
    // Clearing the flag along with the stop makes applyMusic see a track that still has to be
    // started.
    if (_musicOnDevice) _device->stopMusic();
    _musicOnDevice = false;
    applyMusic();
}

void AudioSystem::stopMusic() {
    _music.clear();
    if (_musicOnDevice) _device->stopMusic();
    _musicOnDevice = false;
}

// The track is on the device exactly while music is on and a track is
// asked for; a pause holds it there (the device pauses everything).
void AudioSystem::applyMusic() {
    const bool wanted = !_music.empty() && _settings.musicOn && hasSound(_music);
    if (wanted && !_musicOnDevice) {
        _device->playMusic(_music, std::clamp(_settings.musicVolume, 0.0f, 1.0f));
        _musicOnDevice = true;
        _musicNoted = false;
        // Noting the track at once gives it its real start time if it is already audible;
        // otherwise a later update notes it.
        update();
    } else if (!wanted && _musicOnDevice) {
        _device->stopMusic();
        _musicOnDevice = false;
    }
}

void AudioSystem::setSettings(const AudioSettings& settings) {
    const AudioSettings before = _settings;
    _settings = settings;
    if (before.effectsOn && !settings.effectsOn) {
        _device->stopEffects();
        // Without this, effects switched off and on again during an ad would still play at its
        // end.
        _held.clear();
    }
    if (_musicOnDevice && settings.musicVolume != before.musicVolume)
        _device->setMusicGain(std::clamp(settings.musicVolume, 0.0f, 1.0f));
    applyMusic();
}

void AudioSystem::setPaused(AudioPause reason, bool on) {
    const bool was = paused();
    if (on)
        _pauses |= static_cast<unsigned>(reason);
    else
        _pauses &= ~static_cast<unsigned>(reason);
    if (pausedFor(AudioPause::Background)) _held.clear();
    // The device hears only the first pause and the last resume: background, then an ad, takes
    // _pauses through 1, 3, 2 and 0, and only the steps to 1 and to 0 reach it.
    if (paused() == was) return;
    _device->setPaused(paused());
    if (!paused()) {
        // The device already runs again here, and play checks the settings and intervals anew for
        // each held name.
        const std::vector<std::string> held = std::move(_held);
        _held.clear();
        for (const std::string& name : held) play(name);
    }
}

} // namespace engine
