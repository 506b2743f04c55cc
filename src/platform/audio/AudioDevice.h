#pragma once
// What the engine's audio asks of a sound output: keep decoded sounds by
// name, play one as an effect (many at once, each to its end, at its own
// gain and pitch), loop one as the music, change the music's gain, pause
// and resume everything, and limit what it sends out so that many sounds
// at once never clip (see each device's notes). The game
// never talks to a device; it asks the AudioSystem to play a sound.
//
//   device                 | build          | what it does
//   OpenAlAudioDevice      | desktop, web   | OpenAL Soft natively, emscripten's OpenAL (Web Audio) in the browser
//   RecordingAudioDevice   | headless/tests | silent; keeps a timeline of what was played, which it can mix offline
//
// A device that cannot produce sound (no sound card, a failed call) stays
// silent; none of its calls fails or throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Decoded sound: interleaved signed 16-bit samples.
struct PcmSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // "openal", "recording", ...: what the state dump reports.
    virtual const char* name() const = 0;

    // Gives the device a sound under `name`. A name given before keeps its
    // first sound (the scene is rebuilt on a restart; its sounds are the same).
    virtual void addSound(const std::string& name, std::shared_ptr<const PcmSound> sound) = 0;
    virtual bool hasSound(const std::string& name) const = 0;
    // Whether the device would rather decode its sounds when it first needs
    // them (addSoundLater) than be given them decoded: the page's output,
    // which opens after the first frame, so the start need not decode.
    virtual bool decodesLater() const { return false; }
    // Gives the device a sound to decode when it needs it; `decode` answers
    // null for a sound that turns out damaged, which then stays silent. A
    // device that does not decode later decodes it here.
    virtual void addSoundLater(const std::string& name, std::function<std::shared_ptr<const PcmSound>()> decode) {
        if (auto sound = decode()) addSound(name, std::move(sound));
    }

    // Starts `name` once at `gain` (0..1) and `pitch` (a playback rate: 1 as
    // recorded, 1.03 three per cent higher and shorter), alongside what
    // already plays.
    virtual void playEffect(const std::string& name, float gain, float pitch) = 0;
    // Loops `name` at `gain` in place of the music that plays.
    virtual void playMusic(const std::string& name, float gain) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicGain(float gain) = 0;
    // Stops every effect that plays (the music goes on).
    virtual void stopEffects() = 0;
    // Holds everything where it is; resuming goes on from there.
    virtual void setPaused(bool paused) = 0;
    // Whether what it plays reaches the player now: false for the page's
    // output until the browser lets its audio context run (the first touch).
    virtual bool audible() const { return true; }
};

// A vibration of the phone, where it has a motor the page may use.
enum class Vibration { Light, Strong };

const char* vibrationName(Vibration v); // "light", "strong"
// How long the motor runs for each: a light buzz under a tap, a longer one
// for a purchase.
int vibrationMs(Vibration v);

// What the program plays through. A program with a sound output (the window,
// the page) sets it before the scene is built; without one, each scene gets
// a silent recording device of its own.
struct AudioOutput {
    std::shared_ptr<AudioDevice> device;
    // Vibrates the phone; empty where there is nothing to vibrate (desktop).
    void (*vibrate)(Vibration) = nullptr;
};

void setAudioOutput(AudioOutput output);
const AudioOutput& audioOutput();

} // namespace engine
