// Every asset file, damaged in the ways a designer's edit can damage it:
// the program stops with one message that names the file, exits non-zero,
// and never crashes.
#include "reliability/ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace {

using nlohmann::json;
using reliability::readBytes;
using reliability::writeBytes;

// An empty `damage` means that the file is deleted instead of rewritten.
struct BadAsset {
    const char* file; // inside the assets folder
    const char* what;
    // Either a whole new text, or an edit of the file's JSON.
    std::function<std::string(const std::string& original)> damage;
};

// The text is captured by value because the returned function runs long after this call has ended.
std::function<std::string(const std::string&)> text(std::string t) {
    return [t](const std::string&) { return t; };
}

// The result is well-formed JSON with one wrong detail, so such a case gets past the syntax check
// and reaches the check of the content. Broken syntax has to go through `text` instead, and so
// does NaN, which nlohmann::json would write as null.
std::function<std::string(const std::string&)> edit(std::function<void(json&)> f) {
    return [f](const std::string& original) {
        json j = json::parse(original);
        f(j);
        return j.dump(2);
    };
}

// The edits rely on the shape of the real assets: `items.json` needs at least four items and each
// level table at least two levels. In a shorter array, nlohmann's `operator[]` would pad with
// nulls, and the case would no longer test the damage it describes.
std::vector<BadAsset> badAssets() {
    std::vector<BadAsset> v{
        {"items.json", "not JSON", text("[{\"id\": 0,")},
        {"items.json", "an object, not an array", text("{}")},
        {"items.json", "an empty array", text("[]")},
        {"items.json", "one item only", edit([](json& j) { j = json::array({j[0]}); })},
        {"items.json", "an item that is a number", edit([](json& j) { j[3] = 7; })},
        {"items.json", "a cost that is text", edit([](json& j) { j[2]["cost"] = "cheap"; })},
        {"items.json", "a negative cost", edit([](json& j) { j[2]["cost"] = -5; })},
        {"items.json", "a NaN cost", text("[{\"id\":0,\"name\":\"a\",\"model\":\"dumbbell\",\"image\":\"i\","
                                           "\"muscleGain\":1,\"liftSpeed\":0,\"cost\":NaN}]")},
        {"items.json", "a cost too large for a float", edit([](json& j) { j[2]["cost"] = 1e300; })},
        {"items.json", "a missing cost", edit([](json& j) { j[2].erase("cost"); })},
        {"items.json", "a missing name", edit([](json& j) { j[1].erase("name"); })},
        {"items.json", "a negative gain", edit([](json& j) { j[1]["muscleGain"] = -1; })},
        {"items.json", "an unknown model kind", edit([](json& j) { j[1]["model"] = "teacup"; })},
        {"scene.json", "not JSON", text("{\"screen\": ")},
        {"scene.json", "an array, not an object", text("[]")},
        {"scene.json", "a section that is a number", edit([](json& j) { j["GameManager"] = 3; })},
        {"scene.json", "a setting of the wrong type", edit([](json& j) { j["GameManager"]["BlendShapeConfig"] = "big"; })},
        {"scene.json", "a flag that is a number", edit([](json& j) { j["AdManager"]["adsBanner"] = 1; })},
        {"scene.json", "a negative icon life time", edit([](json& j) { j["iconMuscleFly"]["_lifeTime"] = -1; })},
        {"scene.json", "a zero screen width", edit([](json& j) { j["screen"]["width"] = 0; })},
        {"scene.json", "a negative offer time", edit([](json& j) { j["OfferController"]["_timeOffer"] = -30; })},
        {"services.json", "not JSON", text("{")},
        {"services.json", "an array, not an object", text("[\"MediationSdkKey\"]")},
        {"services.json", "a missing mediation key", edit([](json& j) { j.erase("MediationSdkKey"); })},
        {"services.json", "an ad unit that is a number", edit([](json& j) { j["BannerAdUnitId"] = 42; })},
        {"local_services.json", "not JSON", text("{\"ads\": {")},
        {"local_services.json", "fill that is text", edit([](json& j) { j["ads"]["fill"] = "yes"; })},
        {"local_services.json", "a negative latency", edit([](json& j) { j["ads"]["loadLatencySeconds"] = -1; })},
    };
    // The three level tables get the same set of damages, so each is shown to be checked and named
    // for itself. 1e308 is finite as a double but exceeds both a float, whose limit is about
    // 3.4e38, and an int.
    for (const char* table : {"levels/lift_speed.json", "levels/earn.json", "levels/afk.json"}) {
        v.push_back({table, "not JSON", text("[{\"value\": 1,")});
        v.push_back({table, "an object, not an array", text("{\"value\": 1, \"cost\": 0}")});
        v.push_back({table, "an empty array", text("[]")});
        v.push_back({table, "a level without a cost", edit([](json& j) { j[1].erase("cost"); })});
        v.push_back({table, "a cost that is text", edit([](json& j) { j[1]["cost"] = "ten"; })});
        v.push_back({table, "a negative cost", edit([](json& j) { j[1]["cost"] = -10; })});
        v.push_back({table, "a NaN value", text("[{\"value\": NaN, \"cost\": 0}]")});
        v.push_back({table, "a value beyond a float", edit([](json& j) { j[1]["value"] = 1e308; })});
        v.push_back({table, "a negative value", edit([](json& j) { j[1]["value"] = -2; })});
        v.push_back({table, "a cost beyond an int", edit([](json& j) { j[1]["cost"] = 1e308; })});
        v.push_back({table, "a level that is a string", edit([](json& j) { j[1] = "level"; })});
    }
    // `nullptr` makes the empty function that stands for a deleted file. `remote_config.json` is
    // left out because its absence must not stop the program; the last test covers it.
    for (const char* file : {"items.json", "scene.json", "services.json", "local_services.json",
                             "levels/lift_speed.json", "levels/earn.json", "levels/afk.json"})
        v.push_back({file, "missing", nullptr});
    return v;
}

// The damage is done in a temporary copy, so the source assets stay untouched. Each case damages
// one file, runs the program once and puts the file back, so two damages never overlap.
TEST(BadAssetsTest, EveryDamagedAssetFileStopsTheProgramWithAMessageNamingIt) {
    testsupport::TempDir dir("iron-idle-assets");
    const auto assets = dir.path() / "assets";
    writeBytes(dir.file("short.script"), "wait 1\n");
    std::filesystem::copy(reliability::sourceAssets(), assets, std::filesystem::copy_options::recursive);
    // The untouched copy runs: each failure below is the damage's doing.
    const std::vector<std::string> args{"--headless", "--memory", "--assets", assets.string(),
                                        "--script", dir.file("short.script").string()};
    // Asserted, because if the undamaged copy failed too, the non-zero exits expected below would
    // prove nothing.
    const auto clean = reliability::runIronIdle(args);
    ASSERT_EQ(clean.exitCode, 0) << clean.err;

    for (const BadAsset& b : badAssets()) {
        SCOPED_TRACE(std::string(b.file) + ": " + b.what);
        const auto file = assets / b.file;
        // Read before the damage: it is the input of `damage` and also what is restored
        // afterwards.
        const std::string original = readBytes(file);
        if (b.damage)
            writeBytes(file, b.damage(original));
        else
            std::filesystem::remove(file);

        // The result is kept and the file restored before the checks. The checks are expectations,
        // so one failing case does not stop the rest, and `SCOPED_TRACE` adds the file and the
        // damage to its report.
        const auto r = reliability::runIronIdle(args);
        writeBytes(file, original);
        // A signal means a crash, while a non-zero exit code alone means that the program chose to
        // stop. Both checks are needed to tell the two apart.
        EXPECT_EQ(r.signal, 0) << r.err;
        EXPECT_NE(r.exitCode, 0) << r.out;
        // The message has to be the very first thing on the error stream, so a warning printed
        // ahead of it also fails the case.
        EXPECT_EQ(r.err.rfind("iron-idle: ", 0), 0u) << r.err;
        // The bare file name is searched for: "levels/afk.json" passes with "afk.json", whatever
        // folder the message puts before it.
        EXPECT_NE(r.err.find(std::filesystem::path(b.file).filename().string()), std::string::npos) << r.err;
        // One message: the first line says it all, nothing follows a crash.
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    }
}

// remote_config.json stands in for a remote server: what it serves is
// fetched while the game runs, and a fetch that fails leaves the defaults
// in place. A damaged file therefore never stops the game.
TEST(BadAssetsTest, ADamagedRemoteConfigurationIsAFailedFetchTheGameSurvives) {
    // The fetch happens while the game runs, so the script has to keep the program going until the
    // failure has been reported. If it ended sooner, the check for the file's name would fail.
    testsupport::TempDir dir("iron-idle-remote");
    const auto assets = dir.path() / "assets";
    writeBytes(dir.file("short.script"), "wait 5\n");
    std::filesystem::copy(reliability::sourceAssets(), assets, std::filesystem::copy_options::recursive);
    const std::vector<std::string> args{"--headless", "--memory", "--assets", assets.string(),
                                        "--script", dir.file("short.script").string()};
    // Each case overwrites or removes the whole file, so nothing is restored between runs. The
    // third text is valid JSON with an array as the setting's value, which reaches the type check
    // instead of the syntax check.
    const struct {
        const char* what;
        const char* text; // nullptr: the file is missing
    } cases[] = {{"not JSON", "{\"Time_Inter\": "}, {"an array", "[1, 2]"}, {"a wrong type", "{\"Time_Inter\": []}"},
                 {"missing", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text)
            writeBytes(assets / "remote_config.json", c.text);
        else
            std::filesystem::remove(assets / "remote_config.json");
        // The expected exit is the reverse of the test above: the program ends normally with code
        // 0, yet its error output must still mention the file.
        const auto r = reliability::runIronIdle(args);
        EXPECT_EQ(r.signal, 0) << r.err;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Not without a word: the file is named.
        EXPECT_NE(r.err.find("remote_config.json"), std::string::npos) << r.err;
    }
}

} // namespace
