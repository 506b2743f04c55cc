// The engine's audio on its own: what reaches the device under each setting
// and pause, the recording device's offline mix, and the sound file reader.
#include "game/GameAssets.h"
#include "core/Sfx.h"
#include "game/GameSounds.h"
#include "platform/Engine.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/audio/SoundFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

namespace {

using engine::AudioPause;
using engine::AudioSettings;
using engine::AudioSystem;
using engine::PcmSound;
using engine::RecordingAudioDevice;

// A constant tone of `value` for `seconds` at 1000 Hz: easy to find in a mix.
std::shared_ptr<const PcmSound> level(std::int16_t value, double seconds) {
    auto s = std::make_shared<PcmSound>();
    s->sampleRate = 1000;
    s->channels = 1;
    // One sample per millisecond: 0.1 s gives 100 samples, and the cast cuts off any fraction.
    s->samples.assign(static_cast<std::size_t>(seconds * 1000), value);
    return s;
}

class Audio : public ::testing::Test {
protected:
    Audio() {
        audio.addSound("click", level(10000, 0.1));
        audio.addSound("coin", level(8000, 0.05), {.minInterval = 0.1});
        audio.addSound("music", level(2000, 0.5));
        audio.addSound("reward", level(6000, 0.1), {.earnedByAd = true});
        audio.addSound("boost", level(6000, 0.1), {.earnedByAd = true});
    }
    std::vector<std::string> played() const { return device->effectNames(); }

    // Members are built in this order and destroyed in reverse, so the clock and the device exist
    // for as long as `audio` uses them.
    double now = 0.0;
    std::shared_ptr<RecordingAudioDevice> device = std::make_shared<RecordingAudioDevice>([this] { return now; });
    AudioSystem audio{device, [this] { return now; }};
};

// What one play of "click" does under each setting and pause.
struct HeardCase {
    // Also the name of the test instance, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    AudioSettings settings;
    unsigned pauses; // AudioPause bits
    bool heard;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one from the fixture.
class AudioHeard : public Audio, public ::testing::WithParamInterface<HeardCase> {};

TEST_P(AudioHeard, OnlyWhenEffectsAreOnAndNothingPauses) {
    const HeardCase& c = GetParam();
    audio.setSettings(c.settings);
    // The bits are this table's own code: 1 for the background, 2 for the ad, 3 for both.
    if (c.pauses & 1u) audio.setPaused(AudioPause::Background, true);
    if (c.pauses & 2u) audio.setPaused(AudioPause::FullscreenAd, true);
    audio.play("click");
    EXPECT_EQ(played().size(), c.heard ? 1u : 0u);
    // The system's own list must agree with what reached the device. The test for empty comes
    // first because back() on an empty list is undefined.
    EXPECT_EQ(!audio.heard().empty() && audio.heard().back().name == "click", c.heard);
}

AudioSettings with(bool effects, float volume = 1.0f) {
    AudioSettings s;
    s.effectsOn = effects;
    s.effectsVolume = volume;
    return s;
}

// Volume 0 is not the same as the switch: the effect still reaches the device and counts as heard.
// In the ad case the sound is only held back, and the case ends before the ad does.
INSTANTIATE_TEST_SUITE_P(Cases, AudioHeard,
                         ::testing::Values(HeardCase{"on", with(true), 0, true},
                                           HeardCase{"off", with(false), 0, false},
                                           HeardCase{"silent_volume_still_plays", with(true, 0.0f), 0, true},
                                           HeardCase{"background", with(true), 1, false},
                                           HeardCase{"ad_until_it_ends", with(true), 2, false},
                                           HeardCase{"both", with(true), 3, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Audio, EffectsPlayAtTheirVolumeAndUnknownSoundsAreSilent) {
    audio.setSettings(with(true, 0.25f));
    audio.play("click");
    audio.play("no such sound");
    // An unknown name is no error and leaves no entry, and neither does the change of settings.
    // ASSERT stops the test before element 0 of an empty timeline could be read.
    ASSERT_EQ(device->timeline().size(), 1u);
    EXPECT_FLOAT_EQ(device->timeline()[0].gain, 0.25f);
}

TEST_F(Audio, ASoundWithAMinimumIntervalIsThinnedNotQueued) {
    for (int frame = 0; frame < 30; ++frame) { // half a second of frames, a coin asked for each
        // With exact spacing frames 0, 6, 12, 18 and 24 play. Should rounding delay each by a
        // frame, 0, 7, 14, 21 and 28 do, which is five again, so the count does not hang on how
        // 0.1 compares.
        now = frame / 60.0;
        audio.play("coin");
    }
    // At 0, 0.1, 0.2, 0.3 and 0.4 s (give or take a frame).
    EXPECT_EQ(played().size(), 5u);
    // The 25 refused requests left nothing behind: much later, one request adds one play.
    now = 10.0;
    audio.play("coin");
    EXPECT_EQ(played().size(), 6u);
}

TEST_F(Audio, PausesAddUpAndTheMusicResumesWithoutRestarting) {
    audio.playMusic("music");
    EXPECT_TRUE(audio.musicAudible());
    audio.setPaused(AudioPause::Background, true);
    audio.setPaused(AudioPause::FullscreenAd, true);
    // Each source of a pause is kept separately, so ending one leaves the other in force.
    audio.setPaused(AudioPause::Background, false);
    EXPECT_TRUE(device->paused()) << "the ad still pauses";
    EXPECT_FALSE(audio.musicAudible());
    audio.setPaused(AudioPause::FullscreenAd, false);
    EXPECT_FALSE(device->paused());
    EXPECT_TRUE(audio.musicAudible());
    // The device's calls show what the final state cannot: a single music start means the track
    // was held, not stopped and begun again, and a single pause means the second source did not
    // pause the device anew.
    int musicStarts = 0, pauses = 0;
    for (const auto& e : device->timeline()) {
        musicStarts += e.call == RecordingAudioDevice::Call::Music;
        pauses += e.call == RecordingAudioDevice::Call::Pause;
    }
    EXPECT_EQ(musicStarts, 1);
    EXPECT_EQ(pauses, 1);
}

// Under an ad only what it can earn waits for its end, once each; the rest
// (the tap that opened it, what the game did under it) is stale and dropped.
TEST_F(Audio, WhatAnAdEarnedIsHeardAsItEndsAndTheBackgroundDropsIt) {
    audio.setPaused(AudioPause::FullscreenAd, true);
    for (const char* n : {"click", "reward", "coin", "reward", "click", "boost"}) audio.play(n);
    EXPECT_TRUE(played().empty());
    audio.setPaused(AudioPause::FullscreenAd, false);
    EXPECT_EQ(played(), (std::vector<std::string>{"reward", "boost"}));
    audio.setPaused(AudioPause::FullscreenAd, true);
    audio.play("reward");
    audio.setPaused(AudioPause::Background, true);
    audio.setPaused(AudioPause::FullscreenAd, false);
    audio.setPaused(AudioPause::Background, false);
    EXPECT_EQ(played().size(), 2u) << "the background dropped what the ad held";
    audio.setPaused(AudioPause::Background, true);
    audio.play("reward");
    audio.setPaused(AudioPause::Background, false);
    EXPECT_EQ(played().size(), 2u);
}

// Each play's pitch and gain within the sound's spread, drawn from the
// audio's own seed: the same seed, the same plays; the caller's shape on top.
TEST(AudioVariation, StaysWithinTheSpreadAndFollowsTheSeed) {
    auto plays = [](std::uint64_t seed) {
        auto device = std::make_shared<RecordingAudioDevice>();
        AudioSystem audio{device, [] { return 0.0; }, nullptr, seed};
        audio.addSound("tap", level(1000, 0.1), {.pitchSpread = 0.05f, .gainSpreadDb = 2.0f});
        for (int i = 0; i < 200; ++i) audio.play("tap");
        audio.play("tap", {2.0f, -6.0f});
        return std::vector<RecordingAudioDevice::Entry>(device->timeline().begin(), device->timeline().end());
    };
    const auto a = plays(7);
    ASSERT_EQ(a.size(), 201u);
    float lo = 2, hi = 0;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        EXPECT_NEAR(a[i].pitch, 1.0f, 0.05f + 1e-6f);
        EXPECT_LE(a[i].gain, 1.0f);
        EXPECT_GE(a[i].gain, std::pow(10.0f, -2.0f / 20.0f) - 1e-6f);
        lo = std::min(lo, a[i].pitch), hi = std::max(hi, a[i].pitch);
    }
    EXPECT_GT(hi - lo, 0.08f) << "the pitches cover their range";
    EXPECT_NEAR(a.back().pitch, 2.0f, 2.0f * 0.05f + 1e-5f);
    EXPECT_LE(a.back().gain, std::pow(10.0f, -6.0f / 20.0f) + 1e-6f);
    const auto same = plays(7), other = plays(8);
    EXPECT_EQ(same[10].pitch, a[10].pitch);
    EXPECT_NE(other[10].pitch, a[10].pitch);
}

TEST_F(Audio, MusicFollowsItsSwitchAndVolume) {
    audio.playMusic("music");
    AudioSettings s;
    s.musicOn = false;
    // Switching music off clears it on the device, but the system remembers the track: switching
    // it on again below starts it without another playMusic().
    audio.setSettings(s);
    EXPECT_TRUE(device->music().empty());
    EXPECT_FALSE(audio.musicAudible());
    s.musicOn = true;
    s.musicVolume = 0.3f;
    audio.setSettings(s);
    EXPECT_EQ(device->music(), "music");
    EXPECT_FLOAT_EQ(device->musicGain(), 0.3f);
    s.musicVolume = 0.9f;
    audio.setSettings(s);
    EXPECT_FLOAT_EQ(device->musicGain(), 0.9f);
}

TEST_F(Audio, VibrationFollowsItsSwitch) {
    // The lambda below captures nothing, so it can only reach a variable with static storage. That
    // outlives the test, hence the clear() for repeated runs in one process.
    static std::vector<engine::Vibration> felt;
    felt.clear();
    AudioSystem withMotor(device, [this] { return now; }, [](engine::Vibration v) { felt.push_back(v); });
    withMotor.vibrate(engine::Vibration::Strong);
    AudioSettings s;
    s.vibrationOn = false;
    withMotor.setSettings(s);
    withMotor.vibrate(engine::Vibration::Light);
    EXPECT_EQ(felt, std::vector<engine::Vibration>{engine::Vibration::Strong});
}

// A phone's motor runs one pattern, replaced by the next: a light buzz
// while a strong one runs would cut it short, so the strong one wins.
TEST_F(Audio, AStrongVibrationWinsUntilItHasRun) {
    static std::vector<engine::Vibration> felt;
    felt.clear();
    AudioSystem withMotor(device, [this] { return now; }, [](engine::Vibration v) { felt.push_back(v); });
    using engine::Vibration;
    withMotor.vibrate(Vibration::Light);
    withMotor.vibrate(Vibration::Strong); // the stronger replaces the light one
    withMotor.vibrate(Vibration::Light);  // the same frame: dropped
    now += engine::vibrationMs(Vibration::Strong) / 1000.0 * 0.5;
    withMotor.vibrate(Vibration::Light); // still running: dropped
    now += engine::vibrationMs(Vibration::Strong) / 1000.0;
    withMotor.vibrate(Vibration::Light); // it has run: felt
    EXPECT_EQ(felt, (std::vector<Vibration>{Vibration::Light, Vibration::Strong, Vibration::Light}));
}

TEST_F(Audio, AFinishedAudioLeavesTheDeviceUnpausedAndQuiet) {
    {
        // The end of this system at the closing brace is what is tested. The device is shared and
        // lives on, so a pause or a track left behind would reach its next user.
        AudioSystem run(device, [this] { return now; });
        run.addSound("music", level(2000, 0.5));
        run.playMusic("music");
        run.setPaused(AudioPause::Background, true);
    }
    EXPECT_FALSE(device->paused());
    EXPECT_TRUE(device->music().empty());
}

TEST_F(Audio, TheHeardListIsReportedOnce) {
    audio.play("click");
    // With false the list is only looked at; with true it is handed over, and the next report
    // starts empty.
    EXPECT_EQ(audio.heardSinceReport(false).size(), 1u);
    EXPECT_EQ(audio.heardSinceReport(true).size(), 1u);
    EXPECT_TRUE(audio.heardSinceReport(true).empty());
    now = 1.0;
    audio.play("click");
    const auto next = audio.heardSinceReport(true);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_DOUBLE_EQ(next[0].time, 1.0);
}

// ---- The offline mix ---------------------------------------------------------------

float at(const std::vector<std::int16_t>& mix, int rate, double t) {
    // The mix is interleaved stereo, so the frame index is doubled to reach the left sample: 0.25
    // s at 1000 Hz is index 500. Dividing by 32767 while the expected values use 32768 shifts a
    // result by far less than the tolerance of 1e-3.
    return mix[static_cast<std::size_t>(t * rate) * 2] / 32767.0f;
}

TEST_F(Audio, TheMixPlacesEachEffectAtItsTimeAndGain) {
    now = 0.2;
    audio.setSettings(with(true, 0.5f));
    audio.play("click"); // 0.2 .. 0.3 s at half of 10000
    const auto mix = device->mix(0.0, 1.0, 1000);
    // One second at 1000 Hz is 1000 frames of two samples each.
    ASSERT_EQ(mix.size(), 2000u);
    EXPECT_EQ(at(mix, 1000, 0.1), 0.0f);
    EXPECT_NEAR(at(mix, 1000, 0.25), 5000.0f / 32768.0f, 1e-3);
    EXPECT_EQ(at(mix, 1000, 0.35), 0.0f);
}

TEST_F(Audio, TheMixLoopsTheMusicAndHoldsEverythingWhilePaused) {
    audio.playMusic("music"); // at 0.6 of 2000
    now = 0.1;
    audio.play("click");      // 0.1 .. 0.2 s ...
    now = 0.15;
    audio.setPaused(AudioPause::Background, true);
    now = 0.65;
    audio.setPaused(AudioPause::Background, false); // ... held from 0.15 to 0.65: the rest plays to 0.7
    // No settings are made, so the defaults count: music at 0.6 gives 1200 and the click its full
    // 10000, about 0.037 and 0.305 of full scale.
    const auto mix = device->mix(0.0, 2.0, 1000);
    const float music = 0.6f * 2000.0f / 32768.0f;
    const float click = 10000.0f / 32768.0f;
    EXPECT_NEAR(at(mix, 1000, 0.12), music + click, 1e-3);
    EXPECT_EQ(at(mix, 1000, 0.4), 0.0f) << "nothing sounds during the pause";
    EXPECT_NEAR(at(mix, 1000, 0.68), music + click, 1e-3);
    EXPECT_NEAR(at(mix, 1000, 0.75), music, 1e-3);
    // Without the 0.5 s pause the music has run for 1.4 s by now. The track lasts 0.5 s, so this
    // is 0.4 s into its third pass.
    EXPECT_NEAR(at(mix, 1000, 1.9), music, 1e-3) << "the music loops";
}

// ---- Sound files ----------------------------------------------------------------------

std::filesystem::path shipped(const char* name) {
    // Without the variable the path is relative, so the tests then have to run from the source
    // folder.
    const char* src = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "assets" / "sounds" / name;
}

// (Their loudness and fades: SoundFileTest.cpp.)
TEST(SoundFile, EveryShippedSoundReadsAsShortMono) {
    for (const char* name : {"tap", "lift_effort", "lift_done", "coin", "purchase", "upgrade", "offer_start", "offer_end",
                             "popup_open", "popup_close", "ad_end", "no_money"}) {
        SCOPED_TRACE(name);
        auto s = engine::readOggVorbis(shipped((std::string(name) + ".ogg").c_str()));
        ASSERT_TRUE(s.ok()) << s.error().message;
        EXPECT_EQ(s->channels, 1);
        EXPECT_LE(s->seconds(), 1.0);
    }
    auto music = engine::readOggVorbis(shipped("music.ogg"));
    ASSERT_TRUE(music.ok()) << music.error().message;
    EXPECT_NEAR(music->seconds(), 16.0, 0.05);
}

TEST(SoundFile, WhatIsWrongWithAFileIsNamed) {
    testsupport::TempDir dir;
    struct Case {
        const char* file;
        std::string bytes;
        const char* problem;
        bool inItsStart; // checkOggVorbis finds it too, without decoding
    };
    std::ifstream in(shipped("coin.ogg"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    // The rate in the stream's identification header (after the first
    // page's segment table, "\x01vorbis" and the version): 4000 Hz.
    std::string slow = good;
    const std::size_t rate = 27 + static_cast<unsigned char>(good[26]) + 12;
    slow[rate] = static_cast<char>(0xA0);
    slow[rate + 1] = 0x0F;
    slow[rate + 2] = slow[rate + 3] = 0;
    // 20 bytes flipped through the sound's audio pages: sizes and headers
    // stay whole, the decoder would play noise.
    std::string flipped = good;
    for (std::size_t k = 0; k < 20; ++k) flipped[good.size() / 2 + k * 37 % (good.size() / 3)] ^= 0x5A;
    const Case cases[] = {{"missing.ogg", "", "cannot be opened", false},
                          {"empty.ogg", "", "is empty", true},
                          {"text.ogg", "just some words", "not a readable Ogg Vorbis sound", true},
                          {"slow.ogg", slow, "mono or stereo at 8000 to 192000 Hz", true},
                          {"cut.ogg", good.substr(0, good.size() / 3), "Ogg Vorbis sound", false},
                          {"half.ogg", good.substr(0, good.size() / 2), "damaged Ogg Vorbis sound (it is cut short", false},
                          {"flipped.ogg", flipped, "does not match its checksum", false},
                          {"longer.ogg", good + "more", "4 bytes follow the end of its stream", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (std::string(c.file) != "missing.ogg") std::ofstream(dir.file(c.file), std::ios::binary) << c.bytes;
        auto r = engine::readOggVorbis(dir.file(c.file));
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error().message.find(dir.file(c.file).string()), std::string::npos) << r.error().message;
        EXPECT_NE(r.error().message.find(c.problem), std::string::npos) << r.error().message;
        if (!c.inItsStart) continue;
        auto checked = engine::checkOggVorbis(c.bytes, dir.file(c.file).string());
        ASSERT_FALSE(checked.ok());
        EXPECT_NE(checked.error().message.find(c.problem), std::string::npos) << checked.error().message;
    }
    for (const char* name : {"coin", "tap", "music"}) {
        std::ifstream sound(shipped((std::string(name) + ".ogg").c_str()), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(sound)), {});
        EXPECT_TRUE(engine::checkOggVorbis(bytes, name).ok()) << name;
    }
}

// A device that decodes later: what it keeps until it is asked to decode.
class DecodingLater final : public engine::AudioDevice {
public:
    const char* name() const override { return "later"; }
    void addSound(const std::string& name, std::shared_ptr<const PcmSound> sound) override { decoded[name] = sound; }
    bool hasSound(const std::string& name) const override { return decoded.count(name) || waiting.count(name); }
    bool decodesLater() const override { return true; }
    void addSoundLater(const std::string& name, std::function<std::shared_ptr<const PcmSound>()> decode) override {
        waiting[name] = std::move(decode);
    }
    void playEffect(const std::string& name, float, float) override { effects.push_back(name); }
    void playMusic(const std::string& name, float) override { music = name; }
    void stopMusic() override { music.clear(); }
    void setMusicGain(float) override {}
    void stopEffects() override {}
    void setPaused(bool) override {}
    bool audible() const override { return audibleNow; }
    void decodeAll() {
        for (auto& [name, decode] : waiting)
            if (auto sound = decode()) decoded[name] = sound;
        waiting.clear();
    }
    std::map<std::string, std::function<std::shared_ptr<const PcmSound>()>> waiting;
    std::map<std::string, std::shared_ptr<const PcmSound>> decoded;
    std::vector<std::string> effects;
    std::string music;
    bool audibleNow = true;
};

// An output that cannot sound yet (the page before its first touch) has the
// music on it, but the music is not heard until the output can sound.
TEST(AudioMusic, IsHeardOnlyOnceTheOutputCanSound) {
    auto page = std::make_shared<DecodingLater>();
    page->audibleNow = false;
    AudioSystem audio{page, [] { return 1.0; }};
    audio.addSound("music", level(1000, 0.5));
    audio.playMusic("music");
    audio.update();
    EXPECT_EQ(page->music, "music");
    EXPECT_FALSE(audio.musicAudible());
    EXPECT_TRUE(audio.heard().empty());
    page->audibleNow = true;
    audio.update();
    EXPECT_TRUE(audio.musicAudible());
    ASSERT_EQ(audio.heard().size(), 1u);
    EXPECT_EQ(audio.heard().front().name, "music");
    audio.update();
    EXPECT_EQ(audio.heard().size(), 1u) << "heard once";
}

// A sound given to decode later is the game's at once, as one given decoded:
// it plays and is heard, the music starts, and nothing is decoded until the
// device asks; a device that plays at once decodes it as it is given.
TEST(AudioDecodedLater, IsKnownAndPlaysBeforeItsDecode) {
    int decodes = 0;
    const auto decode = [&decodes] {
        ++decodes;
        return level(1000, 0.1);
    };
    auto later = std::make_shared<DecodingLater>();
    AudioSystem audio{later, [] { return 1.0; }};
    audio.addSoundLater("click", decode);
    audio.addSoundLater("music", decode);
    audio.playMusic("music");
    audio.play("click");
    EXPECT_TRUE(audio.hasSound("click"));
    EXPECT_TRUE(audio.musicAudible());
    EXPECT_EQ(later->effects, std::vector<std::string>{"click"});
    EXPECT_EQ(later->music, "music");
    // The list of heard sounds has the start of the music as well as the click.
    ASSERT_EQ(audio.heard().size(), 2u);
    EXPECT_EQ(decodes, 0) << "decoded before the device asked";
    later->decodeAll();
    EXPECT_EQ(decodes, 2);

    auto now = std::make_shared<RecordingAudioDevice>([] { return 0.0; });
    AudioSystem played{now, [] { return 0.0; }};
    played.addSoundLater("click", decode);
    // The recording device does not put decoding off, so the shared counter goes from 2 to 3 as
    // the sound is handed over.
    EXPECT_EQ(decodes, 3);
    EXPECT_TRUE(now->hasSound("click"));
    played.addSoundLater("damaged", [] { return std::shared_ptr<const PcmSound>(); });
    EXPECT_FALSE(now->hasSound("damaged")) << "a sound that does not decode stays silent";
}

// The game's sounds on an output that decodes later (the page's): every
// sound is the game's from the start, and its file is read only when the
// output decodes, so the page can fetch the files after the first frame; a
// file still missing then is silent, the others play.
TEST(AudioDecodedLater, TheGameReadsItsSoundFilesOnlyWhenTheOutputDecodes) {
    testsupport::TempDir dir{"iron-idle-sounds-later"};
    auto later = std::make_shared<DecodingLater>();
    engine::setAudioOutput({later, nullptr});
    engine::Engine e;
    game::GameAssets assets;
    assets.dir = dir.path();
    game::installGameAudio(e, assets);
    engine::setAudioOutput({});
    auto* audio = e.services().get<AudioSystem>();
    ASSERT_NE(audio, nullptr);
    const auto table = Sfx::table();
    ASSERT_GE(table.size(), 2u);
    for (const auto& s : table) EXPECT_TRUE(audio->hasSound(s.name)) << s.name;
    EXPECT_EQ(later->waiting.size(), table.size());

    // The files arrive, all but the first.
    const std::filesystem::path shipped = std::filesystem::path(IRON_TEST_SOURCE_TREE) / "assets" / "sounds";
    std::filesystem::create_directories(dir.file("sounds"));
    for (std::size_t i = 1; i < table.size(); ++i) {
        const std::string file = std::string(table[i].name) + ".ogg";
        std::filesystem::copy_file(shipped / file, dir.file("sounds") / file);
    }
    later->decodeAll();
    EXPECT_EQ(later->decoded.count(table[0].name), 0u) << "a missing file decoded";
    for (std::size_t i = 1; i < table.size(); ++i) {
        ASSERT_EQ(later->decoded.count(table[i].name), 1u) << table[i].name;
        EXPECT_FALSE(later->decoded[table[i].name]->samples.empty()) << table[i].name;
    }
}

} // namespace
