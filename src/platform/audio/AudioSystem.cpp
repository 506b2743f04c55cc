/*
 * Puts settings, pauses and per-sound intervals between requests for sound and the device, and
 * logs what gets through under rising ids. Music goes by wish and state: `_music` is the track
 * asked for, `_musicOnDevice` whether the device was given it, and applyMusic brings the second in
 * line with the first. Effects asked for during an ad wait in `_held` and go back through play
 * when the pause ends. A track should be registered before playMusic names it, because registering
 * starts nothing by itself.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/SoundFile.h"

#include <algorithm>

namespace engine {

AudioSystem::AudioSystem(std::shared_ptr<AudioDevice> device, std::function<double()> now, void (*vibrate)(Vibration))
    : _device(std::move(device)), _now(std::move(now)), _vibrate(vibrate) {
    assert(_device && "the audio needs a device, a silent one at least");
}

AudioSystem::~AudioSystem() {
    if (_musicOnDevice) _device->stopMusic();
    _device->stopEffects();
    if (paused()) _device->setPaused(false);
}

void AudioSystem::addSound(const std::string& name, std::shared_ptr<const PcmSound> sound, double minInterval) {
    // A null or empty sound is not registered, so hasSound stays false and play returns early for
    // that name.
    if (!sound || sound->frames() == 0) return;
    _device->addSound(name, std::move(sound));
    _known.insert(name);
    _minInterval[name] = minInterval;
}

void AudioSystem::addSoundLater(const std::string& name, std::function<std::shared_ptr<const PcmSound>()> decode,
                                double minInterval) {
    _device->addSoundLater(name, std::move(decode));
    // The name counts as known before `decode` has run, so play passes it to the device and logs
    // it whatever decoding later gives.
    _known.insert(name);
    _minInterval[name] = minInterval;
}

Result<void> AudioSystem::loadSound(const std::string& name, const std::filesystem::path& file, double minInterval) {
    auto decoded = readOggVorbis(file);
    if (!decoded) return decoded.error();
    addSound(name, std::make_shared<const PcmSound>(std::move(*decoded)), minInterval);
    return {};
}

void AudioSystem::note(const std::string& name) {
    _heard.push_back({_nextId++, _now ? _now() : 0.0, name});
    while (_heard.size() > MAX_HEARD) _heard.pop_front();
}

std::vector<AudioSystem::Heard> AudioSystem::heardSinceReport(bool consume) {
    std::vector<Heard> out;
    for (const Heard& h : _heard)
        if (h.id > _reportedUpTo) out.push_back(h);
    // The mark is an id, not an index, so it holds when note drops old entries: with ids 5 to 68
    // kept and 66 reported, 67 and 68 are returned and the mark moves to 68.
    if (consume && !out.empty()) _reportedUpTo = out.back().id;
    return out;
}

void AudioSystem::play(const std::string& name) {
    if (!_settings.effectsOn || !hasSound(name)) return;
    if (paused()) {
        // Equality, not pausedFor: with the background bit set as well `_pauses` is 3, and the
        // effect is dropped instead of held.
        if (_pauses == static_cast<unsigned>(AudioPause::FullscreenAd) && _held.size() < MAX_HELD &&
            std::find(_held.begin(), _held.end(), name) == _held.end())
            _held.push_back(name);
        return;
    }
    const double now = _now ? _now() : 0.0;
    auto last = _lastPlayed.find(name);
    // Only a play that went through moves the time. With an interval of 0.1, calls at 1.00, 1.06
    // and 1.11 sound at 1.00 and 1.11.
    if (last != _lastPlayed.end() && now - last->second < _minInterval[name]) return;
    _lastPlayed[name] = now;
    _device->playEffect(name, std::clamp(_settings.effectsVolume, 0.0f, 1.0f));
    note(name);
}

void AudioSystem::vibrate(Vibration strength) {
    if (!_settings.vibrationOn || paused()) return;
    if (_vibrate) _vibrate(strength);
    note(std::string("vibrate:") + vibrationName(strength));
}

bool AudioSystem::musicAudible() const {
    return !_music.empty() && _settings.musicOn && !paused() && hasSound(_music);
}

void AudioSystem::playMusic(const std::string& name) {
    // Asking again for the current track lets it run on instead of restarting it.
    if (name == _music) return;
    _music = name;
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
        note(_music);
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
        // Otherwise effects held during an ad could still sound if effects were switched on again
        // before it ended.
        _held.clear();
    }
    // Only a track already on the device needs the new gain; one that applyMusic starts below is
    // given it at the start.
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
    // Must come before the early return: going to the background during an ad leaves paused()
    // true, yet the held effects have to go.
    if (pausedFor(AudioPause::Background)) _held.clear();
    if (paused() == was) return;
    _device->setPaused(paused());
    if (!paused()) {
        // The device is already resumed here, so play lets these through, subject to the settings
        // and intervals of this moment.
        const std::vector<std::string> held = std::move(_held);
        _held.clear();
        for (const std::string& name : held) play(name);
    }
}

} // namespace engine
