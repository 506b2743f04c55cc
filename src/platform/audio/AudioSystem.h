#pragma once
// "Play this sound": the engine's audio as the game sees it. It holds the
// player's sound settings and the reasons to stay quiet, and passes what
// may be heard to the device. It never touches the game's state, its
// random source or its timing: a run sounds or is silent and plays the same.
//
//   call                | heard when
//   play(name)          | effects are on, nothing pauses the audio, the sound
//                       | was loaded, and its own minimum interval has passed
//   playMusic(name)     | music is on; loops; a pause holds it, resuming goes on
//   vibrate(strength)   | vibration is on, nothing pauses, the output has a motor,
//                       | and no stronger vibration is still running
//
// Each play varies a little, so the ten-thousandth tap is not the same
// sample as the first: its pitch by up to the sound's pitchSpread either
// way and its gain by up to gainSpreadDb, drawn from a random source of the
// audio's own (seeded from the game's seed, never drawing from the game's).
//
// Pauses (the app in the background, a full-screen ad) add up: the audio
// resumes when the last of them ends. While only an ad pauses, the effects
// asked for that the ad can earn (SoundOptions::earnedByAd: a reward, a
// boost starting) wait for its end, the first MAX_HELD of them once each;
// every other effect is dropped, since what the player did before the ad
// or what the game did under it is stale by the time it ends. In the
// background every effect is dropped.

#include "platform/Random.h"
#include "platform/Result.h"
#include "platform/audio/AudioDevice.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace engine {

struct AudioSettings {
    bool musicOn = true;
    bool effectsOn = true;
    bool vibrationOn = true;
    float musicVolume = 0.6f;   // 0..1
    float effectsVolume = 1.0f; // 0..1

    bool operator==(const AudioSettings&) const = default;
};

enum class AudioPause : unsigned { Background = 1u, FullscreenAd = 2u };

// How one sound is played.
struct SoundOptions {
    double minInterval = 0.0;  // seconds between two plays; a play sooner is dropped
    bool earnedByAd = false;   // may be what an ad earned: waits for the ad to end
    float pitchSpread = 0.0f;  // each play's pitch within 1 ± this (0.03: three per cent)
    float gainSpreadDb = 0.0f; // each play's gain within ± this many decibels
};

// What the caller asks of one play, before the sound's own variation: a
// coin higher in its sale's streak, say.
struct PlayShape {
    float pitch = 1.0f;
    float gainDb = 0.0f;
};

class AudioSystem {
public:
    // What reached the output, newest last: the state dump's recent sounds.
    struct Heard {
        long long id = 0;  // counts up from 1 over the system's life
        double time = 0.0; // the clock's reading when it was played
        std::string name;  // the sound, or "vibrate:light" / "vibrate:strong"
        float gain = 1.0f; // an effect's gain and pitch as played
        float pitch = 1.0f;
    };
    static constexpr std::size_t MAX_HEARD = 64;
    static constexpr std::size_t MAX_HELD = 4;

    // `now` reads the game's time in seconds (the intervals and the record);
    // `seed` starts the variation's random source.
    AudioSystem(std::shared_ptr<AudioDevice> device, std::function<double()> now, void (*vibrate)(Vibration) = nullptr,
                std::uint64_t seed = 1);
    // Leaves the device as it found it (unpaused, no music), for the next
    // run's audio on the same device.
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // ---- Sounds ------------------------------------------------------------
    void addSound(const std::string& name, std::shared_ptr<const PcmSound> sound, const SoundOptions& options = {});
    // A sound known (and played, as far as the game can tell) from now on,
    // decoded when the device needs its samples (AudioDevice::addSoundLater).
    void addSoundLater(const std::string& name, std::function<std::shared_ptr<const PcmSound>()> decode,
                       const SoundOptions& options = {});
    // Reads `file` as the sound `name`. A file that cannot be read is
    // reported (the error names it) and the sound stays silent; every other
    // sound plays.
    Result<void> loadSound(const std::string& name, const std::filesystem::path& file, const SoundOptions& options = {});
    bool hasSound(const std::string& name) const { return _known.count(name) != 0; }

    // ---- Playing -----------------------------------------------------------
    void play(const std::string& name, PlayShape shape = {});
    void playMusic(const std::string& name);
    void stopMusic();
    void vibrate(Vibration strength);

    // ---- Settings and pauses ---------------------------------------------------
    void setSettings(const AudioSettings& settings);
    const AudioSettings& settings() const { return _settings; }
    void setPaused(AudioPause reason, bool on);
    bool paused() const { return _pauses != 0; }
    bool pausedFor(AudioPause reason) const { return (_pauses & static_cast<unsigned>(reason)) != 0; }

    // Once a frame: notes the music as heard once the output lets it be.
    void update();

    // ---- What was heard ----------------------------------------------------
    const std::deque<Heard>& heard() const { return _heard; }
    // What was heard since the last consuming call (at most MAX_HEARD); a
    // consuming call marks it reported.
    std::vector<Heard> heardSinceReport(bool consume);
    const std::string& music() const { return _music; } // the track asked for (empty: none)
    // The music is sounding now: asked for, loaded, on, not paused, and the
    // output audible.
    bool musicAudible() const;
    AudioDevice& device() { return *_device; }

private:
    void note(const std::string& name, float gain = 1.0f, float pitch = 1.0f);
    void applyMusic();
    float spread(float width); // uniform in [-width, width]

    std::shared_ptr<AudioDevice> _device;
    std::function<double()> _now;
    void (*_vibrate)(Vibration) = nullptr;
    AudioSettings _settings;
    unsigned _pauses = 0;
    std::set<std::string> _known;
    std::map<std::string, SoundOptions> _options;
    std::map<std::string, double> _lastPlayed;
    std::string _music;
    bool _musicOnDevice = false;
    bool _musicNoted = false; // "heard" once the output let it sound
    Random _random;
    double _vibrationEnds = -1.0; // game time the last vibration runs until
    Vibration _vibrationRunning = Vibration::Light;
    std::vector<std::string> _held; // effects waiting for the ad to end
    std::deque<Heard> _heard;
    long long _nextId = 1;
    long long _reportedUpTo = 0;
};

} // namespace engine
