// The web build's way of reading assets, natively: this program links the
// web build's stand-ins for the glTF reader and the font baking
// (src/frontend/web/BakedOnly.cpp) in place of the real ones, as the web
// module does. A model or a font the build cannot read is named with what
// the build reads instead, through the errors every unreadable model or
// atlas takes; baked models and the baked atlas read as in every build.
#include "frontend/FontAtlas.h"
#include "frontend/FrameRenderer.h"
#include "game/GameModels.h"
#include "platform/BakedModel.h"
#include "platform/Model.h"
#include "support/CaseName.h"
#include "support/Models.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using testsupport::shippedAssetsDir;

struct RefusedCase {
    const char* name;
    std::filesystem::path file; // under the shipped assets
    std::function<std::optional<std::string>(const std::filesystem::path&)> read; // the error, if any
    const char* says;
};

template <typename T>
std::optional<std::string> errorOf(const engine::Result<T>& r) {
    return r ? std::nullopt : std::optional<std::string>(r.error().message);
}

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const RefusedCase REFUSED[] = {
    {"AGltfModel", "models/male.glb", [](const auto& f) { return errorOf(engine::loadModel(f)); },
     "this build reads baked models only (.model files"},
    {"AGltfItemModel", "models/items/tyre.glb", [](const auto& f) { return errorOf(engine::loadModel(f)); },
     "this build reads baked models only (.model files"},
    {"AFontOpened", frontend::UI_FONT_FILE, [](const auto& f) { return errorOf(frontend::FontAtlas::open(f)); },
     "this build reads a baked font atlas only (an .atlas file"},
    {"AFontBaked", frontend::UI_FONT_FILE, [](const auto& f) { return errorOf(frontend::FontAtlas::load(f)); },
     "this build reads a baked font atlas only (an .atlas file"},
};

class BakedOnlyRefusesTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(BakedOnlyRefusesTest, WithOneLineNamingTheFileAndWhatTheBuildReads) {
    const std::filesystem::path file = shippedAssetsDir() / GetParam().file;
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file; // a good file, refused for its kind alone
    const auto error = GetParam().read(file);
    ASSERT_TRUE(error) << "read " << file;
    EXPECT_EQ(error->rfind(file.string() + ": ", 0), 0u) << *error;
    EXPECT_NE(error->find(GetParam().says), std::string::npos) << *error;
    EXPECT_EQ(error->find('\n'), std::string::npos) << *error;
}

INSTANTIATE_TEST_SUITE_P(Files, BakedOnlyRefusesTest, ::testing::ValuesIn(REFUSED), testsupport::CaseName());

// A folder as the web build ships it, but for the lifters: the gym baked,
// and beside the lifters only their .glb files.
TEST(BakedOnlyBuild, ReadsBakedFilesAndStandsABoxInForAModelWithoutOne) {
    EXPECT_FALSE(engine::readsGltf());
    testsupport::TempDir dir{"iron-idle-baked-only"};
    const std::filesystem::path models = dir.file("models");
    std::filesystem::create_directories(models);
    for (const char* lifter : {"male.glb", "female.glb"})
        std::filesystem::copy_file(shippedAssetsDir() / "models" / lifter, models / lifter);
    const engine::Model room = engine::plainBoxModel({5.0f, 0.1f, 4.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, "gym");
    const engine::BakedModel baked = engine::bakeModel(room);
    std::ofstream(models / "gym.model", std::ios::binary) << baked.model;
    std::ofstream(models / "gym.mesh", std::ios::binary) << baked.geometry;

    const game::GameModels loaded = game::loadGameModels(dir.path(), {});
    EXPECT_FALSE(loaded.isStandIn("gym"));
    EXPECT_NEAR(loaded.get("gym").restBounds().size().x, 10.0f, 0.01f);
    ASSERT_EQ(loaded.faults.size(), 2u);
    for (const char* lifter : {"male", "female"}) {
        EXPECT_TRUE(loaded.isStandIn(lifter)) << lifter;
        const std::string baked = (models / (std::string(lifter) + ".model")).string();
        int naming = 0;
        for (const std::string& f : loaded.faults)
            naming += f.rfind(baked + ": ", 0) == 0 && f.find("a plain box stands in for it") != std::string::npos;
        EXPECT_EQ(naming, 1) << lifter;
    }
    EXPECT_NEAR(loaded.get("male").restBounds().size().y, 1.8f, 0.1f); // a box as tall as he would stand

    auto atlas = frontend::FontAtlas::open(shippedAssetsDir() / frontend::UI_FONT_ATLAS_FILE);
    ASSERT_TRUE(atlas) << atlas.error().message;
    EXPECT_GT((*atlas)->glyph(U'A').advance, 0.0f);
}

} // namespace
