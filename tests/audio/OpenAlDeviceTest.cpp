// The OpenAL output on OpenAL Soft, never on a real sound card: this test
// program points OpenAL at a configuration of its own (ALSOFT_CONF) before
// its first call, choosing the `wave` backend, which writes what it plays to
// a WAV file; a machine without a sound device is another configuration, in
// a process of its own (OpenAL reads its settings once per process).
#include "frontend/OpenAlAudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/audio/SoundFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path confDir() { return fs::temp_directory_path() / ("iron-idle-openal-" + std::to_string(::getpid())); }
fs::path waveFile() { return confDir() / "out.wav"; }

// Writes an alsoft.conf and points OpenAL at it. The folder goes when the
// process ends, by any exit: a death test's child, which never tears the
// environment down, made one of its own that stayed behind every run.
void useConf(const std::string& name, const std::string& text) {
    static const bool removedAtExit = std::atexit([] {
        std::error_code ec;
        fs::remove_all(confDir(), ec);
    }) == 0;
    (void)removedAtExit;
    fs::create_directories(confDir());
    const fs::path conf = confDir() / name;
    std::ofstream(conf) << text;
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::unsetenv("ALSOFT_DRIVERS");
}

class WaveBackend : public ::testing::Environment {
public:
    void SetUp() override {
        useConf("wave.conf", "[general]\ndrivers=wave\nfrequency=22050\n[wave]\nfile=" + waveFile().string() + "\n");
    }
    void TearDown() override { fs::remove_all(confDir()); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new WaveBackend);

std::shared_ptr<const engine::PcmSound> tone(double seconds) {
    auto s = std::make_shared<engine::PcmSound>();
    s->sampleRate = 22050;
    s->channels = 1;
    for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * 22050); ++i)
        s->samples.push_back(static_cast<std::int16_t>(i % 50 < 25 ? 12000 : -12000));
    return s;
}

// Waits on the device's own state; the wall clock only guards against a hang.
template <class F>
bool waitFor(F&& done) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > guard) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The samples the wave backend wrote, as floats in -1..1 (it writes 16-bit
// integers or 32-bit floats, in a plain or an extensible header).
std::vector<float> waveSamples() {
    std::ifstream in(waveFile(), std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), {});
    auto u16 = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i]) | static_cast<unsigned char>(b[i + 1]) << 8); };
    auto u32 = [&](std::size_t i) { return u16(i) | u16(i + 2) << 16; };
    std::vector<float> out;
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return out;
    unsigned format = 0, bits = 0;
    for (std::size_t i = 12; i + 8 <= b.size();) {
        const std::string id = b.substr(i, 4);
        const std::size_t n = u32(i + 4);
        if (id == "fmt ") {
            format = u16(i + 8);
            bits = u16(i + 22);
            if (format == 0xFFFE) format = u16(i + 32); // the extensible header's sub-format
        } else if (id == "data") {
            const std::size_t end = std::min(b.size(), i + 8 + n);
            for (std::size_t k = i + 8; k + bits / 8 <= end; k += bits / 8) {
                if (format == 3 && bits == 32) {
                    const std::uint32_t raw = u32(k);
                    float f;
                    std::memcpy(&f, &raw, 4);
                    out.push_back(f);
                } else if (format == 1 && bits == 16) {
                    out.push_back(static_cast<std::int16_t>(u16(k)) / 32768.0f);
                }
            }
            break;
        }
        i += 8 + n + (n & 1);
    }
    return out;
}

TEST(OpenAlAudioDevice, PlaysEffectsAndMusicAndHoldsThemWhilePaused) {
    std::string why;
    auto device = frontend::OpenAlAudioDevice::open(why);
    ASSERT_TRUE(device) << why;
    device->addSound("beep", tone(0.2));
    device->addSound("loop", tone(0.1));
    EXPECT_TRUE(device->hasSound("beep"));
    device->playEffect("beep", 1.0f, 1.0f);
    device->playEffect("nothing", 1.0f, 1.0f); // unknown: silent
    EXPECT_EQ(device->playingEffects(), 1);
    device->setPaused(true);
    EXPECT_EQ(device->playingEffects(), 0);
    device->playEffect("beep", 1.0f, 1.0f); // during a pause: dropped
    device->setPaused(false);
    EXPECT_EQ(device->playingEffects(), 1) << "the held effect goes on";
    ASSERT_TRUE(waitFor([&] { return device->playingEffects() == 0; })) << "the effect never ended";

    // More effects than voices: the oldest give way, nothing fails.
    for (int i = 0; i < frontend::OpenAlAudioDevice::EFFECT_VOICES * 2; ++i) device->playEffect("beep", 0.5f, 1.0f);
    EXPECT_EQ(device->playingEffects(), frontend::OpenAlAudioDevice::EFFECT_VOICES);
    device->stopEffects();
    EXPECT_EQ(device->playingEffects(), 0);

    device->playMusic("loop", 0.5f);
    device->setMusicGain(0.2f);
    device->setPaused(true);
    device->setPaused(false);
    device->stopMusic();
    device.reset();

    // The wave backend wrote what was mixed: a WAV file with sound in it.
    const std::vector<float> out = waveSamples();
    ASSERT_FALSE(out.empty()) << "no samples in " << waveFile();
    const auto loud = std::count_if(out.begin(), out.end(), [](float v) { return std::abs(v) > 0.03f; });
    EXPECT_GT(loud, 1000) << "the beep is not in the output";
}

// A burst of loud effects at once is pressed under full scale by OpenAL
// Soft's output limiter instead of clipping.
TEST(OpenAlAudioDevice, ABurstOfLoudEffectsIsLimitedNotClipped) {
    std::string why;
    auto device = frontend::OpenAlAudioDevice::open(why);
    ASSERT_TRUE(device) << why;
    EXPECT_TRUE(device->limited());
    auto loud = std::make_shared<engine::PcmSound>();
    loud->sampleRate = 22050;
    loud->channels = 1;
    for (std::size_t i = 0; i < 22050 / 4; ++i)
        loud->samples.push_back(static_cast<std::int16_t>(30000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / 22050.0)));
    device->addSound("loud", loud);
    for (int i = 0; i < 8; ++i) device->playEffect("loud", 1.0f, 1.0f);
    ASSERT_TRUE(waitFor([&] { return device->playingEffects() == 0; })) << "the burst never ended";
    device.reset();
    const std::vector<float> out = waveSamples();
    ASSERT_FALSE(out.empty()) << "no samples in " << waveFile();
    const auto sounding = std::count_if(out.begin(), out.end(), [](float v) { return std::abs(v) > 0.25f; });
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::abs(v));
    EXPECT_GT(sounding, 1000) << "the burst is not in the output";
    // Eight voices of 0.9 each would reach about 5 (14 dB over); the
    // limiter holds the output at full scale, give or take its attack.
    EXPECT_LE(peak, 1.06f) << "the burst went over full scale";
}

TEST(OpenAlAudioDevice, TheShippedSoundsLoadIntoIt) {
    std::string why;
    auto device = frontend::OpenAlAudioDevice::open(why);
    ASSERT_TRUE(device) << why;
    const char* src = std::getenv("IRON_SOURCE_DIR");
    auto sound = engine::readOggVorbis(fs::path(src ? src : ".") / "assets" / "sounds" / "music.ogg");
    ASSERT_TRUE(sound.ok()) << sound.error().message;
    device->addSound("music", std::make_shared<const engine::PcmSound>(std::move(*sound)));
    EXPECT_TRUE(device->hasSound("music"));
}

TEST(OpenAlAudioDeviceDeathTest, WithoutASoundDeviceTheGamePlaysSilent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A child process of its own, so that OpenAL reads this configuration:
    // no backend it knows, as on a machine with no sound card.
    EXPECT_EXIT(
        {
            useConf("none.conf", "[general]\ndrivers=no-such-backend\n");
            const bool heard = frontend::useOpenAlOutput();
            engine::AudioSystem audio(engine::audioOutput().device ? engine::audioOutput().device
                                                                   : std::make_shared<engine::RecordingAudioDevice>(),
                                      [] { return 0.0; });
            audio.play("anything");
            std::exit(!heard && !engine::audioOutput().device ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "no sound device could be opened; the game plays without sound");
}

} // namespace
