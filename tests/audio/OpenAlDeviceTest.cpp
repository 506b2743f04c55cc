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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path confDir() { return fs::temp_directory_path() / ("iron-idle-openal-" + std::to_string(::getpid())); }
fs::path waveFile() { return confDir() / "out.wav"; }

// Writes an alsoft.conf and points OpenAL at it.
void useConf(const std::string& name, const std::string& text) {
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
    std::ifstream in(waveFile(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 44u) << "no " << waveFile();
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    int loud = 0;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) | (bytes[i + 1] << 8));
        loud += std::abs(v) > 1000;
    }
    EXPECT_GT(loud, 1000) << "the beep is not in the output";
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
