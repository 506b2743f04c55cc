// A game whose models' geometry comes after its start (the page fetches the
// lifters' and the items' geometry files while the game runs): it builds
// the very scene of a game that read every model whole, and it plays the
// same, frame for frame, before any geometry has come.
#include "game/GameAssets.h"
#include "game/GameModels.h"
#include "game/GameScene.h"
#include "platform/BakedModel.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/MeshRenderer.h"
#include "platform/SkinnedMeshRenderer.h"
#include "platform/services/InAppReview.h"
#include "platform/services/LocalServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path shippedAssets() {
    const char* src = std::getenv("IRON_SOURCE_DIR");
    return fs::path(src ? src : IRON_TEST_SOURCE_TREE) / "assets";
}

void write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The shipped assets with every model baked in place of its .glb, as the web
// build ships them.
fs::path bakedAssets(const testsupport::TempDir& dir) {
    const fs::path assets = dir.file("assets");
    fs::copy(shippedAssets(), assets, fs::copy_options::recursive);
    std::vector<fs::path> glbs;
    for (const auto& e : fs::recursive_directory_iterator(assets / "models"))
        if (e.path().extension() == ".glb") glbs.push_back(e.path());
    for (const fs::path& glb : glbs) {
        auto model = engine::loadModel(glb);
        EXPECT_TRUE(model.ok()) << model.error().message;
        if (!model) continue;
        const engine::BakedModel baked = engine::bakeModel(*model);
        fs::path target = glb;
        target.replace_extension(engine::BAKED_MODEL_EXTENSION);
        write(target, baked.model);
        write(engine::bakedGeometryFile(target), baked.geometry);
        fs::remove(glb);
    }
    return assets;
}

// Every object of the scene in order, with what the game and a tester's
// script can see of it: its place in the tree, whether it is active, its
// transform, and the boxes and mesh names of its renderers and colliders.
void describe(const engine::Object& o, const std::string& path, std::ostringstream& out) {
    const std::string here = path + "/" + o.name();
    const auto v = [&](glm::vec3 x) { out << ' ' << x.x << ',' << x.y << ',' << x.z; };
    out << here << (o.activeSelf() ? " on" : " off");
    v(o.localPosition());
    const glm::quat q = o.localRotation();
    out << ' ' << q.w << ',' << q.x << ',' << q.y << ',' << q.z;
    v(o.localScale());
    if (const auto* r = o.getComponent<engine::MeshRenderer>()) {
        out << " mesh " << r->mesh;
        v(r->localBounds.center);
        v(r->localBounds.extents);
    }
    if (const auto* r = o.getComponent<engine::SkinnedMeshRenderer>()) {
        out << " skinned " << r->mesh;
        v(r->localBounds.center);
        v(r->localBounds.extents);
    }
    if (const auto* c = o.getComponent<engine::BoxCollider>()) {
        out << " box";
        v(c->center);
        v(c->size);
    }
    out << '\n';
    for (std::size_t i = 0; i < o.childCount(); ++i) describe(o.child(i), here, out);
}

std::string describe(engine::Engine& e) {
    std::ostringstream out;
    out << std::setprecision(9);
    for (std::size_t i = 0; i < e.rootCount(); ++i) describe(e.root(i), "", out);
    return out.str();
}

// The scene of a game of the assets in `dir`, its save set by `save`, as
// built and after every 30 of 90 frames; `check` looks at its models.
std::vector<std::string> play(const fs::path& dir, game::GeometryTiming timing,
                              const std::function<void(engine::PreferenceStore&)>& save,
                              const std::function<void(const game::GameModels&)>& check) {
    auto assets = game::loadGameAssets(dir, timing);
    EXPECT_TRUE(assets.ok()) << assets.error().message;
    if (!assets) return {};
    check(*assets->models);
    // One game at a time: the game's managers are the program's.
    engine::Engine e;
    e.log().setSink(std::make_shared<engine::CapturingLogSink>());
    save(e.prefs());
    engine::installLocalServices(e);
    e.services().set<engine::InAppReviewService>(std::make_shared<engine::LocalInAppReview>(e.time()));
    auto built = game::buildGameScene(e, *assets);
    EXPECT_TRUE(built.ok()) << built.error().message;
    std::vector<std::string> seen = {describe(e)};
    for (int i = 0; i < 3; ++i) {
        engine::runFixedFrames(e, 30);
        seen.push_back(describe(e));
    }
    return seen;
}

class DeferredGeometry : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir{"iron-idle-deferred-geometry"};
        whole = new fs::path(bakedAssets(*dir));
        // The page's start: every model file, and of the geometry only the room's.
        later = new fs::path(dir->file("later"));
        fs::copy(*whole, *later, fs::copy_options::recursive);
        for (const auto& e : fs::recursive_directory_iterator(*later / "models"))
            if (e.path().extension() == engine::BAKED_GEOMETRY_EXTENSION && e.path().stem() != "gym") deferred.push_back(e.path());
        for (const fs::path& f : deferred) fs::remove(f);
    }
    static void TearDownTestSuite() {
        delete later;
        delete whole;
        delete dir;
        deferred.clear();
    }

    static testsupport::TempDir* dir;
    static fs::path* whole;
    static fs::path* later;
    static std::vector<fs::path> deferred;
};

testsupport::TempDir* DeferredGeometry::dir = nullptr;
fs::path* DeferredGeometry::whole = nullptr;
fs::path* DeferredGeometry::later = nullptr;
std::vector<fs::path> DeferredGeometry::deferred;

TEST_F(DeferredGeometry, TheModelsWithoutTheirGeometryBuildAndPlayTheSameScene) {
    ASSERT_FALSE(deferred.empty());
    struct Save {
        const char* name;
        std::function<void(engine::PreferenceStore&)> save;
    };
    const Save saves[] = {
        {"a new player", [](engine::PreferenceStore&) {}},
        {"a returning female player holding an item", [](engine::PreferenceStore& p) {
             p.setInt("PLAYER_MODEL", 1);
             p.setString("NAME", "Sofia");
             p.setFloat("MUSCLE", 40.0f);
             p.setInt("CURRENT_ITEM", 2);
             p.setInt("MAXID_ITEM", 3);
         }},
    };
    for (const Save& s : saves) {
        const auto whole = play(*DeferredGeometry::whole, game::GeometryTiming::AtStart, s.save, [](const game::GameModels& m) {
            EXPECT_TRUE(m.faults.empty()) << m.faults.front();
            EXPECT_TRUE(m.later.empty());
        });
        const auto waiting = play(*later, game::GeometryTiming::Later, s.save, [](const game::GameModels& m) {
            EXPECT_TRUE(m.faults.empty()) << m.faults.front();
            // Both lifters and every item wait for their geometry; the room does not.
            EXPECT_EQ(m.later.size(), deferred.size());
            for (const char* name : {"male", "female", "kettlebell"})
                EXPECT_NE(std::find(m.later.begin(), m.later.end(), name), m.later.end()) << name;
            EXPECT_FALSE(m.get("gym").geometryToCome);
            EXPECT_TRUE(m.get("female").geometryToCome);
        });
        ASSERT_EQ(whole.size(), 4u);
        ASSERT_EQ(waiting.size(), 4u);
        for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(whole[i], waiting[i]) << s.name << ", frame " << 30 * i;
    }
}

TEST_F(DeferredGeometry, AModelWaitingForItsGeometryIsWholeWhenItComesOrNamesTheFileOnce) {
    auto waiting = game::loadGameAssets(*later, game::GeometryTiming::Later);
    ASSERT_TRUE(waiting.ok()) << waiting.error().message;
    auto read = game::loadGameAssets(*whole, game::GeometryTiming::Later);
    ASSERT_TRUE(read.ok()) << read.error().message;
    const game::GameModels& models = *waiting->models;
    // Where the geometry file is there at the start, it is read with the model.
    EXPECT_TRUE(read->models->later.empty());

    // The file came: the model whole, as it reads at the start.
    const fs::path female = models.geometryFile("female");
    EXPECT_EQ(female, *later / "models" / "female.mesh");
    fs::copy_file(*whole / "models" / "female.mesh", female);
    auto arrived = models.readGeometry("female");
    fs::remove(female);
    ASSERT_TRUE(arrived.ok()) << arrived.error().message;
    EXPECT_FALSE((*arrived)->geometryToCome);
    EXPECT_GT((*arrived)->triangleCount(), 1000u);
    EXPECT_EQ((*arrived)->triangleCount(), read->models->get("female").triangleCount());
    EXPECT_TRUE((*arrived)->extent() == models.get("female").extent());

    // Missing, damaged, of another model: one message naming the file, and the box.
    struct Case {
        const char* name;
        const char* file; // copied in as the geometry, or none
        const char* says;
    };
    const Case cases[] = {
        {"missing", nullptr, "male.mesh"},
        {"cut short", "cut", "male.mesh: not the geometry"},
        {"another model's", "female.mesh", "male.mesh: not the geometry"},
    };
    for (const Case& c : cases) {
        const fs::path male = models.geometryFile("male");
        if (c.file && std::string_view(c.file) == "cut") {
            std::ifstream in(*whole / "models" / "male.mesh", std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            write(male, bytes.substr(0, bytes.size() / 2));
        } else if (c.file) {
            fs::copy_file(*whole / "models" / c.file, male);
        }
        auto damaged = models.readGeometry("male");
        fs::remove(male);
        ASSERT_FALSE(damaged.ok()) << c.name;
        const std::string& message = damaged.error().message;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find("a plain box stands in for it"), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    EXPECT_FALSE(models.readGeometry("gym").ok()) << "the room's geometry came with it";
    EXPECT_GT(game::GameModels::standIn("male").triangleCount(), 0u);
}

} // namespace
