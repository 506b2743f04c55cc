// The money is the sum of every sale and purchase, whatever a finger does:
// long runs of random taps on every button that can be tapped, double taps
// and a sale followed at once by a purchase, checked after every frame
// against a ledger kept from what the player sees.
//
// The ledger: money changes only in the frame in which a tap is released,
// and then by exactly what that tap did: a sale pays the weight the
// character had at the end of the frame before (a click is handled before
// any lift of its frame finishes, and nothing else adds weight while no ad
// is on screen), a purchase costs the next item's cost or the cost the
// upgrade row showed. Every other frame leaves the money as it was, free
// unlocks included. Each change is computed in 32-bit floats in the order
// the game makes it, so the comparison is exact.
#include "core/SavedProgress.h"
#include "game/SceneNames.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/PlayerController.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"
#include "headless/Runner.h"
#include "headless/UiDriver.h"
#include "platform/Handle.h"
#include "platform/services/AppStateNotifier.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/ui/Button.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

namespace {

namespace n = game::names;

std::filesystem::path shippedAssets() {
    const char* src = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "assets";
}

class RandomFinger {
public:
    RandomFinger(headless::Runner& runner, std::uint32_t seed)
        : _r(runner), _rng(seed), _ui(runner.engine(), [this] { frame(); }) {}

    // Plays `minutes` of game time; stops at the first frame that breaks
    // the ledger (a test failure names it).
    void play(double minutes) {
        engine::Engine& e = _r.engine();
        (void)_ui.type(n::NameInput, "Finger");
        tap(n::StartButton);
        ASSERT_NE(GameManager::Instant()->player(), nullptr);
        _ledger = GameManager::Instant()->currentMoney();
        look();
        const double end = _r.gameTime() + minutes * 60.0;
        double nextAway = _r.gameTime() + 180.0;
        while (_r.gameTime() < end && !::testing::Test::HasFailure()) {
            if (adOnScreen()) { // a finger cannot reach the game under a full-screen ad
                wait(0.25);
                continue;
            }
            if (!GameManager::Instant()->player()) { // after a reset of the progress: a new character
                (void)_ui.type(n::NameInput, "Again");
                tap(n::StartButton);
                ++_resets;
                continue;
            }
            if (_r.gameTime() >= nextAway) { // now and then away for ten minutes
                nextAway = _r.gameTime() + 180.0;
                auto* notifier = e.services().get<engine::AppStateNotifier>();
                notifier->report(engine::AppState::Background);
                frame();
                if (auto* c = dynamic_cast<engine::ManualClock*>(&e.clock())) c->advance(std::chrono::minutes(10));
                notifier->report(engine::AppState::Foreground);
                frame();
                continue;
            }
            const std::vector<std::string> buttons = tappable();
            if (buttons.empty()) {
                wait(0.1);
                continue;
            }
            const double r = unit();
            if (r < 0.3) {
                tap(n::LiftButton); // so that sales are worth something
            } else if (r < 0.45) {
                tap(n::SellButton); // a sale, and at once whatever else
                tap(pick(buttons));
            } else {
                const std::string& b = pick(buttons);
                tap(b);
                if (unit() < 0.3) tap(b); // a double tap
            }
            if (unit() < 0.5) wait(unit() * 0.4);
            ++_actions;
        }
    }

    int actions() const { return _actions; }
    int sales() const { return _sales; }
    int purchases() const { return _purchases; }
    int resets() const { return _resets; }

private:
    // What the player saw at the end of the last frame.
    struct Seen {
        engine::Handle<ItemManager> items; // the scene's catalogue: gone after a reset
        float weight = 0.0f;
        int maxItemIndex = 0;
        std::array<int, UpgradeManager::TRACK_COUNT> levels{};
        std::array<float, UpgradeManager::TRACK_COUNT> costs{};
    };

    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(_rng); }
    const std::string& pick(const std::vector<std::string>& v) {
        return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(_rng)];
    }

    bool adOnScreen() const {
        auto* ads = dynamic_cast<engine::LocalAdNetwork*>(_r.engine().services().get<engine::AdMediationService>());
        return ads && ads->showing();
    }

    // The names of the shown buttons a finger can tap now.
    std::vector<std::string> tappable() const {
        engine::Engine& e = _r.engine();
        std::set<std::string> names;
        for (std::size_t i = 0; i < e.rootCount(); ++i) {
            std::vector<engine::Button*> found;
            e.root(i).getComponentsInChildren<engine::Button>(found, false);
            for (engine::Button* b : found) names.insert(b->object().name());
        }
        std::vector<std::string> out;
        for (const std::string& name : names)
            if (_ui.canTap(name)) out.push_back(name);
        return out;
    }

    void tap(const std::string& name) {
        if (!_ui.canTap(name) || adOnScreen()) return;
        engine::Object* o = _r.engine().find(name);
        auto* button = o ? o->getComponent<engine::Button>() : nullptr;
        _recent.push_back(name);
        if (_recent.size() > 6) _recent.erase(_recent.begin());
        _tapped = name;
        _clicks = button && button->interactable;
        _tapFrame = 0;
        (void)_ui.tap(name);
        _tapped.clear();
    }

    void wait(double seconds) {
        const double end = _r.gameTime() + seconds;
        while (_r.gameTime() < end) frame();
    }

    void frame() {
        // A pop-up that opened over the button between the press and the
        // release (the offers' routine opens them at random moments) takes
        // the release: the button is not clicked.
        if (!_tapped.empty() && _tapFrame == 1 && !_ui.canTap(_tapped)) _clicks = false;
        _r.step();
        const bool released = !_tapped.empty() && ++_tapFrame == 2;
        check(released && _clicks ? _tapped : std::string());
        look();
    }

    // The ledger after a frame in which `clicked` (or nothing) was clicked.
    void check(const std::string& clicked) {
        GameManager* gm = GameManager::Instant();
        ItemManager* im = ItemManager::Instant();
        UpgradeManager* um = UpgradeManager::Instant();
        // A confirmed reset of the progress starts a new game: a new scene
        // (new managers of the progression) and a ledger from nothing.
        if (!_seen.items) {
            _ledger = 0.0f;
            _seen = Seen{};
        }
        float expected = _ledger;
        if (clicked == n::SellButton) {
            expected = expected + _seen.weight;
            ++_sales;
        }
        if (!clicked.empty()) {
            for (int k = _seen.maxItemIndex + 1; k <= im->maxItemIndex(); ++k) {
                expected = expected - im->itemDataList()[static_cast<std::size_t>(k)]->cost;
                ++_purchases;
            }
            for (std::size_t i = 0; i < _seen.levels.size() && i < um->_upgradeButton.size(); ++i)
                if (itemUpgrade* row = um->_upgradeButton[i].get(); row && row->itemLevel() > _seen.levels[i]) {
                    expected = expected - _seen.costs[i];
                    ++_purchases;
                }
        }
        const float money = gm->currentMoney();
        const float saved = _r.engine().prefs().getFloat(SavedProgress::MONEY, -1.0f);
        ASSERT_EQ(money, expected) << "at " << _r.gameTime() << " s, after "
                                   << (clicked.empty() ? std::string("a frame without a click") : "a click on " + clicked)
                                   << " (action " << _actions << "; the last taps " << recent() << ")";
        ASSERT_EQ(saved, money) << "the saved money at " << _r.gameTime() << " s, after " << recent();
        _ledger = expected;
    }

    void look() {
        GameManager* gm = GameManager::Instant();
        UpgradeManager* um = UpgradeManager::Instant();
        _seen.weight = gm->player() ? gm->player()->weight() : 0.0f;
        _seen.items = engine::Handle<ItemManager>(ItemManager::Instant());
        _seen.maxItemIndex = ItemManager::Instant()->maxItemIndex();
        for (std::size_t i = 0; i < _seen.levels.size() && i < um->_upgradeButton.size(); ++i)
            if (itemUpgrade* row = um->_upgradeButton[i].get()) {
                _seen.levels[i] = row->itemLevel();
                _seen.costs[i] = row->cost();
            }
    }

    std::string recent() const {
        std::string out;
        for (const std::string& name : _recent) out += (out.empty() ? "" : ", ") + name;
        return out;
    }

    headless::Runner& _r;
    std::mt19937 _rng;
    std::vector<std::string> _recent;
    headless::UiDriver _ui;
    float _ledger = 0.0f;
    Seen _seen;
    std::string _tapped;
    bool _clicks = false;
    int _tapFrame = 0;
    int _actions = 0, _sales = 0, _purchases = 0, _resets = 0;
};

struct LedgerCase {
    const char* name;
    bool cheapItems; // a catalogue where purchases come every few sales
    std::uint64_t seed;
    double minutes;
};

class MoneyLedgerTest : public ::testing::TestWithParam<LedgerCase> {};

TEST_P(MoneyLedgerTest, RandomTapsOnEveryButtonNeverLoseOrInventMoney) {
    const LedgerCase c = GetParam();
    testsupport::TempDir dir("iron-idle-ledger");
    headless::ProgramOptions o;
    o.headless = true;
    o.memoryStore = true;
    o.seed = c.seed;
    o.assetsDir = shippedAssets();
    if (c.cheapItems) {
        o.assetsDir = dir.file("assets");
        std::filesystem::copy(shippedAssets(), o.assetsDir, std::filesystem::copy_options::recursive);
        std::ofstream items(o.assetsDir / "items.json");
        items << "[";
        for (int k = 0; k < 16; ++k)
            items << (k ? "," : "") << R"({"id": )" << k << R"(, "name": "Item )" << k
                  << R"(", "model": "pink_dumbbell", "image": "item_00", "muscleGain": )" << 1.5 * (k + 1)
                  << R"(, "liftSpeed": 0, "cost": )" << (k == 0 ? 0.0 : 7.25 * k * k) << "}";
        items << "]";
    }
    headless::Runner runner(o);
    ASSERT_TRUE(runner.start().ok());
    RandomFinger finger(runner, static_cast<std::uint32_t>(c.seed));
    finger.play(c.minutes);
    RecordProperty("actions", finger.actions());
    RecordProperty("sales", finger.sales());
    RecordProperty("purchases", finger.purchases());
    RecordProperty("resets", finger.resets());
    EXPECT_GT(finger.sales(), 100) << "the run sold often enough to show anything";
    EXPECT_GT(finger.purchases(), 5) << "and bought";
}

INSTANTIATE_TEST_SUITE_P(Runs, MoneyLedgerTest,
                         ::testing::Values(LedgerCase{"ShippedTuning", false, 1, 120.0},
                                           LedgerCase{"CheapItems", true, 2, 120.0},
                                           LedgerCase{"CheapItemsOtherSeed", true, 3, 120.0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
