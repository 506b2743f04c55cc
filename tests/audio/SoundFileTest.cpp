// The committed sound files, measured as a listener hears them (see
// Loudness.h): each sound fades out instead of stopping while it sounds,
// keeps its loudness through a phone's small speaker, and the effects
// match each other in loudness. A regenerated sound that breaks one fails.
#include "Loudness.h"
#include "core/Sfx.h"
#include "platform/audio/SoundFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

fs::path soundsDir() {
    const char* src = std::getenv("IRON_SOURCE_DIR");
    return (src ? fs::path(src) : fs::path(".")) / "assets" / "sounds";
}

bool isMusic(const std::string& name) { return name == Sfx::MUSIC; }

// Every sound of the table, decoded once for all the cases.
const std::map<std::string, loudness::Signal>& sounds() {
    static const std::map<std::string, loudness::Signal> all = [] {
        std::map<std::string, loudness::Signal> out;
        for (const Sfx::Sound& s : Sfx::table()) {
            auto pcm = engine::readOggVorbis(soundsDir() / (std::string(s.name) + ".ogg"));
            if (pcm) out[s.name] = loudness::mono(pcm->samples, pcm->channels, pcm->sampleRate);
        }
        return out;
    }();
    return all;
}

// A short effect's loudness is its loudest 400 ms; the loop's, its whole.
double loudnessOf(const std::string& name, const loudness::Signal& s) {
    return isMusic(name) ? loudness::integrated(s) : loudness::momentaryMax(s);
}

TEST(SoundFiles, EverySoundOfTheTableHasItsFileAndEveryFileItsRow) {
    std::set<std::string> rows;
    for (const Sfx::Sound& s : Sfx::table()) {
        EXPECT_TRUE(rows.insert(s.name).second) << s.name << " has two rows";
        auto pcm = engine::readOggVorbis(soundsDir() / (std::string(s.name) + ".ogg"));
        EXPECT_TRUE(pcm.ok()) << (pcm.ok() ? "" : pcm.error().message);
    }
    for (const auto& entry : fs::directory_iterator(soundsDir())) {
        if (entry.path().extension() != ".ogg") continue;
        EXPECT_TRUE(rows.count(entry.path().stem().string())) << entry.path() << " is played by no row of the table";
    }
}

class EachSound : public ::testing::TestWithParam<std::string> {};

TEST_P(EachSound, FadesOutAndKeepsItsLoudnessOnAPhoneSpeaker) {
    const std::string& name = GetParam();
    ASSERT_TRUE(sounds().count(name)) << name << " could not be read";
    const loudness::Signal& s = sounds().at(name);
    const double peak = loudness::peakDb(s);
    EXPECT_LE(peak, -0.5) << name << " reaches full scale";
    const double seconds = static_cast<double>(s.samples.size()) / s.rate;
    if (isMusic(name)) {
        // The loop never stops: its end joins its start without a step
        // larger than the music's own steps from sample to sample.
        double largest = 0;
        for (std::size_t i = 1; i < s.samples.size(); ++i)
            largest = std::max(largest, std::abs(s.samples[i] - s.samples[i - 1]));
        EXPECT_LE(std::abs(s.samples.front() - s.samples.back()), largest) << "the loop's seam clicks";
    } else {
        EXPECT_LE(loudness::peakDb(s, seconds - 0.005), peak - 60.0) << name << " stops while it still sounds";
    }
    const double full = loudnessOf(name, s);
    const double speaker = loudnessOf(name, loudness::throughSpeaker(s));
    EXPECT_LE(full - speaker, 3.0) << name << " loses " << full - speaker << " dB through a 350 Hz high-pass";
}

std::vector<std::string> allNames() {
    std::vector<std::string> out;
    for (const Sfx::Sound& s : Sfx::table()) out.push_back(s.name);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Files, EachSound, ::testing::ValuesIn(allNames()),
                         [](const auto& info) { return info.param; });

TEST(SoundFiles, TheEffectsAreEquallyLoud) {
    std::vector<std::pair<double, std::string>> levels;
    for (const auto& [name, s] : sounds())
        if (!isMusic(name)) levels.emplace_back(loudnessOf(name, s), name);
    ASSERT_EQ(levels.size() + 1, Sfx::table().size());
    std::sort(levels.begin(), levels.end());
    const double middle = levels[levels.size() / 2].first;
    for (const auto& [lufs, name] : levels)
        EXPECT_NEAR(lufs, middle, 1.5) << name << " is " << lufs << " LUFS against the effects' median " << middle;
}

} // namespace
