/*
 * Plays named sounds through OpenAL sources: `open` makes the device and context, the constructor
 * takes the sources, `addSound` fills one buffer per name, and the play calls attach that buffer
 * to a source. A name without a buffer is silently ignored, so a sound has to be added before it
 * is played. Effects share the pool in `_voices`, while music keeps one looping source. During a
 * pause, `playMusic` and the stop calls edit `_heldByPause`, the list of what sounds again when
 * the pause ends.
 */
#include "frontend/OpenAlAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#endif

#include <algorithm>
#include <iostream>

namespace frontend {

struct OpenAlAudioDevice::Handles {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

namespace {

ALint sourceState(ALuint source) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

} // namespace

std::shared_ptr<OpenAlAudioDevice> OpenAlAudioDevice::open(std::string& why) {
    auto handles = std::make_unique<Handles>();
    handles->device = alcOpenDevice(nullptr);
    if (!handles->device) {
        why = "no sound device could be opened";
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // The page limits its own output (a compressor before the destination,
    // web/iron-idle-audio.js); emscripten's OpenAL takes no limiter setting.
    const ALCint* attributes = nullptr;
#else
    // OpenAL Soft's limiter: many sounds at once are pressed under full
    // scale instead of clipping.
    const ALCint limited[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    const ALCint* attributes =
        alcIsExtensionPresent(handles->device, "ALC_SOFT_output_limiter") == ALC_TRUE ? limited : nullptr;
#endif
    handles->context = alcCreateContext(handles->device, attributes);
    if (!handles->context || alcMakeContextCurrent(handles->context) != ALC_TRUE) {
        why = "the sound device opened but gave no context to play in";
        if (handles->context) alcDestroyContext(handles->context);
        alcCloseDevice(handles->device);
        return nullptr;
    }
    // From here the object owns the handles, so the failure return below closes nothing itself:
    // dropping `out` runs the destructor.
    std::shared_ptr<OpenAlAudioDevice> out(new OpenAlAudioDevice(std::move(handles)));
    if (out->_voices.empty() || out->_music == 0) {
        why = "the sound device gave no voices to play on";
        return nullptr;
    }
    return out;
}

OpenAlAudioDevice::OpenAlAudioDevice(std::unique_ptr<Handles> handles) : _al(std::move(handles)) {
    if (const ALCchar* n = alcGetString(_al->device, ALC_DEVICE_SPECIFIER)) _deviceName = n;
    // Clears an error left by earlier calls, which the first check in the loop would otherwise
    // take for its own.
    alGetError();
    for (int i = 0; i < EFFECT_VOICES; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break;
        _voices.push_back(source);
        _voiceStarted.push_back(0);
    }
    ALuint music = 0;
    alGenSources(1, &music);
    if (alGetError() == AL_NO_ERROR) {
        _music = music;
        alSourcei(_music, AL_LOOPING, AL_TRUE);
    }
}

// The order matters: OpenAL refuses to delete a buffer still attached to a source, so the sources
// go first, and the context stays current until the buffers are gone.
OpenAlAudioDevice::~OpenAlAudioDevice() {
    for (ALuint v : _voices) alSourceStop(v);
    if (!_voices.empty()) alDeleteSources(static_cast<ALsizei>(_voices.size()), _voices.data());
    if (_music) {
        alSourceStop(_music);
        alDeleteSources(1, &_music);
    }
    for (auto& [name, buffer] : _buffers) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    if (_al->context) alcDestroyContext(_al->context);
    if (_al->device) alcCloseDevice(_al->device);
}

void OpenAlAudioDevice::addSound(const std::string& name, std::shared_ptr<const engine::PcmSound> sound) {
    // The first sound under a name stays; a later one with the same name is ignored.
    if (!sound || sound->frames() == 0 || _buffers.count(name)) return;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return;
    alBufferData(buffer, sound->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, sound->samples.data(),
                 static_cast<ALsizei>(sound->samples.size() * sizeof(std::int16_t)), sound->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return;
    }
    _buffers[name] = buffer;
}

void OpenAlAudioDevice::playEffect(const std::string& name, float gain, float pitch) {
    auto it = _buffers.find(name);
    if (it == _buffers.end() || _paused || _voices.empty()) return;
    // A free voice, else the one that started first.
    std::size_t pick = 0;
    // Start numbers grow from 1, so the lowest is the oldest. With 16 voices still busy on plays 1
    // to 16, the 17th play takes voice 0 and marks it 17, and the 18th takes voice 1.
    for (std::size_t i = 0; i < _voices.size(); ++i) {
        const ALint state = sourceState(_voices[i]);
        if (state == AL_STOPPED || state == AL_INITIAL) {
            pick = i;
            break;
        }
        if (_voiceStarted[i] < _voiceStarted[pick]) pick = i;
    }
    const ALuint v = _voices[pick];
    // OpenAL rejects a new buffer on a playing or paused source, so the voice is stopped first.
    alSourceStop(v);
    alSourcei(v, AL_BUFFER, static_cast<ALint>(it->second));
    alSourcef(v, AL_GAIN, gain);
    alSourcef(v, AL_PITCH, pitch);
    alSourcePlay(v);
    _voiceStarted[pick] = ++_plays;
}

void OpenAlAudioDevice::playMusic(const std::string& name, float gain) {
    auto it = _buffers.find(name);
    if (it == _buffers.end() || !_music) return;
    alSourceStop(_music);
    alSourcei(_music, AL_BUFFER, static_cast<ALint>(it->second));
    alSourcef(_music, AL_GAIN, gain);
    // The source may already be listed, from the start of the pause or an earlier call during it;
    // removing it first keeps it listed once at most.
    std::erase(_heldByPause, _music);
    if (_paused) {
        // Starts when the pause ends.
        _heldByPause.push_back(_music);
        return;
    }
    alSourcePlay(_music);
}

void OpenAlAudioDevice::stopMusic() {
    if (!_music) return;
    alSourceStop(_music);
    alSourcei(_music, AL_BUFFER, 0);
    std::erase(_heldByPause, _music);
}

void OpenAlAudioDevice::setMusicGain(float gain) {
    if (_music) alSourcef(_music, AL_GAIN, gain);
}

void OpenAlAudioDevice::stopEffects() {
    for (ALuint v : _voices) {
        alSourceStop(v);
        // Without this, a voice stopped during a pause would play again from its beginning when
        // the pause ends.
        std::erase(_heldByPause, v);
    }
}

void OpenAlAudioDevice::setPaused(bool paused) {
    // A second pause in a row would otherwise clear the list, find nothing playing and leave the
    // held sources paused for good.
    if (paused == _paused) return;
    _paused = paused;
    if (paused) {
        _heldByPause.clear();
        auto hold = [&](ALuint s) {
            // Only sources sounding now are held: `alSourcePlay` on a finished one would replay it
            // from the start.
            if (s && sourceState(s) == AL_PLAYING) {
                alSourcePause(s);
                _heldByPause.push_back(s);
            }
        };
        for (ALuint v : _voices) hold(v);
        hold(_music);
    } else {
        for (ALuint s : _heldByPause) alSourcePlay(s);
        _heldByPause.clear();
    }
}

bool OpenAlAudioDevice::limited() const {
#ifdef __EMSCRIPTEN__
    return false;
#else
    ALCint on = ALC_FALSE;
    alcGetIntegerv(_al->device, ALC_OUTPUT_LIMITER_SOFT, 1, &on);
    return on == ALC_TRUE;
#endif
}

int OpenAlAudioDevice::playingEffects() const {
    return static_cast<int>(std::count_if(_voices.begin(), _voices.end(),
                                          [](ALuint v) { return sourceState(v) == AL_PLAYING; }));
}

bool useOpenAlOutput(void (*vibrate)(engine::Vibration)) {
    std::string why;
    std::shared_ptr<OpenAlAudioDevice> device = OpenAlAudioDevice::open(why);
    if (!device) {
        std::cerr << "iron-idle: " << why << "; the game plays without sound\n";
        // The motor is handed over even without a sound device, so vibration does not depend on
        // audio.
        engine::setAudioOutput({nullptr, vibrate});
        return false;
    }
    engine::setAudioOutput({device, vibrate});
    return true;
}

} // namespace frontend
