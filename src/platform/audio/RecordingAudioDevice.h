#pragma once
// The silent device of headless runs and tests: it plays nothing and keeps
// a timeline of every call, stamped with the time its clock reads, so a
// test can see what was played and `mix` can render the run to samples
// afterwards (the offline recording of a script).

#include "platform/audio/AudioDevice.h"

#include <deque>
#include <functional>
#include <map>

namespace engine {

class RecordingAudioDevice final : public AudioDevice {
public:
    enum class Call { Effect, Music, StopMusic, MusicGain, StopEffects, Pause, Resume };
    struct Entry {
        double time = 0.0;
        Call call = Call::Effect;
        std::string name; // the sound (Effect, Music)
        float gain = 0.0f;
        float pitch = 1.0f; // an effect's playback rate
    };

    // The timeline keeps the newest `limit` entries: a day-long run plays far
    // more, and its memory stays bounded; a recording sets a larger limit.
    static constexpr std::size_t DEFAULT_LIMIT = 1024;

    // `now` reads the time of each call in seconds (the game's time).
    explicit RecordingAudioDevice(std::function<double()> now = {}, std::size_t limit = DEFAULT_LIMIT);
    void setClock(std::function<double()> now) { _now = std::move(now); }

    const char* name() const override { return "recording"; }
    void addSound(const std::string& name, std::shared_ptr<const PcmSound> sound) override;
    bool hasSound(const std::string& name) const override { return _sounds.count(name) != 0; }
    void playEffect(const std::string& name, float gain, float pitch) override;
    void playMusic(const std::string& name, float gain) override;
    void stopMusic() override;
    void setMusicGain(float gain) override;
    void stopEffects() override;
    void setPaused(bool paused) override;

    const std::deque<Entry>& timeline() const { return _timeline; }
    // The effects started so far, by name, in order.
    std::vector<std::string> effectNames() const;
    const std::string& music() const { return _music; } // empty: none
    float musicGain() const { return _musicGain; }
    bool paused() const { return _paused; }

    // The timeline from time `from` for `seconds`, mixed as the device would
    // have played it: stereo 16-bit at `sampleRate`, effects at their gains
    // and pitches and the looping music summed, nothing advancing while
    // paused. Like the real outputs it limits the sum (a fast-attack,
    // slow-release gain under full scale) instead of clipping it.
    std::vector<std::int16_t> mix(double from, double seconds, int sampleRate) const;

private:
    void record(Call call, const std::string& name, float gain, float pitch = 1.0f);

    std::function<double()> _now;
    std::map<std::string, std::shared_ptr<const PcmSound>> _sounds;
    std::deque<Entry> _timeline;
    std::size_t _limit;
    std::string _music;
    float _musicGain = 0.0f;
    bool _paused = false;
};

} // namespace engine
