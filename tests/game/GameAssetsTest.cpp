// The scene data files: the shipped ones load, and each kind of mistake in
// them gives a message naming the file and the entry at fault.
#include "game/GameAssets.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Uses IRON_SOURCE_DIR as the root when it is set. Otherwise the path is relative to the current
// directory, so a run without the variable must start in the folder that holds assets.
std::filesystem::path shippedAssets() {
    const char* src = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "assets";
}

TEST(GameAssets, ShippedAssetsLoad) {
    auto a = game::loadGameAssets(shippedAssets());
    ASSERT_TRUE(a.ok()) << a.error().message;
    // With 15 items the last index is 14, so 5, 10 and the last are three different items.
    EXPECT_GE(a->items.size(), 15u) << "index 5, 10 and the last item must all be reachable";
    EXPECT_EQ(a->items[0].cost, 0.0f);
    // Starts at 1 because each item is compared with the one before it. Both comparisons are
    // strict, so neighbours with equal cost or equal muscleGain fail.
    for (std::size_t i = 1; i < a->items.size(); ++i) {
        EXPECT_GT(a->items[i].cost, a->items[i - 1].cost) << "item " << i;
        EXPECT_GT(a->items[i].muscleGain, a->items[i - 1].muscleGain) << "item " << i;
    }
}

TEST(GameAssets, MissingFolderIsNamed) {
    auto a = game::loadGameAssets("/nonexistent/assets");
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error().message, "/nonexistent/assets: the assets folder does not exist");
}

// Owns its strings because withSecond returns a temporary; a const char* into it would dangle
// before the test ran.
struct BadCatalogue {
    std::string json;
    std::string message;
};

class ItemCatalogueErrors : public ::testing::TestWithParam<BadCatalogue> {};

// Valid by itself, so in the cases built with withSecond the only mistake lies in item 1.
constexpr const char* ITEM0 = R"({"id":0,"name":"A","model":"dumbbell","image":"a","muscleGain":1,"liftSpeed":0,"cost":0})";

TEST_P(ItemCatalogueErrors, NameTheFileAndTheItem) {
    auto r = game::parseItemCatalogue(GetParam().json, "items.json");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, GetParam().message);
}

// withSecond("3") gives [ITEM0,3]: the argument is pasted in as raw JSON, so it need not be an
// object.
std::string withSecond(const char* second) { return std::string("[") + ITEM0 + "," + second + "]"; }

// The one-item case has an item with nearly all its fields absent, yet expects the message about
// the count: the array's size is judged before its entries. The "spoon" case spells out the model
// kinds in order, so adding, renaming or moving a kind means editing that text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemCatalogueErrors,
    ::testing::Values(
        BadCatalogue{"{}", "items.json: must be a JSON array of items, not object"},
        BadCatalogue{"[]", "items.json: needs at least two items (the starting item and one to buy), has 0"},
        BadCatalogue{"[{\"id\":0}]", "items.json: needs at least two items (the starting item and one to buy), has 1"},
        BadCatalogue{withSecond("3"), "items.json: item 1: must be a JSON object, not number"},
        BadCatalogue{withSecond(R"({"id":1,"name":"B","model":"dumbbell","image":"b","muscleGain":2,"liftSpeed":0})"),
                     "items.json: item 1: missing \"cost\""},
        BadCatalogue{withSecond(R"({"id":1,"name":"B","model":"dumbbell","image":"b","muscleGain":2,"liftSpeed":0,"cost":-5})"),
                     "items.json: item 1: \"cost\" must be 0 or more"},
        BadCatalogue{withSecond(R"({"id":1,"name":"B","model":"dumbbell","image":"b","muscleGain":"2","liftSpeed":0,"cost":5})"),
                     "items.json: item 1: \"muscleGain\" must be a number, not string"},
        BadCatalogue{withSecond(R"({"id":1,"name":"B","model":"dumbbell","image":"b","muscleGain":0,"liftSpeed":0,"cost":5})"),
                     "items.json: item 1: \"muscleGain\" must be above 0"},
        BadCatalogue{withSecond(R"({"id":1,"name":"","model":"dumbbell","image":"b","muscleGain":1,"liftSpeed":0,"cost":5})"),
                     "items.json: item 1: \"name\" must not be empty"},
        BadCatalogue{withSecond(R"({"id":1,"name":"B","model":"spoon","image":"b","muscleGain":1,"liftSpeed":0,"cost":5})"),
                     "items.json: item 1: \"model\" \"spoon\" is not a known model kind (dumbbell, kettlebell, "
                     "medicine_ball, plate, barbell, sandbag, tyre, anvil, stone, log, girder, golden_barbell, "
                     "pink_dumbbell, steel_dumbbell, heavy_kettlebell, short_barbell, olympic_barbell, giant_plate)"}),
    testsupport::CaseName());

TEST(ItemCatalogue, NotJsonNamesTheFile) {
    auto r = game::parseItemCatalogue("[{", "items.json");
    ASSERT_FALSE(r.ok());
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means the
    // message has this prefix. What follows it is left unchecked.
    EXPECT_EQ(r.error().message.rfind("items.json: not valid JSON: ", 0), 0u) << r.error().message;
}

// edit is pasted between the CameraController section and the closing brace, so a non-empty one
// has to begin with a comma; the empty one leaves the section out altogether.
struct BadSettings {
    const char* edit;  // replaces the whole "AdManager" section
    const char* message;
};

class SceneSettingsErrors : public ::testing::TestWithParam<BadSettings> {};

TEST_P(SceneSettingsErrors, NameTheSectionAndTheSetting) {
    const std::string text = std::string(R"({"screen":{"width":1080,"height":1920},
        "GameManager":{"BlendShapeConfig":2.5,"isGainMuscle":true},
        "iconMuscleFly":{"_speed":300,"_lifeTime":1},
        "OfferController":{"_timeOffer":30,"afkMultiplier":3},
        "CameraController":{"_senstivity":50,"cameraDistance":2.5})") +
                             GetParam().edit + "}";
    auto r = game::parseSceneSettings(text, "scene.json");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, GetParam().message);
}

// The cases go from the outside in: section absent, section of the wrong type, setting of the
// wrong type, setting absent. In the last two the other settings are valid, so one mistake decides
// the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneSettingsErrors,
    ::testing::Values(BadSettings{"", "scene.json: missing section \"AdManager\""},
                      BadSettings{R"(,"AdManager":[])", "scene.json: section \"AdManager\" must be a JSON object"},
                      BadSettings{R"(,"AdManager":{"adsBanner":1,"adsOpen":true,"interTimerMax":120})",
                                  "scene.json: AdManager: \"adsBanner\" must be true or false, not number"},
                      BadSettings{R"(,"AdManager":{"adsBanner":true,"adsOpen":true})",
                                  "scene.json: AdManager: missing \"interTimerMax\""}), testsupport::CaseName());

} // namespace
