#include "frontend/web/WebAudio.h"

#include "frontend/OpenAlAudioDevice.h"

#include <emscripten.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace frontend {

namespace {

EM_JS(void, iron_page_vibrate, (int ms), {
    if (window.ironIdleAudio) ironIdleAudio.vibrate(ms);
});

EM_JS(int, iron_page_audio_running, (), {
    return window.ironIdleAudio && ironIdleAudio.state() === "running" ? 1 : 0;
});

void vibrate(engine::Vibration v) { iron_page_vibrate(engine::vibrationMs(v)); }

// The page's output: OpenAL once it is open. Before that it keeps the
// sounds, the music asked for (with its gain) and the pause, and plays no
// effect (the page's context could not sound one before the first touch);
// opening hands OpenAL all it kept.
class PageAudioDevice final : public engine::AudioDevice {
public:
    const char* name() const override { return "openal"; }
    void addSound(const std::string& name, std::shared_ptr<const engine::PcmSound> sound) override {
        addSoundLater(name, [sound = std::move(sound)] { return sound; });
    }
    bool hasSound(const std::string& name) const override { return _names.count(name) != 0; }
    // The sounds are decoded as the device opens, after the first frame.
    bool decodesLater() const override { return true; }
    void addSoundLater(const std::string& name,
                       std::function<std::shared_ptr<const engine::PcmSound>()> decode) override {
        if (!_names.insert(name).second) return;
        if (_open) {
            if (auto sound = decode()) _open->addSound(name, std::move(sound));
        } else if (!_tried) {
            _toDecode.emplace(name, std::move(decode));
        }
    }
    void playEffect(const std::string& name, float gain, float pitch) override {
        if (_open) _open->playEffect(name, gain, pitch);
    }
    void playMusic(const std::string& name, float gain) override {
        _music = name;
        _musicGain = gain;
        if (_open) _open->playMusic(name, gain);
    }
    void stopMusic() override {
        _music.clear();
        if (_open) _open->stopMusic();
    }
    void setMusicGain(float gain) override {
        _musicGain = gain;
        if (_open) _open->setMusicGain(gain);
    }
    void stopEffects() override {
        if (_open) _open->stopEffects();
    }
    void setPaused(bool paused) override {
        _paused = paused;
        if (_open) _open->setPaused(paused);
    }
    // Nothing sounds until the browser lets the page's context run.
    bool audible() const override { return _open && iron_page_audio_running(); }

    void open() {
        if (_tried) return;
        _tried = true;
        std::string why;
        _open = OpenAlAudioDevice::open(why);
        const auto toDecode = std::move(_toDecode);
        _toDecode.clear();
        if (!_open) {
            std::fprintf(stderr, "iron-idle: %s; the game plays without sound\n", why.c_str());
            return;
        }
        for (const auto& [name, decode] : toDecode)
            if (auto sound = decode()) _open->addSound(name, std::move(sound));
        if (!_music.empty()) _open->playMusic(_music, _musicGain);
        if (_paused) _open->setPaused(true);
    }

private:
    std::shared_ptr<OpenAlAudioDevice> _open;
    bool _tried = false;
    std::set<std::string> _names;
    // Until OpenAL has them: the sounds to decode, or already decoded.
    std::map<std::string, std::function<std::shared_ptr<const engine::PcmSound>()>> _toDecode;
    std::string _music;
    float _musicGain = 1.0f;
    bool _paused = false;
};

std::shared_ptr<PageAudioDevice> g_device;

} // namespace

void installWebAudio() {
    g_device = std::make_shared<PageAudioDevice>();
    engine::setAudioOutput({g_device, &vibrate});
}

void openWebAudio() {
    if (g_device) g_device->open();
}

} // namespace frontend
