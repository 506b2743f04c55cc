// A model file that is missing or damaged: one message naming the file and
// what is wrong, a plain box in its place, and the game starts all the same.
#include "game/GameAssets.h"
#include "game/GameModels.h"
#include "headless/Runner.h"
#include "platform/Model.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace {

// Damages model files and checks that the failure stays contained. The first tests spoil the bytes
// of one shipped model in memory and expect the parser to refuse them with a one-line message. The
// fixture then spoils three files in a temporary copy of the assets, which is loaded directly to
// inspect the faults and boxes, and run through the headless game to count what is printed to
// cerr.
std::filesystem::path shippedAssets() {
    // Without the variable the path is relative to the working directory, so the tests must then
    // be started from the directory that holds assets.
    const char* src = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "assets";
}

std::vector<unsigned char> readBytes(const std::filesystem::path& file) {
    // Stream buffer iterators take the bytes raw, without skipping whitespace. A file that cannot
    // be opened gives an empty vector, not an error.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites the digits after the first `"key":` in the file's JSON chunk
// with as many 9s, keeping the length (and so the chunk) as it is.
std::vector<unsigned char> bumpFirstNumber(std::vector<unsigned char> bytes, const std::string& key) {
    const std::string text(bytes.begin(), bytes.end());
    std::size_t at = text.find("\"" + key + "\":");
    // When the key is absent the bytes come back unchanged, and the case then fails because the
    // file is accepted.
    if (at == std::string::npos) return bytes;
    // Skips the key, its two quotes and the colon: 4 + 3 = 7 characters for "mesh":. From there
    // "count":24 becomes "count":99, while a space after the colon would stop the loop before any
    // digit.
    at += key.size() + 3;
    while (at < bytes.size() && std::isdigit(bytes[at])) bytes[at++] = '9';
    return bytes;
}

struct DamageCase;
// Gtest finds this overload through the argument's namespace and prints the case by name instead
// of dumping its bytes.
void PrintTo(const DamageCase& c, std::ostream* os);

// The bytes go in by value and a new vector comes out, so the good file is not altered.
struct DamageCase {
    const char* name;
    std::function<std::vector<unsigned char>(std::vector<unsigned char>)> damage;
    const char* says; // a part of the message
};

// A .glb starts with a 12-byte header, followed by an 8-byte chunk header. Keeping 16 bytes
// therefore cuts inside the first chunk header, and the JSON begins at 12 + 8 = 20.
const DamageCase DAMAGE[] = {
    {"Empty", [](auto) { return std::vector<unsigned char>{}; }, "not a glTF binary"},
    {"Text", [](auto) { return std::vector<unsigned char>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}; },
     "not a glTF binary"},
    {"CutInHalf", [](auto b) { b.resize(b.size() / 2); return b; }, "damaged glTF"},
    {"CutInTheHeader", [](auto b) { b.resize(16); return b; }, "damaged glTF"},
    {"BrokenJson",
     [](auto b) {
         b[20] = 'x'; // the JSON chunk's opening brace
         return b;
     },
     "damaged glTF"},
    {"AccessorPastItsBuffer", [](auto b) { return bumpFirstNumber(std::move(b), "count"); }, ""},
    {"MeshThatDoesNotExist", [](auto b) { return bumpFirstNumber(std::move(b), "mesh"); }, "does not exist"},
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedModelTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedModelTest, IsRefusedWithOneMessageNamingTheFile) {
    const auto good = readBytes(shippedAssets() / "models" / "male.glb");
    // Guards the cases themselves: a missing file would read as empty, and the fixed offsets such
    // as byte 20 would lie outside it.
    ASSERT_GT(good.size(), 1000u);
    auto bad = GetParam().damage(good);
    auto m = engine::parseModel(bad, "models/male.glb");
    ASSERT_FALSE(m.ok()) << "a damaged file was taken";
    const std::string& message = m.error().message;
    EXPECT_EQ(message.rfind("models/male.glb: ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedModelTest, ::testing::ValuesIn(DAMAGE), testsupport::CaseName());

// The shipped assets with the male lifter missing, the gym cut short and
// one item's model replaced by text.
class DamagedAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(shippedAssets(), dir.file("assets"), std::filesystem::copy_options::recursive);
        std::filesystem::remove(dir.file("assets") / "models" / "male.glb");
        auto gym = readBytes(dir.file("assets") / "models" / "gym.glb");
        // A third of the file keeps its beginning, so it still starts like a .glb but ends too
        // early.
        gym.resize(gym.size() / 3);
        std::ofstream(dir.file("assets") / "models" / "gym.glb", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(gym.data()), static_cast<std::streamsize>(gym.size()));
        std::ofstream(dir.file("assets") / "models" / "items" / "tyre.glb", std::ios::trunc) << "not a model";
    }
    std::filesystem::path assets() const { return dir.file("assets"); }

    // As a member it exists before SetUp runs, and gtest builds a new fixture for each test.
    testsupport::TempDir dir{"iron-idle-damaged-models"};
};

TEST_F(DamagedAssetsTest, EachBadFileIsOneFaultAndABoxStandsIn) {
    auto loaded = game::loadGameAssets(assets());
    // Bad models do not make loading fail; they are reported through faults instead.
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const game::GameModels& models = *loaded->models;
    ASSERT_EQ(models.faults.size(), 3u);
    const std::string files[] = {"male.glb", "gym.glb", "tyre.glb"};
    for (const std::string& file : files) {
        int naming = 0;
        // Adds 1 for each fault that mentions the file. With three faults in all, one for each
        // file leaves none unaccounted for.
        for (const auto& f : models.faults) naming += f.find(file) != std::string::npos;
        EXPECT_EQ(naming, 1) << file;
    }
    for (const char* name : {"male", "gym", "tyre"}) {
        EXPECT_TRUE(models.isStandIn(name)) << name;
        // Six faces of two triangles each make 12.
        EXPECT_EQ(models.get(name).triangleCount(), 12u) << name; // a box
    }
    // the male lifter's box stands as tall as he would
    EXPECT_NEAR(models.get("male").restBounds().size().y, 1.8f, 0.1f);
    // The box must also stand on the ground and not be centred on the origin.
    EXPECT_NEAR(models.get("male").restBounds().min().y, 0.0f, 1e-4f);
    // Models whose files were left alone must still be the real ones.
    for (const char* name : {"female", "pink_dumbbell", "golden_barbell"}) {
        EXPECT_FALSE(models.isStandIn(name)) << name;
        EXPECT_GT(models.get(name).triangleCount(), 12u) << name;
    }
}

TEST_F(DamagedAssetsTest, TheGameStartsAndPlaysAfterTellingEachFaultOnce) {
    headless::ProgramOptions o;
    o.headless = true;
    o.assetsDir = assets();
    o.memoryStore = true;
    headless::Runner runner(o);
    std::ostringstream err;
    // Sends cerr into a string so the messages can be counted.
    auto* old = std::cerr.rdbuf(err.rdbuf());
    const auto started = runner.start();
    // Running on for 30 frames would show a fault that is told again during play.
    for (int i = 0; i < 30; ++i) runner.step();
    // Restored before the first ASSERT, which may return from the test and would leave cerr
    // writing to the destroyed err.
    std::cerr.rdbuf(old);
    ASSERT_TRUE(started.ok()) << started.error().message;
    const std::string text = err.str();
    for (const std::string file : {"male.glb", "gym.glb", "tyre.glb"}) {
        // Moving at one past each hit keeps find from returning the same place for ever.
        std::size_t count = 0, at = 0;
        while ((at = text.find(file, at)) != std::string::npos) ++count, ++at;
        EXPECT_EQ(count, 1u) << file << " in:\n" << text;
    }
    EXPECT_NE(text.find("a plain box stands in for it"), std::string::npos) << text;
}

} // namespace
