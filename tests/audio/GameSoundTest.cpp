// The game's sounds as a player hears them, through the headless runner and
// its silent recording device: what each action plays, the settings that
// silence them and survive a restart, the pauses of the background and of a
// full-screen ad, a sound file that cannot be read, and that sound never
// changes the game.
#include "Loudness.h"
#include "core/Sfx.h"
#include "gameplay/GameAudio.h"
#include "gameplay/OfferController.h"
#include "headless/Runner.h"
#include "headless/Script.h"
#include "platform/Preferences.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/ui/Image.h"
#include "services/AdManager.h"
#include "support/GamePlay.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every path to shipped data starts here. Without IRON_SOURCE_DIR it is the working directory, so
// such a run has to start at the root of the source tree.
fs::path sourceDir() {
    const char* src = std::getenv("IRON_SOURCE_DIR");
    return src ? fs::path(src) : fs::path(".");
}

engine::SoundOptions optionsOf(const std::string& name) {
    for (const Sfx::Sound& row : Sfx::table())
        if (name == row.name) return row.options;
    ADD_FAILURE() << "no row for " << name;
    return {};
}

// Copies the list out of the state, so it stays valid after the json is gone. An entry that is not
// a string makes get() throw.
std::vector<std::string> names(const json& state) { return state["sounds"].get<std::vector<std::string>>(); }

bool has(const std::vector<std::string>& v, const std::string& name) {
    return std::find(v.begin(), v.end(), name) != v.end();
}

// A run of the real game on a copy of the shipped scene data with every item
// cheap (a purchase after the first sale), on a data folder of its own.
class GameSound : public ::testing::Test {
protected:
    // Works on a copy because the bad-file tests damage sounds in it. The order matters:
    // cheap_items.json has to land after the shipped assets, or their items.json would replace it;
    // overwrite_existing lets the second copy succeed on a file that is already there.
    void SetUp() override {
        fs::copy(sourceDir() / "assets", _assets.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(sourceDir() / "tests" / "scenarios" / "cheap_items.json", _assets.path() / "items.json",
                      fs::copy_options::overwrite_existing);
    }

    // Can be called again on the same folders, but the new runner is built before the assignment
    // drops the old one, so a test that starts twice resets _runner first. A failed start is only
    // an EXPECT here: it is reported and the test goes on.
    headless::Runner& start() {
        headless::ProgramOptions o;
        o.headless = true;
        o.assetsDir = _assets.path();
        o.dataDir = _data->path();
        // A fixed seed gives each run the same starting point, which the comparison of a heard and
        // a silent run relies on.
        o.seed = 1;
        _runner = std::make_unique<headless::Runner>(o);
        auto r = _runner->start();
        EXPECT_TRUE(r.ok()) << r.error().message;
        return *_runner;
    }

    void play(const std::string& lines) { testsupport::play(*_runner, lines); }

    // The sounds heard since the last call.
    std::vector<std::string> heard() { return names(_runner->state(true)); }
    // Differs from heard() only in the flag. Tests look() at settings, texts and prefs, and call
    // heard() when they want the list of sounds to start afresh.
    json look() { return _runner->state(false); }

    engine::AudioSystem& audio() { return *_runner->engine().services().get<engine::AudioSystem>(); }
    // Casting to a reference throws std::bad_cast on another kind of device, so a wrong output
    // ends the test instead of passing quietly. Like audio(), it looks the object up on each call;
    // tests use that after a restart rather than a reference taken before it.
    engine::RecordingAudioDevice& device() { return dynamic_cast<engine::RecordingAudioDevice&>(audio().device()); }

    // Gets past the name screen and closes what pops up. The final heard() throws away the sounds
    // made on the way, the start of the music among them, so a test that wants those calls heard()
    // itself right after start().
    void startPlaying() {
        play("type NameInput Ann\ntap StartButton\nwait 1\nclose-popups\n");
        heard();
    }

    testsupport::TempDir _assets{"iron-idle-sound-assets"};
    // Held by pointer so that a test can swap in an empty folder and become a new player. The
    // assets need no such change.
    std::unique_ptr<testsupport::TempDir> _data = std::make_unique<testsupport::TempDir>("iron-idle-sound-data");
    // Declared last, so it is destroyed first: the game shuts down while both of its folders still
    // exist.
    std::unique_ptr<headless::Runner> _runner;
};

TEST_F(GameSound, TheMusicLoopsFromTheStart) {
    start();
    EXPECT_TRUE(has(heard(), "music"));
    EXPECT_EQ(look()["audio"]["musicPlaying"], true);
    EXPECT_EQ(look()["audio"]["device"], "recording");
    EXPECT_EQ(device().music(), "music");
}

// Each action and the sounds it must play, in this order among what it plays.
struct ActionCase {
    const char* what;
    const char* before; // puts the game where the action can be taken
    const char* action;
    std::vector<std::string> sounds;
    float money = 0.0f; // saved before the run starts
};

class GameSoundActions : public GameSound, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(GameSoundActions, PlayTheirSounds) {
    const ActionCase& c = GetParam();
    if (c.money > 0.0f) {
        auto store = engine::SqlitePreferenceStore::open(_data->path() / "save.db");
        ASSERT_TRUE(store.ok()) << store.error().message;
        (*store)->setFloat("MONEY", c.money);
    }
    start();
    startPlaying();
    play(c.before);
    heard();
    play(c.action);
    const auto got = heard();
    std::string all;
    for (const auto& s : got) all += s + " ";
    auto at = got.begin();
    for (const std::string& want : c.sounds) {
        at = std::find(at, got.end(), want);
        ASSERT_NE(at, got.end()) << c.what << ": no " << want << " in order among: " << all;
        ++at;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameSoundActions,
    ::testing::Values(
        ActionCase{"a lift", "", "tap LiftButton\nwait 2", {"tap", "vibrate:light", "lift_effort", "lift_done"}},
        ActionCase{"a sale", "tap LiftButton\nwait 2", "tap SellButton\nwait 1", {"tap", "coin"}},
        ActionCase{"a purchase", "tap LiftButton\nwait 2\ntap SellButton\nwait 1\nclose-popups",
                   "tap BuyButton\nframes 2", {"tap", "purchase", "vibrate:strong"}},
        ActionCase{"a purchase without the money", "", "tap BuyButton\nframes 2", {"tap", "no_money"}},
        ActionCase{"an upgrade level", "tap UpgradeButton\nwait 1", "tap LiftSpeedRowBuy\nframes 2",
                   {"tap", "upgrade", "vibrate:strong"}, 1000.0f},
        ActionCase{"an upgrade level without the money", "tap UpgradeButton\nwait 1", "tap LiftSpeedRowBuy\nframes 2",
                   {"tap", "no_money"}},
        ActionCase{"the upgrade panel", "", "tap UpgradeButton\nwait 1\ntap UpgradeCloseButton\nwait 1",
                   {"popup_open", "popup_close"}},
        ActionCase{"the settings panel", "", "tap SettingsButton\nwait 1\ntap SettingsCloseButton\nwait 1",
                   {"popup_open", "popup_close"}}),
    [](const auto& info) {
        std::string n;
        for (char ch : std::string(info.param.what)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// The effects the device was asked to play since `from`, with their gains
// and pitches.
std::vector<engine::RecordingAudioDevice::Entry> playsSince(const engine::RecordingAudioDevice& device, double from,
                                                            const std::string& name) {
    std::vector<engine::RecordingAudioDevice::Entry> out;
    for (const auto& e : device.timeline())
        if (e.call == engine::RecordingAudioDevice::Call::Effect && e.time >= from && e.name == name) out.push_back(e);
    return out;
}

TEST(GameAudioCoins, FollowTheSaleSizeWithinTheirBound) {
    struct Case {
        float amount;
        int coins;
    };
    for (const Case& c : {Case{0.5f, GameAudio::MIN_COINS}, Case{9.0f, GameAudio::MIN_COINS}, Case{10.0f, 3},
                          Case{4500.0f, 5}, Case{1e12f, GameAudio::MAX_COINS}})
        EXPECT_EQ(GameAudio::coinsFor(c.amount), c.coins) << c.amount;
}

TEST_F(GameSound, ASaleIsAStreakOfCoinsRisingInPitch) {
    start();
    startPlaying();
    play("tap LiftButton\nwait 2\ntap LiftButton\nwait 2\n");
    heard();
    const double saleAt = _runner->engine().time().time();
    const float before = look()["money"].get<float>();
    play("tap SellButton\nwait 1\n");
    const float amount = look()["money"].get<float>() - before;
    ASSERT_GT(amount, 0.0f);
    const auto coins = playsSince(device(), saleAt, "coin");
    ASSERT_EQ(static_cast<int>(coins.size()), GameAudio::coinsFor(amount)) << "a sale of " << amount;
    for (std::size_t i = 1; i < coins.size(); ++i) {
        EXPECT_GT(coins[i].pitch, coins[i - 1].pitch) << "coin " << i << " of the streak";
        EXPECT_NEAR(coins[i].time - coins[i - 1].time, GameAudio::COIN_SPACING, 1.0 / 60.0 + 1e-9);
    }
    // A bigger sale plays more coins (the icons stay one a frame).
    play("tap LiftButton\nwait 2\n");
    for (int i = 0; i < 40; ++i) play("tap LiftButton\nwait 1\n");
    const float bigBefore = look()["money"].get<float>();
    const double bigAt = _runner->engine().time().time();
    play("tap SellButton\nwait 1\n");
    const float bigAmount = look()["money"].get<float>() - bigBefore;
    EXPECT_EQ(static_cast<int>(playsSince(device(), bigAt, "coin").size()), GameAudio::coinsFor(bigAmount));
    if (GameAudio::coinsFor(bigAmount) > GameAudio::coinsFor(amount)) {
        EXPECT_GT(playsSince(device(), bigAt, "coin").size(), coins.size());
    }
}

// Each play varies a little in pitch and gain, from the audio's own seeded
// source: the same seed plays the same variations, and the game's draws
// are untouched (SoundNeverChangesTheGame).
TEST_F(GameSound, EachPlayVariesInPitchAndGainWithinTheSoundsSpread) {
    auto run = [&] {
        _data = std::make_unique<testsupport::TempDir>("iron-idle-sound-data");
        start();
        startPlaying();
        for (int i = 0; i < 30; ++i) play("tap LiftButton\nwait 1\n");
        auto taps = playsSince(device(), 0.0, "tap");
        // The dump reports each play as the device got it.
        json last;
        const json state = look();
        for (const json& p : state["soundPlays"])
            if (p["name"] == "tap") last = p;
        EXPECT_FLOAT_EQ(last["pitch"].get<float>(), taps.back().pitch);
        EXPECT_FLOAT_EQ(last["gain"].get<float>(), taps.back().gain);
        _runner.reset();
        return taps;
    };
    const auto taps = run();
    ASSERT_GE(taps.size(), 30u);
    const engine::SoundOptions options = optionsOf("tap");
    float lowPitch = 10, highPitch = 0, lowGain = 10, highGain = 0;
    for (const auto& t : taps) {
        EXPECT_NEAR(t.pitch, 1.0f, options.pitchSpread + 1e-6f);
        const float db = 20.0f * std::log10(t.gain);
        EXPECT_LE(db, 1e-4f);
        EXPECT_GE(db, -options.gainSpreadDb - 1e-4f);
        lowPitch = std::min(lowPitch, t.pitch), highPitch = std::max(highPitch, t.pitch);
        lowGain = std::min(lowGain, db), highGain = std::max(highGain, db);
    }
    // Spread over most of the range, not one value.
    EXPECT_GT(highPitch - lowPitch, options.pitchSpread);
    EXPECT_GT(highGain - lowGain, 0.5f * options.gainSpreadDb);
    const auto again = run();
    ASSERT_EQ(again.size(), taps.size());
    for (std::size_t i = 0; i < taps.size(); ++i) EXPECT_EQ(again[i].pitch, taps[i].pitch) << "tap " << i;
}

// A switch of the settings panel, the key it is kept in, and what it silences.
struct SwitchCase {
    const char* button;
    const char* key;
    // The key inside the state's "audio" object. It also selects the branch of checks in the test
    // and names the case.
    const char* setting;
};

class GameSoundSwitches : public GameSound, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(GameSoundSwitches, SilenceAndSurviveARestart) {
    const SwitchCase& c = GetParam();
    start();
    startPlaying();
    // One tap has to turn the switch off, so this counts on a fresh data folder starting with all
    // three on.
    play(std::string("tap SettingsButton\nwait 1\ntap ") + c.button + "\nwait 1\ntap SettingsCloseButton\nwait 1\n");
    heard();
    // The same checks run twice. The first round ends with a restart and the second does not touch
    // the switch again, so it passes only if the setting was read back from the store.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "before the restart" : "after the restart");
        // Taken before the lift and the sale, so the musicPlaying checks below describe the game
        // before this round's actions.
        const json s = look();
        EXPECT_EQ(s["audio"][c.setting], false);
        EXPECT_EQ(s["prefs"][c.key], 0);
        play("tap LiftButton\nwait 2\ntap SellButton\nwait 1\n");
        const auto got = heard();
        const std::string setting = c.setting;
        if (setting == "effectsOn") {
            // Each branch checks both sides: what its switch silences is gone, and something
            // another switch governs still goes on. A game that had gone wholly silent would fail.
            for (const char* effect : {"tap", "lift_effort", "lift_done", "coin"}) EXPECT_FALSE(has(got, effect)) << effect;
            EXPECT_TRUE(s["audio"]["musicPlaying"].get<bool>());
        } else if (setting == "musicOn") {
            EXPECT_FALSE(s["audio"]["musicPlaying"].get<bool>());
            EXPECT_TRUE(device().music().empty());
            EXPECT_TRUE(has(got, "lift_done"));
        } else {
            EXPECT_FALSE(has(got, "vibrate:light"));
            EXPECT_TRUE(has(got, "tap"));
        }
        if (run == 0) {
            auto r = _runner->restart();
            ASSERT_TRUE(r.ok()) << r.error().message;
            play("close-popups\n");
            heard();
        }
    }
    // The game's own keys are not the settings'.
    for (const char* gameKey : {"MONEY", "MUSCLE", "NAME", "CURRENT_ITEM"}) EXPECT_NE(std::string(gameKey), c.key);
}

INSTANTIATE_TEST_SUITE_P(Cases, GameSoundSwitches,
                         ::testing::Values(SwitchCase{"SettingsEffectsButton", "SETTING_SFX", "effectsOn"},
                                           SwitchCase{"SettingsMusicButton", "SETTING_MUSIC", "musicOn"},
                                           SwitchCase{"SettingsVibrationButton", "SETTING_VIBRATION", "vibrationOn"}),
                         [](const auto& info) { return std::string(info.param.setting); });

TEST_F(GameSound, VolumesStepAndAreKept) {
    start();
    startPlaying();
    play("tap SettingsButton\nwait 1\ntap SettingsMusicDown\ntap SettingsMusicDown\ntap SettingsEffectsDown\nframes 2\n");
    json s = look();
    EXPECT_NEAR(s["audio"]["musicVolume"].get<double>(), 0.4, 1e-6);
    EXPECT_NEAR(s["audio"]["effectsVolume"].get<double>(), 0.9, 1e-6);
    EXPECT_EQ(s["texts"]["SettingsMusicVolumeText"], "40%");
    EXPECT_NEAR(device().musicGain(), 0.4, 1e-6);
    heard();
    play("tap SettingsCloseButton\nwait 1\ntap LiftButton\nframes 2\n");
    // The effects play at their volume (less each play's own variation).
    const auto& timeline = device().timeline();
    auto tap = std::find_if(timeline.rbegin(), timeline.rend(), [](const auto& e) { return e.name == "tap"; });
    ASSERT_NE(tap, timeline.rend());
    EXPECT_LE(tap->gain, 0.9f + 1e-6f);
    EXPECT_GE(tap->gain, 0.9f * std::pow(10.0f, -optionsOf("tap").gainSpreadDb / 20.0f) - 1e-6f);
    ASSERT_TRUE(_runner->restart().ok());
    s = look();
    EXPECT_NEAR(s["audio"]["musicVolume"].get<double>(), 0.4, 1e-6);
    EXPECT_NEAR(device().musicGain(), 0.4, 1e-6);
    // At the ends the steps stop.
    play("close-popups\ntap SettingsButton\nwait 1\n");
    for (int i = 0; i < 12; ++i) play("tap SettingsEffectsUp\n");
    EXPECT_NEAR(look()["audio"]["effectsVolume"].get<double>(), 1.0, 1e-6);
}

TEST_F(GameSound, TheBackgroundPausesTheMusicAndItResumes) {
    start();
    startPlaying();
    AdManager* ads = AdManager::Instant();
    ASSERT_NE(ads, nullptr);
    // The first return shows the app-open ad loaded at start, which holds the
    // pause on until it ends; the second finds none (no fill) and resumes.
    play("ads empty\n");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "with the app-open ad" : "without an ad");
        play("background\nframes 2\n");
        json s = look();
        EXPECT_EQ(s["audio"]["pausedFor"], json::array({"background"}));
        EXPECT_EQ(s["audio"]["musicPlaying"], false);
        EXPECT_TRUE(device().paused());
        // Empties the list while in the background, so the check at the end of the round sees only
        // what the return played.
        heard();
        play("foreground\nframes 2\n");
        EXPECT_FALSE(audio().pausedFor(engine::AudioPause::Background));
        // The reasons for a pause are kept apart. In the first round the background reason is gone
        // but the ad still holds the sound; in the second no ad shows, so both sides are false.
        EXPECT_EQ(audio().paused(), ads->isShowingAd);
        // At most 1800 steps, so an ad that never ends fails the checks below instead of hanging
        // the test.
        for (int i = 0; i < 60 * 30 && ads->isShowingAd; ++i) _runner->step();
        _runner->step();
        EXPECT_FALSE(audio().paused());
        EXPECT_FALSE(device().paused());
        EXPECT_TRUE(audio().musicAudible());
        // The music goes on where it was: it is not started again.
        EXPECT_FALSE(has(heard(), "music"));
    }
    EXPECT_EQ(device().music(), "music");
}

TEST_F(GameSound, ABoostTakenForAVideoIsHeardAsTheAdEndsAndAtItsEnd) {
    start();
    startPlaying();
    play("ads ready\nads outcome watched\nwait 2\ntap OfferX2Button\n");
    OfferController* offers = OfferController::Instant();
    AdManager* ads = AdManager::Instant();
    // The boost can start while the ad is still on screen, so the two waits are separate: this one
    // for the reward, the next for the ad. Collecting the sounds after this one alone could miss
    // "ad_end".
    for (int i = 0; i < 60 * 30 && !offers->isX2(); ++i) _runner->step();
    ASSERT_TRUE(offers->isX2()) << "the boost never started";
    for (int i = 0; i < 60 * 30 && ads->isShowingAd; ++i) _runner->step();
    play("frames 2\n");
    // Also empties the list, so the "offer_end" looked for later comes from the boost running out.
    const auto started = heard();
    EXPECT_TRUE(has(started, "offer_start"));
    EXPECT_TRUE(has(started, "ad_end"));
    for (int i = 0; i < 60 * 120 && offers->isX2(); ++i) _runner->step();
    ASSERT_FALSE(offers->isX2()) << "the boost never ended";
    play("frames 2\n");
    EXPECT_TRUE(has(heard(), "offer_end"));
}

TEST_F(GameSound, AFullScreenAdPausesEverythingUntilItEnds) {
    start();
    startPlaying();
    play("ads ready\nads outcome watched\nwait 2\ntap FreeItemButton\nwait 0.5\ntap FreeItemPopupWatch\n");
    AdManager* ads = AdManager::Instant();
    ASSERT_NE(ads, nullptr);
    // The ad network needs a few frames to put the ad on screen.
    for (int i = 0; i < 600 && !ads->isShowingAd; ++i) _runner->step();
    ASSERT_TRUE(ads->isShowingAd) << "no full-screen ad came up";
    _runner->step();
    EXPECT_TRUE(audio().pausedFor(engine::AudioPause::FullscreenAd));
    EXPECT_TRUE(device().paused());
    EXPECT_FALSE(audio().musicAudible());
    heard();
    for (int i = 0; i < 60 * 30 && ads->isShowingAd; ++i) _runner->step();
    ASSERT_FALSE(ads->isShowingAd) << "the ad never ended";
    _runner->step();
    EXPECT_FALSE(audio().paused());
    EXPECT_FALSE(device().paused());
    EXPECT_TRUE(audio().musicAudible());
    play("wait 1\n");
    const auto got = heard();
    EXPECT_TRUE(has(got, "ad_end"));
    // The free item the video earned came while the ad was on screen; its
    // sound waited for the ad to end.
    EXPECT_TRUE(has(got, "purchase"));
    EXPECT_EQ(look()["maxItemIndex"], 1);
    // Nothing was heard while the ad was on screen.
    bool paused = false;
    for (const auto& e : device().timeline()) {
        if (e.call == engine::RecordingAudioDevice::Call::Pause) paused = true;
        if (e.call == engine::RecordingAudioDevice::Call::Resume) paused = false;
        EXPECT_FALSE(paused && e.call == engine::RecordingAudioDevice::Call::Effect) << e.name << " during the ad";
    }
}

// As a full-screen ad ends, only what it earned and "ad_end" are heard,
// each once: never the tap that opened it, nor what the game did under it.
struct AdEndCase {
    const char* what;
    const char* before; // brings the ad
    std::vector<std::string> earned;
};

class GameSoundAdEnds : public GameSound, public ::testing::WithParamInterface<AdEndCase> {};

TEST_P(GameSoundAdEnds, PlayOnlyWhatTheAdEarned) {
    const AdEndCase& c = GetParam();
    start();
    startPlaying();
    AdManager* ads = AdManager::Instant();
    play(c.before);
    for (int i = 0; i < 600 && !ads->isShowingAd; ++i) _runner->step();
    ASSERT_TRUE(ads->isShowingAd) << c.what << ": no full-screen ad came up";
    for (int i = 0; i < 60 * 30 && ads->isShowingAd; ++i) {
        heard();
        _runner->step();
    }
    ASSERT_FALSE(ads->isShowingAd) << c.what << ": the ad never ended";
    play("frames 2\n");
    std::vector<std::string> got;
    for (const std::string& s : heard())
        if (s.rfind("vibrate:", 0) != 0) got.push_back(s);
    std::vector<std::string> want = c.earned;
    want.push_back("ad_end");
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameSoundAdEnds,
    ::testing::Values(
        AdEndCase{"an interstitial", "ads ready\nads outcome closed\nwait 125\nclose-popups\ntap LiftButton\n", {}},
        AdEndCase{"an x2 video", "ads ready\nads outcome watched\ntap LiftButton\nwait 0.3\ntap OfferX2Button\n",
                  {"offer_start"}},
        AdEndCase{"a free item", "ads ready\nads outcome watched\ntap LiftButton\nwait 0.3\ntap FreeItemButton\nwait 0.5\ntap FreeItemPopupWatch\n",
                  {"purchase"}}),
    [](const auto& info) {
        std::string n;
        for (char ch : std::string(info.param.what)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// Press and release in one frame on a purchase: the purchase's strong
// vibration is the one felt, not cut short by the tap's light one.
TEST_F(GameSound, AStrongVibrationIsNotCutShortByALightOne) {
    {
        auto store = engine::SqlitePreferenceStore::open(_data->path() / "save.db");
        ASSERT_TRUE(store.ok()) << store.error().message;
        (*store)->setFloat("MONEY", 1000.0f);
    }
    std::vector<engine::Vibration> felt;
    static std::vector<engine::Vibration>* motor = nullptr;
    motor = &felt;
    engine::setAudioOutput({nullptr, [](engine::Vibration v) { motor->push_back(v); }});
    struct OutputEnd {
        ~OutputEnd() { engine::setAudioOutput({}); }
    } outputEnd;
    start();
    startPlaying();
    for (const char* control : {"BuyButton", "UpgradeButton", "LiftSpeedRowBuy"}) {
        engine::Object* o = testsupport::findAnywhere(_runner->engine(), control);
        ASSERT_NE(o, nullptr) << control;
        const glm::vec2 at{o->position().x, o->position().y};
        felt.clear();
        _runner->engine().input().press(at);
        _runner->engine().input().release(at);
        play("frames 3\n");
        if (std::string(control) == "UpgradeButton") continue; // opens the panel: a tap alone
        ASSERT_FALSE(felt.empty()) << control;
        EXPECT_EQ(felt.back(), engine::Vibration::Strong) << control << ": the last vibration of the frame is light";
        std::vector<std::string> vibrations;
        for (const std::string& h : heard())
            if (h.rfind("vibrate:", 0) == 0) vibrations.push_back(h);
        ASSERT_FALSE(vibrations.empty()) << control;
        EXPECT_EQ(vibrations.back(), "vibrate:strong") << control;
    }
}

// Every pop-up of the scene is heard opening and closing. A pop-up is what
// a player sees as one: an object hidden at the start whose image dims the
// whole screen. One built without what the sound hears fails here.
void hiddenBlockers(engine::Object& o, glm::vec2 screen, std::vector<engine::Object*>& out) {
    if (!o.activeSelf())
        if (auto* image = o.getComponent<engine::Image>(); image && image->size == screen) {
            out.push_back(&o);
            return;
        }
    for (std::size_t i = 0; i < o.childCount(); ++i) hiddenBlockers(o.child(i), screen, out);
}

TEST_F(GameSound, EveryPopUpIsHeardOpeningAndClosing) {
    start();
    startPlaying();
    engine::Engine& e = _runner->engine();
    const glm::vec2 screen{static_cast<float>(e.app().screenWidth()), static_cast<float>(e.app().screenHeight())};
    std::vector<engine::Object*> popups;
    for (std::size_t i = 0; i < e.rootCount(); ++i) hiddenBlockers(e.root(i), screen, popups);
    ASSERT_GE(popups.size(), 8u) << "the scene's pop-ups were not found";
    for (engine::Object* p : popups) {
        const engine::Handle<engine::Object> popup(*p);
        const std::string name = p->name();
        heard();
        p->setActive(true);
        play("frames 2\n");
        EXPECT_TRUE(has(heard(), "popup_open")) << name << " opens without a sound";
        ASSERT_TRUE(popup) << name;
        popup->setActive(false);
        play("wait 0.2\n");
        EXPECT_TRUE(has(heard(), "popup_close")) << name << " closes without a sound";
    }
}

// A sound file that cannot be read: one message naming it, and the game
// plays on without that sound.
// Rewrites `file` with its bytes changed by `change`.
void edit(const fs::path& file, void (*change)(std::string& bytes)) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    change(bytes);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A sound file that cannot be read: one message naming it, and the game
// plays on without that sound.
struct BadFileCase {
    const char* what;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // It changes the test's copy of the file.
    void (*spoil)(const fs::path& file);
    const char* problem;
};

class GameSoundBadFiles : public GameSound, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(GameSoundBadFiles, AreNamedOnceAndThatSoundStaysSilent) {
    const BadFileCase& c = GetParam();
    const fs::path file = _assets.path() / "sounds" / "lift_done.ogg";
    // Before start(), so that the game meets the damaged file when it first loads its sounds.
    c.spoil(file);
    testing::internal::CaptureStderr();
    start();
    startPlaying();
    // Lifting on both sides of a restart gives the game several chances to report the file again,
    // which the "named once" check needs to mean anything.
    play("tap LiftButton\nwait 2\nrestart\nclose-popups\ntap LiftButton\nwait 2\n");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string name = file.string();
    // Needed before the find and rfind comparison: with no match both return npos and would count
    // as equal.
    ASSERT_NE(err.find(name), std::string::npos) << err;
    EXPECT_NE(err.find(c.problem), std::string::npos) << err;
    EXPECT_EQ(err.find(name), err.rfind(name)) << "named more than once: " << err;
    EXPECT_NE(err.find("plays on without this sound"), std::string::npos) << err;
    const auto got = heard();
    EXPECT_FALSE(has(got, "lift_done"));
    EXPECT_TRUE(has(got, "lift_effort")); // the other sounds play
    // The lift still has its effect on the game although its closing sound is missing.
    EXPECT_GT(look()["weight"].get<double>(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameSoundBadFiles,
    ::testing::Values(BadFileCase{"missing", [](const fs::path& f) { fs::remove(f); }, "cannot be opened"},
                      BadFileCase{"not_a_sound",
                                  [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "this is not a sound"; },
                                  "not a readable Ogg Vorbis sound"},
                      BadFileCase{"cut_short", [](const fs::path& f) { edit(f, [](std::string& b) { b.resize(200); }); },
                                  "Ogg Vorbis sound"},
                      BadFileCase{"cut_in_half",
                                  [](const fs::path& f) { edit(f, [](std::string& b) { b.resize(b.size() / 2); }); },
                                  "is a damaged Ogg Vorbis sound (it is cut short"},
                      BadFileCase{"flipped_bytes",
                                  [](const fs::path& f) {
                                      edit(f, [](std::string& b) {
                                          for (std::size_t k = 0; k < 20; ++k) b[b.size() / 2 + k] ^= 0x10;
                                      });
                                  },
                                  "does not match its checksum"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(GameSound, SoundNeverChangesTheGame) {
    // The same play, heard and silent, ends in the same state.
    const std::string script = "type NameInput Ann\ntap StartButton\nwait 1\nclose-popups\n"
                               "tap LiftButton\nwait 2\ntap LiftButton\nwait 2\ntap SellButton\nwait 1\n"
                               "tap BuyButton\nwait 1\nclose-popups\nbackground\nclock +600\nforeground\nwait 8\n"
                               "tap OfflineClaimButton\nwait 1\nclose-popups\ntap LiftButton\nwait 3\n";
    auto finalState = [&](bool silent) {
        if (silent) _data = std::make_unique<testsupport::TempDir>("iron-idle-sound-data"); // a new player
        start();
        if (silent) {
            engine::AudioSettings off;
            off.musicOn = off.effectsOn = off.vibrationOn = false;
            audio().setSettings(off);
        }
        play(script);
        json s = look();
        for (const char* k : {"sounds", "soundPlays", "audio", "log", "logTexts", "events", "eventNames", "time"}) s.erase(k);
        _runner.reset();
        return s;
    };
    const json heardRun = finalState(false);
    const json silentRun = finalState(true);
    EXPECT_EQ(heardRun, silentRun);
}

TEST_F(GameSound, ResetProgressAsksTwiceAndKeepsTheSettings) {
    start();
    startPlaying();
    // The music switch comes before the reset button, since another control pressed after it would
    // start the questions over. The switch also leaves a setting that the reset has to keep.
    play("tap LiftButton\nwait 2\ntap SellButton\nwait 1\nclose-popups\n"
         "tap SettingsButton\nwait 1\ntap SettingsMusicButton\ntap SettingsResetButton\nframes 2\n");
    json s = look();
    EXPECT_EQ(s["texts"]["SettingsResetButtonLabel"], "RESET? TAP AGAIN");
    play("tap SettingsResetButton\nframes 2\n");
    s = look();
    EXPECT_EQ(s["texts"]["SettingsResetButtonLabel"], "ALL IS LOST! TAP AGAIN");
    EXPECT_GT(s["money"].get<double>(), 0.0);
    // Closing forgets the questions.
    play("tap SettingsCloseButton\nwait 1\ntap SettingsButton\nwait 1\n");
    EXPECT_EQ(look()["texts"]["SettingsResetButtonLabel"], "RESET PROGRESS");
    play("tap SettingsResetButton\ntap SettingsResetButton\nframes 2\n");
    EXPECT_GT(look()["money"].get<double>(), 0.0) << "reset before the third press";
    // Another control between the questions starts them over.
    play("tap SettingsEffectsUp\ntap SettingsResetButton\nframes 2\n");
    // Two presses were already counted. If the volume button had not cleared them, this would have
    // been the third and the progress would be gone.
    EXPECT_EQ(look()["texts"]["SettingsResetButtonLabel"], "RESET? TAP AGAIN");
    EXPECT_GT(look()["money"].get<double>(), 0.0) << "reset after another control";
    play("tap SettingsResetButton\nframes 2\n");
    // The third press in a row: one came after the volume button, one on the line above.
    play("tap SettingsResetButton\nframes 3\n");
    s = look();
    EXPECT_EQ(s["money"], 0.0);
    EXPECT_EQ(s["prefs"]["PLAYER_MODEL"], -1);
    EXPECT_EQ(s["prefs"]["MONEY"], 0.0);
    EXPECT_EQ(s["active"][0], "CreationScreen");
    // The music was switched off at the top of the test, and neither the closed panel nor the
    // reset may bring it back.
    EXPECT_EQ(s["prefs"]["SETTING_MUSIC"], 0);
    EXPECT_EQ(s["audio"]["musicOn"], false);
    // A restart finds the new game.
    ASSERT_TRUE(_runner->restart().ok());
    s = look();
    EXPECT_EQ(s["active"][0], "CreationScreen");
    EXPECT_EQ(s["money"], 0.0);
}

TEST_F(GameSound, ABadSavedSettingIsNamedAndReadAsItsDefault) {
    {
        // The inner scope closes the store before start() opens the same save.db in the data
        // folder.
        auto store = engine::SqlitePreferenceStore::open(_data->path() / "save.db");
        ASSERT_TRUE(store.ok()) << store.error().message;
        (*store)->setFloat("SETTING_SFX_VOLUME", 7.5f);
        (*store)->setString("SETTING_MUSIC", "loud");
    }
    start();
    // Read straight after the start, because the complaints about the settings are in the log from
    // loading them.
    const json s = _runner->state(true);
    EXPECT_NEAR(s["audio"]["effectsVolume"].get<double>(), 1.0, 1e-6);
    EXPECT_EQ(s["audio"]["musicOn"], true);
    std::string log;
    for (const auto& t : s["logTexts"]) log += t.get<std::string>() + "\n";
    EXPECT_NE(log.find("setting SETTING_SFX_VOLUME is the float 7.5"), std::string::npos) << log;
    EXPECT_NE(log.find("setting SETTING_MUSIC is the text"), std::string::npos) << log;
    // The saved value is left for the player to change.
    EXPECT_EQ(s["prefs"]["SETTING_SFX_VOLUME"], 7.5);
}

} // namespace

namespace {

// A run of `script` on the shipped scene data through a recording output,
// advanced to `seconds` of game time, mixed offline at `rate`.
struct Recorded {
    std::vector<std::int16_t> mix;
    std::deque<engine::RecordingAudioDevice::Entry> timeline;
};

Recorded record(const std::string& script, double seconds, int rate) {
    Recorded out;
    headless::ProgramOptions o;
    o.headless = true;
    o.assetsDir = sourceDir() / "assets";
    o.memoryStore = true;
    headless::Runner* running = nullptr;
    auto device = std::make_shared<engine::RecordingAudioDevice>(
        [&running] { return running ? running->engine().time().time() : 0.0; }, 1u << 20);
    engine::setAudioOutput({device, nullptr});
    struct OutputEnd {
        ~OutputEnd() { engine::setAudioOutput({}); }
    } outputEnd;
    headless::Runner runner(o);
    running = &runner;
    auto started = runner.start();
    EXPECT_TRUE(started.ok()) << started.error().message;
    if (!started) return out;
    auto commands = headless::parseScript(script, "the recorded script");
    EXPECT_TRUE(commands.ok()) << commands.error().message;
    if (!commands) return out;
    std::ostringstream said;
    for (const headless::Command& c : *commands) {
        bool failedExpect = false;
        auto r = runner.execute(c, "the recorded script", said, failedExpect);
        EXPECT_TRUE(r.ok()) << r.error().message;
        if (!r) return out;
    }
    const double left = seconds - runner.engine().time().time();
    if (left > 0.0) runner.advance(left);
    out.mix = device->mix(0.0, seconds, rate);
    out.timeline = device->timeline();
    return out;
}

// The bundled demo as it sounds: its first 20 s of game time through a
// recording output, mixed offline. The mix carries the music all along and
// each effect at the time it was heard. With IRON_AUDIO_RECORDING=FILE.wav
// the mix is also written there (the README's recording is made this way,
// then encoded with oggenc).
TEST(DemoRecording, TheFirstTwentySecondsMixToSound) {
    constexpr int RATE = 22050;
    constexpr double SECONDS = 20.0;
    std::ifstream in(sourceDir() / "assets" / "demo.script");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const Recorded run = record(text, SECONDS, RATE);
    const auto& mix = run.mix;
    ASSERT_EQ(mix.size(), static_cast<std::size_t>(SECONDS * RATE) * 2);
    auto loudness = [&](double from, double to) {
        double sum = 0.0;
        const std::size_t a = static_cast<std::size_t>(from * RATE) * 2, b = static_cast<std::size_t>(to * RATE) * 2;
        for (std::size_t i = a; i < b; ++i) sum += double(mix[i]) * mix[i];
        return std::sqrt(sum / static_cast<double>(b - a)) / 32768.0;
    };
    // The music under everything, second by second.
    for (int s = 1; s < 20; ++s) EXPECT_GT(loudness(s, s + 1), 0.01) << "silence at " << s << " s";
    // Each finished lift rings over the music.
    int lifts = 0;
    for (const auto& e : run.timeline)
        if (e.call == engine::RecordingAudioDevice::Call::Effect && e.name == "lift_done" && e.time + 0.2 < SECONDS) {
            ++lifts;
            EXPECT_GT(loudness(e.time, e.time + 0.1), 1.3 * loudness(e.time - 0.15, e.time - 0.05)) << "at " << e.time;
        }
    EXPECT_GE(lifts, 3);

    if (const char* file = std::getenv("IRON_AUDIO_RECORDING")) {
        std::ofstream wav(file, std::ios::binary);
        auto u32 = [&](std::uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
        const std::uint32_t bytes = static_cast<std::uint32_t>(mix.size() * 2);
        wav << "RIFF";
        u32(36 + bytes);
        wav << "WAVEfmt ";
        u32(16), u16(1), u16(2), u32(RATE), u32(RATE * 4), u16(4), u16(16);
        wav << "data";
        u32(bytes);
        wav.write(reinterpret_cast<const char*>(mix.data()), static_cast<std::streamsize>(bytes));
    }
}

// A typical minute of play (a lift a second or so, a sale every few lifts,
// a purchase tried after it) mixes at the loudness phones play at: -16 to
// -18 LUFS integrated, with the default volumes.
TEST(TypicalMinute, MixesAtAPhonesLoudness) {
    constexpr int RATE = 22050;
    std::string script = "type NameInput Min\ntap StartButton\nwait 1\nclose-popups\n";
    for (int round = 0; round < 8; ++round) {
        for (int lift = 0; lift < 5; ++lift) script += "tap LiftButton\nwait 1.2\n";
        script += "tap SellButton\nwait 0.8\ntap BuyButton\nwait 0.4\nclose-popups\n";
    }
    const Recorded run = record(script, 61.0, RATE);
    ASSERT_FALSE(run.mix.empty());
    loudness::Signal minute = loudness::mono(run.mix, 2, RATE);
    minute.samples.erase(minute.samples.begin(), minute.samples.begin() + RATE); // from the first second on
    const double lufs = loudness::integrated(minute);
    EXPECT_GE(lufs, -18.0);
    EXPECT_LE(lufs, -16.0);
    EXPECT_LE(loudness::peakDb(minute), 0.0);
}

} // namespace
