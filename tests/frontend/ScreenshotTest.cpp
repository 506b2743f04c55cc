// The window's renderer end to end: the program plays a script off screen
// under a virtual X server, writes screenshots with --screenshot, and the
// pictures are checked where the layout puts things. The default window is
// 540 x 960, half the 1080 x 1920 design size, so a design point (x, y)
// is the picture's pixel (x / 2, 960 - y / 2).

#include "support/TempDir.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <map>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A display for the window: the one the environment names, or a virtual X
// server started for the tests (and stopped after them).
class VirtualDisplay {
public:
    static std::optional<std::string> ensure(std::string& why) {
        const char* d = std::getenv("DISPLAY");
        if (d && *d) return std::string(d);
        if (_pid > 0) return _name;
        int fds[2];
        if (pipe(fds) != 0) {
            why = "no pipe for Xvfb";
            return std::nullopt;
        }
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            _pid = -1;
            why = "Xvfb cannot be started (is the xvfb package installed? scripts/setup.sh installs it)";
            return std::nullopt;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            stop();
            why = "Xvfb started but reported no display within 15 seconds";
            return std::nullopt;
        }
        _name = ":" + number;
        std::atexit(stop);
        return _name;
    }

private:
    static void stop() {
        if (_pid <= 0) return;
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
    }
    static inline pid_t _pid = -1;
    static inline std::string _name;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    struct Pixel {
        int r, g, b;
    };
    Pixel at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // The picture pixel of a design point.
    Pixel atDesign(float x, float y) const { return at(static_cast<int>(x / 2.0f), static_cast<int>(height - y / 2.0f)); }

    struct Box {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        int width() const { return right - left + 1; }
        int height() const { return bottom - top + 1; }
        bool empty() const { return right < left; }
    };
    // The box around the pixels of a region that pass `keep`.
    Box box(int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& keep) const {
        Box b;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (keep(at(x, y))) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }
};

bool green(Picture::Pixel p) { return p.g > 140 && p.g > p.r + 50 && p.g > p.b + 50; }
bool red(Picture::Pixel p) { return p.r > 170 && p.r > p.g + 90 && p.r > p.b + 90; }
bool gold(Picture::Pixel p) { return p.r > 180 && p.g > 140 && p.b < 110; }
bool nearWhite(Picture::Pixel p) { return p.r > 220 && p.g > 220 && p.b > 220; }
// The character's shirt (the male model's is blue; the mirror behind it is
// a greyer blue).
bool shirt(Picture::Pixel p) { return p.b > 70 && p.b > p.r + 60 && p.b > p.g + 40; }
// The female model's shirt is red (bluer than the wall's stripe, far less
// green than the skin).
bool redShirt(Picture::Pixel p) { return p.r > 110 && p.g < 60 && p.b > 15 && p.b < 90; }
// Hair and shorts are the darkest parts of the character.
bool veryDark(Picture::Pixel p) { return p.r < 40 && p.g < 40 && p.b < 45; }
// The red stripe along the back wall, a fixed-size part of the gym.
bool stripe(Picture::Pixel p) { return p.r > 110 && p.g < 60 && p.b < 40; }

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        auto display = VirtualDisplay::ensure(why);
        if (!display) GTEST_SKIP() << "no display for the window tests: " << why;
        _display = *display;
    }

    // Runs the program on `script` (none: only --after) and loads its screenshot.
    Picture shoot(const std::string& name, const std::string& script, double after = 0.0,
                  const std::string& extra = "") {
        const auto png = _dir.file(name + ".png");
        std::string command = "DISPLAY=" + _display + " '" IRON_IDLE_PROGRAM "' --memory --seed 7 --assets '" +
                              assets() + "' --screenshot '" + png.string() + "' --after " + std::to_string(after) +
                              extra;
        if (!script.empty()) {
            const auto file = _dir.file(name + ".script");
            std::ofstream(file) << script;
            command += " --script '" + file.string() + "'";
        }
        const int rc = std::system((command + " >/dev/null").c_str());
        EXPECT_EQ(rc, 0) << command;
        Picture p;
        int channels = 0;
        unsigned char* data = stbi_load(png.string().c_str(), &p.width, &p.height, &channels, 4);
        if (!data) {
            ADD_FAILURE() << png << " was not written as a PNG";
            return p;
        }
        p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
        stbi_image_free(data);
        EXPECT_EQ(p.width, 540);
        EXPECT_EQ(p.height, 960);
        return p;
    }

    static std::string assets() {
        const char* src = std::getenv("IRON_SOURCE_DIR");
        return (std::filesystem::path(src ? src : ".") / "assets").string();
    }

    static std::string lifts(int count) {
        std::string s = "type NameInput Big\ntap StartButton\nwait 1\n";
        for (int i = 0; i < count; ++i) s += "tap LiftButton\nwait 0.6\n";
        // The gain icons fly off before the picture.
        return s + "wait 1.5\n";
    }

    std::string _display;
    testsupport::TempDir _dir{"iron-idle-shots"};
};

TEST_F(ScreenshotTest, CreationScreenBeforeStart) {
    const Picture p = shoot("creation", "");
    if (p.rgba.empty()) return;
    // The START button (design centre 540, 230; its face left of the label),
    // the MALE and FEMALE buttons (420 high), the white name field (540,
    // 1520) and the gold title.
    EXPECT_TRUE(green(p.atDesign(400, 240)));
    EXPECT_FALSE(green(p.atDesign(540, 600)));
    EXPECT_TRUE(nearWhite(p.atDesign(380, 1520)));
    EXPECT_FALSE(p.box(40, 70, 500, 150, gold).empty()) << "the title is drawn in gold";
    // The character stands in the middle, between the field and the buttons.
    const auto body = p.box(150, 240, 390, 700, shirt);
    ASSERT_FALSE(body.empty());
    EXPECT_NEAR((body.left + body.right) / 2, 270, 20);
}

TEST_F(ScreenshotTest, AfterStartTheHudShowsMoneyLiftAndCharacter) {
    const Picture p = shoot("started", lifts(0));
    if (p.rgba.empty()) return;
    // The money text: gold, left-aligned from design x 130 at y 1830.
    const auto money = p.box(60, 20, 270, 70, gold);
    ASSERT_FALSE(money.empty());
    EXPECT_GT(money.left, 30); // right of the coin icon's middle
    // The lift control: a red circle at design (540, 260), its label in the middle.
    EXPECT_TRUE(red(p.atDesign(540, 260 + 100)));
    EXPECT_TRUE(red(p.atDesign(540 - 100, 260)));
    EXPECT_FALSE(red(p.atDesign(540 - 160, 260))) << "the lift control is 260 wide";
    // No creation screen any more.
    EXPECT_FALSE(green(p.atDesign(540, 230)));
    const auto body = p.box(150, 240, 390, 700, shirt);
    ASSERT_FALSE(body.empty());
    EXPECT_NEAR((body.left + body.right) / 2, 270, 20);
}

// The camera fits the character each time it grows, so the body is
// measured against itself and the gym: the shirt's width (shoulders and
// upper arms) against the figure's height (hair to shorts), and that height
// in stripe thicknesses (a fixed size of the back wall).
TEST_F(ScreenshotTest, MuscleWidensTheShouldersAndTheBodyGrowsAgainstTheGym) {
    const Picture before = shoot("lean", lifts(0));
    const Picture after = shoot("bulky", lifts(80));
    if (before.rgba.empty() || after.rgba.empty()) return;
    auto measure = [](const Picture& p) {
        const auto torso = p.box(150, 240, 390, 600, shirt);
        // The column near the middle stays clear of the UI and the mat.
        const auto figure = p.box(255, 250, 285, 580, veryDark);
        const auto band = p.box(2, 0, 8, 600, stripe);
        return std::make_tuple(torso, figure, band);
    };
    const auto [torso0, figure0, band0] = measure(before);
    const auto [torso1, figure1, band1] = measure(after);
    ASSERT_FALSE(torso0.empty() || torso1.empty() || figure0.empty() || figure1.empty() || band0.empty() ||
                 band1.empty());
    const double broad0 = static_cast<double>(torso0.width()) / figure0.height();
    const double broad1 = static_cast<double>(torso1.width()) / figure1.height();
    EXPECT_GT(broad1, broad0 * 1.15) << "the muscle shape widens the shoulders and arms";
    const double tall0 = static_cast<double>(figure0.height()) / band0.height();
    const double tall1 = static_cast<double>(figure1.height()) / band1.height();
    EXPECT_GT(tall1, tall0 * 1.1) << "the body grows against the gym";
}

// However far the bot's game has grown the lifter (a few feet after half an
// hour, hundreds after two and eight hours), the world behind it above the
// floor shows things of its size, never one flat colour: the two bands
// beside the lifter, between the HUD's side buttons, from the top bar down
// to the floor.
TEST_F(ScreenshotTest, ABotsGameShowsAWorldAboveTheFloorAtEverySize) {
#ifdef IRON_SANITIZED_BUILD
    // An unoptimised, instrumented build plays the bot some hundred times
    // slower: it checks the drawing of a grown world once, at half an hour;
    // the plain build checks every size.
    const std::vector<int> games{30};
#else
    const std::vector<int> games{30, 120, 480};
#endif
    for (const int minutes : games) {
        const Picture p = shoot("bot" + std::to_string(minutes), "", 0.0, " --bot --minutes " + std::to_string(minutes));
        if (p.rgba.empty()) return;
        std::map<int, int> buckets; // colours in steps of 16 per channel
        std::vector<int> light;
        for (int y = 90; y < 560; ++y)
            for (int x = 110; x < 430; ++x) {
                if (x >= 200 && x < 340) continue; // the lifter
                const Picture::Pixel c = p.at(x, y);
                ++buckets[(c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)];
                light.push_back(c.r + c.g + c.b);
            }
        const int pixels = static_cast<int>(light.size());
        const auto common = std::count_if(buckets.begin(), buckets.end(),
                                          [&](const auto& b) { return b.second * 200 > pixels; });
        EXPECT_GE(common, 6) << minutes << " min: colours that each cover half a percent of the bands";
        std::sort(light.begin(), light.end());
        EXPECT_GT(light[pixels * 95 / 100] - light[pixels * 5 / 100], 90) << minutes << " min: light and dark in it";
    }
}

// The creation screen shows each model in turn: two different bodies, not
// one recoloured (the female one is narrower at the shoulders and shorter).
TEST_F(ScreenshotTest, MaleAndFemaleBodiesDiffer) {
    const Picture male = shoot("male", "");
    const Picture female = shoot("female", "tap FemaleButton\nwait 0.5\n");
    if (male.rgba.empty() || female.rgba.empty()) return;
    const auto blue = male.box(150, 240, 390, 600, shirt), red = female.box(150, 240, 390, 600, redShirt);
    ASSERT_FALSE(blue.empty() || red.empty());
    EXPECT_TRUE(female.box(150, 240, 390, 600, shirt).empty()) << "the male body is hidden";
    EXPECT_LT(red.width(), blue.width()) << "narrower shoulders";
    const auto top = [](const Picture& p) { return p.box(230, 200, 310, 600, veryDark).top; };
    EXPECT_GT(top(female), top(male)) << "the female model is shorter";
}

// Every item's picture is rendered from its own model: each cell of the
// picture atlas has the item in it, and no two cells look alike.
TEST_F(ScreenshotTest, EveryItemPictureDiffersFromEveryOther) {
    const auto atlas = _dir.file("atlas.png");
    shoot("pictures", "", 0.0, " --item-pictures '" + atlas.string() + "'");
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(atlas.string().c_str(), &p.width, &p.height, &channels, 4);
    ASSERT_NE(data, nullptr) << atlas << " was not written";
    p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    constexpr int CELL = 128;
    const int columns = p.width / CELL, rows = p.height / CELL;
    std::vector<std::vector<float>> cells;
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < columns; ++cx) {
            std::vector<float> c;
            int covered = 0;
            for (int y = 0; y < CELL; ++y)
                for (int x = 0; x < CELL; ++x) {
                    const std::size_t i = (static_cast<std::size_t>(cy * CELL + y) * p.width + cx * CELL + x) * 4;
                    const float a = p.rgba[i + 3] / 255.0f;
                    covered += a > 0.5f;
                    for (int k = 0; k < 3; ++k) c.push_back(p.rgba[i + k] * a);
                    c.push_back(a);
                }
            if (covered == 0) continue; // the atlas's unused cells
            EXPECT_GT(covered, CELL * CELL / 50) << "cell " << cx << "," << cy << " shows its item";
            cells.push_back(std::move(c));
        }
    EXPECT_EQ(cells.size(), 16u) << "one picture per item model";
    // Two pictures differ where one shows the item and the other not, or
    // both do in clearly different colours: a tenth of the pixels either
    // one covers, at least.
    for (std::size_t a = 0; a < cells.size(); ++a)
        for (std::size_t b = a + 1; b < cells.size(); ++b) {
            int either = 0, different = 0;
            for (std::size_t i = 0; i < cells[a].size(); i += 4) {
                const bool ca = cells[a][i + 3] > 0.5f, cb = cells[b][i + 3] > 0.5f;
                if (!ca && !cb) continue;
                ++either;
                const float d = std::abs(cells[a][i] - cells[b][i]) + std::abs(cells[a][i + 1] - cells[b][i + 1]) +
                                std::abs(cells[a][i + 2] - cells[b][i + 2]);
                different += ca != cb || d > 60.0f;
            }
            EXPECT_GT(different, either / 10) << "pictures " << a << " and " << b;
        }
}

// Every item picture reads on the card it is shown on (the item frame's
// face, rgb 38, 43, 61): it covers a fair part of its cell, reaching across
// most of it, and most of its pixels stand off the card's colour, the dark
// iron and rubber ones included.
TEST_F(ScreenshotTest, EveryItemPictureStandsOffItsCardAndFillsItsCell) {
    const auto atlas = _dir.file("atlas.png");
    shoot("pictures", "", 0.0, " --item-pictures '" + atlas.string() + "'");
    int width = 0, height = 0, channels = 0;
    unsigned char* data = stbi_load(atlas.string().c_str(), &width, &height, &channels, 4);
    ASSERT_NE(data, nullptr) << atlas << " was not written";
    const std::vector<unsigned char> rgba(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    constexpr int CELL = 128;
    const float card[3] = {38.0f, 43.0f, 61.0f};
    int shown = 0;
    for (int cy = 0; cy < height / CELL; ++cy)
        for (int cx = 0; cx < width / CELL; ++cx) {
            int covered = 0, standing = 0, left = CELL, right = -1, top = CELL, bottom = -1;
            for (int y = 0; y < CELL; ++y)
                for (int x = 0; x < CELL; ++x) {
                    const unsigned char* px = &rgba[(static_cast<std::size_t>(cy * CELL + y) * width + cx * CELL + x) * 4];
                    const float a = px[3] / 255.0f;
                    if (a < 0.5f) continue;
                    ++covered;
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
                    float d2 = 0.0f; // the picture over the card, against the card
                    for (int k = 0; k < 3; ++k) {
                        const float over = px[k] * a + card[k] * (1.0f - a);
                        d2 += (over - card[k]) * (over - card[k]);
                    }
                    standing += d2 > 45.0f * 45.0f;
                }
            if (covered == 0) continue; // the atlas's unused cells
            ++shown;
            const std::string cell = "cell " + std::to_string(cx) + "," + std::to_string(cy);
            EXPECT_GT(covered, CELL * CELL / 20) << cell << " covers a fair part of it";
            EXPECT_GT(std::max(right - left, bottom - top), CELL * 45 / 100) << cell << " reaches across it";
            EXPECT_GT(standing, covered * 2 / 5) << cell << ": " << standing << " of " << covered
                                                 << " pixels stand off the card";
        }
    EXPECT_EQ(shown, 16);
}

// The item pictures are drawn the first time a frame shows one: the bag,
// opened after the start, shows the equipped item's picture, shaded from
// its model, where an undrawn atlas would leave the panel plain.
TEST_F(ScreenshotTest, TheBagShowsTheItemPictureDrawnWhenFirstShown) {
    const Picture bag = shoot("bag", lifts(0) + "tap BagButton\nwait 1\n");
    if (bag.rgba.empty()) return;
    // BagItemImage: 180 x 180 design units around (290, 560).
    int lo = 255 * 3, hi = 0;
    for (float y = 500.0f; y <= 620.0f; y += 6.0f)
        for (float x = 230.0f; x <= 350.0f; x += 6.0f) {
            const auto p = bag.atDesign(x, y);
            lo = std::min(lo, p.r + p.g + p.b);
            hi = std::max(hi, p.r + p.g + p.b);
        }
    EXPECT_GT(hi - lo, 150) << "the item's picture is shaded light to dark (" << lo << " to " << hi << ")";
}

TEST_F(ScreenshotTest, PopupIsDrawnOverTheHud) {
    const Picture hud = shoot("hud", lifts(0));
    const Picture popup = shoot("popup", lifts(0) + "tap UpgradeButton\nwait 1\n");
    if (hud.rgba.empty() || popup.rgba.empty()) return;
    // The panel (980 x 1100 at the centre) is dark where the character was,
    // between its first two rows' cards.
    const auto centre = popup.atDesign(540, 1080);
    EXPECT_LT(centre.r + centre.g + centre.b, 120);
    EXPECT_TRUE(popup.box(150, 240, 390, 700, shirt).empty()) << "the panel covers the character";
    EXPECT_FALSE(popup.box(100, 200, 440, 300, gold).empty()) << "the panel's gold title";
    // Outside the panel the HUD is still there, dimmed: the coin of the money counter.
    const auto lit = hud.atDesign(90, 1830), dimmed = popup.atDesign(90, 1830);
    EXPECT_TRUE(gold(lit));
    EXPECT_LT(dimmed.r, lit.r * 0.6);
    EXPECT_GT(dimmed.r, dimmed.b + 30) << "still gold under the dim";
}

// SELL's orange face stands on its darker lip; held, the face drops onto
// the lip's place (the whole face lower by the lip's height).
TEST_F(ScreenshotTest, AHeldButtonDropsOntoItsLip) {
    const std::string start = "type NameInput Big\ntap StartButton\nwait 2\nclose-popups\nwait 1\n";
    // Without the press squash, so only the drawn key's own drop is measured.
    const Picture up = shoot("released", start, 0.0, " --no-effects");
    const Picture down = shoot("held", start + "press 230 200\nframes 2\n", 0.0, " --no-effects");
    if (up.rgba.empty() || down.rgba.empty()) return;
    // The face, its highlight included; the lip and the border are darker.
    auto face = [](Picture::Pixel p) { return p.r > 195 && p.r > p.g + 50 && p.g > 70; };
    auto lip = [](Picture::Pixel p) { return p.r > 110 && p.r < 170 && p.r > p.g + 40 && p.b < 60; };
    // The button: design (230, 200), 300 x 130, so picture x 40..190, y
    // 827..893; measured right of its label, clear of the icon and text.
    const auto released = up.box(172, 815, 182, 905, face), held = down.box(172, 815, 182, 905, face);
    ASSERT_FALSE(released.empty());
    ASSERT_FALSE(held.empty());
    EXPECT_NEAR(released.top, 829, 3);
    EXPECT_GE(held.top - released.top, 4) << "the held face is lower";
    EXPECT_LE(held.top - released.top, 9);
    EXPECT_NEAR(held.bottom - released.bottom, held.top - released.top, 2) << "at its own height";
    EXPECT_TRUE(lip(up.at(177, released.bottom + 4))) << "a darker lip under the released face";
    EXPECT_FALSE(lip(down.at(177, released.bottom + 4))) << "no lip under the held one";
}

// The window's own files, damaged: the program stops with one message that
// names the file and what is wrong, before it draws anything.
TEST_F(ScreenshotTest, ADamagedFontOrIconFileIsNamed) {
    const auto assets = _dir.path() / "assets";
    std::filesystem::copy(ScreenshotTest::assets(), assets, std::filesystem::copy_options::recursive);
    using Damage = std::string (*)(std::string original);
    const struct {
        const char* file;
        Damage damage; // nullptr: the file is missing
        const char* says;
    } cases[] = {
        {"fonts/Dosis-ExtraBold.atlas", [](std::string) { return std::string("not a font at all"); },
         "not a baked font atlas"},
        {"fonts/Dosis-ExtraBold.atlas", nullptr, "cannot be read"},
        // Every 7th byte from 64 to 4000 overwritten: sizes and metrics stay
        // plausible, and the labels would draw blank.
        {"fonts/Dosis-ExtraBold.atlas",
         [](std::string bytes) {
             for (std::size_t i = 64; i < 4000 && i < bytes.size(); i += 7) bytes[i] = '\x5a';
             return bytes;
         },
         "do not match its checksum"},
        {"ui/icons.json", [](std::string) { return std::string("{\"image\": "); }, "not valid JSON"},
        {"ui/icons.json", nullptr, "cannot be read"},
        {"ui/icons.png", [](std::string) { return std::string("\x89PNG but no more"); }, "not a PNG picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = assets / c.file;
        std::ifstream in(file, std::ios::binary);
        const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        if (c.damage) std::ofstream(file, std::ios::binary) << c.damage(original);
        else std::filesystem::remove(file);
        const auto err = _dir.file("err.txt");
        const std::string command = "DISPLAY=" + _display + " '" IRON_IDLE_PROGRAM "' --memory --assets '" +
                                    assets.string() + "' --screenshot '" + _dir.file("x.png").string() +
                                    "' --after 0.1 >/dev/null 2>'" + err.string() + "'";
        const int rc = std::system(command.c_str());
        std::ofstream(file, std::ios::binary) << original;
        std::ifstream e(err);
        const std::string said((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
        EXPECT_NE(rc, 0) << said;
        EXPECT_EQ(said.rfind("iron-idle: ", 0), 0u) << said;
        EXPECT_NE(said.find(file.string()), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// The gain of a finished lift is drawn in the muscle colour beside the
// lifter, with its sparks; the same frame without effects lacks them.
bool muscle(Picture::Pixel p) { return p.r > 200 && p.g > 80 && p.g < 150 && p.b > 50 && p.b < 120; }

TEST_F(ScreenshotTest, AFinishedLiftIsDrawnWithItsGainAndSparksOnlyWithEffects) {
    const std::string script = "type NameInput Big\ntap StartButton\nwait 1\ntap LiftButton\nframes 54\n";
    const Picture with = shoot("lift-effects", script);
    const Picture without = shoot("lift-plain", script, 0.0, " --no-effects");
    if (with.rgba.empty() || without.rgba.empty()) return;
    // Beside the lifter's shoulders and hands (picture x 270 to 480, y 280 to 560).
    auto count = [](const Picture& p) {
        int n = 0;
        for (int y = 280; y < 560; ++y)
            for (int x = 270; x < 480; ++x) n += muscle(p.at(x, y)) ? 1 : 0;
        return n;
    };
    const int drawn = count(with), plain = count(without);
    EXPECT_GT(drawn, plain + plain / 3) << "muscle-coloured pixels with effects " << drawn << ", without " << plain;
}

} // namespace
