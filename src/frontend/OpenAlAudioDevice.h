#pragma once
// The sound output of the window and of the page: OpenAL Soft natively,
// emscripten's OpenAL (on the browser's Web Audio) in the web build.
//
// Effects play on a fixed set of voices; when all are busy, the one that
// has played longest gives way. The music has a voice of its own and loops.
// The window's output runs OpenAL Soft's output limiter, so a burst of
// sounds is pressed under full scale instead of clipping (the page limits
// its own output with a compressor instead, web/iron-idle-audio.js).
//
// Opening never fails the game: without a sound device (no sound card, a
// backend that starts but cannot open its device, a context that cannot be
// made) `open` says why and the program plays silent. OpenAL reads its
// settings (alsoft.conf, $ALSOFT_CONF, $ALSOFT_DRIVERS) once per process, at
// its first call: a test chooses the `null` backend before opening.

#include "platform/audio/AudioDevice.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace frontend {

class OpenAlAudioDevice final : public engine::AudioDevice {
public:
    static constexpr int EFFECT_VOICES = 16;

    // The default output device, or null with `why` set.
    static std::shared_ptr<OpenAlAudioDevice> open(std::string& why);
    ~OpenAlAudioDevice() override;
    OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
    OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

    const char* name() const override { return "openal"; }
    void addSound(const std::string& name, std::shared_ptr<const engine::PcmSound> sound) override;
    bool hasSound(const std::string& name) const override { return _buffers.count(name) != 0; }
    void playEffect(const std::string& name, float gain, float pitch) override;
    void playMusic(const std::string& name, float gain) override;
    void stopMusic() override;
    void setMusicGain(float gain) override;
    void stopEffects() override;
    void setPaused(bool paused) override;

    // The name OpenAL gives the device it opened.
    const std::string& deviceName() const { return _deviceName; }
    // Effects sounding now (for tests).
    int playingEffects() const;
    // Whether OpenAL Soft's output limiter is on.
    bool limited() const;

private:
    struct Handles;
    explicit OpenAlAudioDevice(std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> _al;
    std::map<std::string, unsigned> _buffers;
    std::vector<unsigned> _voices;
    std::vector<unsigned long long> _voiceStarted; // play order, for giving way
    unsigned long long _plays = 0;
    unsigned _music = 0;
    bool _paused = false;
    std::vector<unsigned> _heldByPause;
    std::string _deviceName;
};

// Makes OpenAL's default device the program's audio output, with
// `vibrate` as its motor. Without a device it says so once on standard
// error and leaves the output silent. Returns whether sound will be heard.
bool useOpenAlOutput(void (*vibrate)(engine::Vibration) = nullptr);

} // namespace frontend
