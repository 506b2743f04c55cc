#include "headless/Bot.h"

#include "game/SceneNames.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"
#include "headless/EconomyTrace.h"
#include "headless/Runner.h"
#include "headless/UiDriver.h"
#include "platform/services/AppStateNotifier.h"
#include "platform/services/LocalAdNetwork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <ostream>
#include <string>

namespace headless {

namespace n = game::names;

namespace {

class Bot {
public:
    Bot(Runner& runner, std::ostream& out, BotOptions options = {})
        : _r(runner), _out(out), _ui(runner.engine(), [&runner] { runner.step(); }), _options(options),
          _player(options.player.value_or(playerFor(options.style))) {}

    int play(double minutes, const std::function<bool(int)>& everyMinute) {
        const double end = _r.gameTime() + minutes * 60.0;
        double nextSummary = _r.gameTime() + 60.0;
        int minute = 0;
        const BotPlayer& p = _player;
        _nextAway = p.awayMinutes > 0.0 ? _r.gameTime() + p.sessionMinutes * 60.0 : INFINITY;
        _tapPeriod = p.tapRate > 0.0 ? 1.0 / p.tapRate : INFINITY;
        _nextTap = p.tapRate > 0.0 ? _r.gameTime() : INFINITY;
        // The bot looks at the screen at least every GLANCE seconds, and at
        // every tap when it taps faster than that.
        const double period = std::min(GLANCE, _tapPeriod);
        double nextStep = _r.gameTime();
        if (_options.trace) _options.trace->begin(_r);
        while (_r.gameTime() < end) {
            act();
            // Steps keep to a fixed timetable, whatever the frames an action took.
            nextStep = std::max(nextStep + period, _r.gameTime() - period);
            if (nextStep - _r.gameTime() > 1e-9)
                _r.advance(nextStep - _r.gameTime());
            else
                _r.step();
            if (_options.trace) _options.trace->observe(_r);
            if (!sane()) {
                _out << "bot: the game reached an impossible state at " << _r.gameTime() << " s\n";
                return 1;
            }
            if (_r.gameTime() + 1e-9 >= nextSummary) {
                summary(++minute);
                nextSummary += 60.0;
                if (everyMinute && !everyMinute(minute)) return 1;
            }
        }
        if (_options.trace) _options.trace->end(_r);
        return 0;
    }

private:
    static constexpr double GLANCE = 1.0 / 3.0; // how often a player looks at the screen, in seconds

    // Whether the object `name` is shown. The bot looks at the same few
    // dozen objects several times a second, so each is found once (shown or
    // not) and then read through its handle; they live as long as the scene.
    bool shown(const std::string& name) {
        // An empty handle is searched again on the next call, so an object that did not exist at
        // the first look can still be found later. The price is a walk through the roots each time
        // for a name that is absent.
        auto it = _objects.find(name);
        if (it == _objects.end() || !it->second) {
            engine::Object* found = nullptr;
            engine::Engine& e = _r.engine();
            for (std::size_t i = 0; i < e.rootCount() && !found; ++i)
                found = e.root(i).name() == name ? &e.root(i) : e.root(i).findChild(name);
            it = _objects.insert_or_assign(name, engine::Handle<engine::Object>(found)).first;
        }
        return it->second && it->second->activeInHierarchy();
    }

    // True means that the tap was sent, not that it had an effect: the driver's result is dropped.
    // Callers use it to choose a fallback.
    bool tapIf(const char* name) {
        if (!shown(name) || !_ui.canTap(name)) return false;
        (void)_ui.tap(name);
        return true;
    }

    // Whether the player watches the video offered now: the share
    // `videos` of the offers, spread evenly (every other one at 0.5).
    bool watchesVideo() {
        _videoCredit += _player.videos;
        if (_videoCredit < 1.0 - 1e-9) return false;
        _videoCredit -= 1.0;
        return true;
    }

    // A full-screen ad covers the whole game: a player waits for its end.
    bool adOnScreen() {
        auto* ads = _r.engine().services().get<engine::LocalAdNetwork>();
        return ads && ads->showing();
    }

    void act() {
        engine::Engine& e = _r.engine();
        if (adOnScreen()) return;
        if (shown(n::CreationScreen)) {
            (void)_ui.type(n::NameInput, "Bot");
            tapIf(n::StartButton);
            return;
        }
        // Pop-ups first: they cover the HUD. The no-video and no-internet
        // notices come first of all: they open over the other pop-ups.
        if (tapIf(n::NoVideoCloseButton) || tapIf(n::NoInternetCloseButton)) return;
        if (shown(n::OfflinePopup)) {
            // The choice is made once per pop-up. A multiplied claim whose
            // tap met no video (the same tap may have opened a timed
            // interstitial) is tried once more, then the plain claim.
            if (!_claimChosen) {
                _claimChosen = true;
                _claimWithVideo = watchesVideo();
                _claimTries = 0;
            }
            if (_claimWithVideo && _claimTries < 2) {
                ++_claimTries;
                if (tapIf(n::OfflineClaimX3Button)) return;
            }
            tapIf(n::OfflineClaimButton);
            return;
        }
        _claimChosen = false;
        for (const char* p : {n::PopupX2, n::PopupAuto, n::PopupDual, n::NextItemPopup}) {
            if (shown(p)) {
                tapIf((std::string(p) + (watchesVideo() ? "Watch" : "Close")).c_str());
                return;
            }
        }
        if (shown(n::RatePopup)) {
            if (!tapIf(n::RateSubmitButton)) tapIf(n::RateCloseButton);
            if (shown(n::RatePopup)) tapIf(n::RateCloseButton);
            return;
        }
        if (tapIf(n::BagCloseButton)) return;

        GameManager* gm = GameManager::Instant();
        ItemManager* im = ItemManager::Instant();
        PlayerController* player = gm ? gm->player() : nullptr;
        if (!gm || !im || !player) return;

        // Leave the game after each session, and come back later.
        if (_r.gameTime() >= _nextAway) {
            _nextAway = _r.gameTime() + _player.sessionMinutes * 60.0;
            auto* notifier = e.services().get<engine::AppStateNotifier>();
            notifier->report(engine::AppState::Background);
            _r.advance(0.1);
            advanceWallClock(_player.awayMinutes * 60.0);
            notifier->report(engine::AppState::Foreground);
            return;
        }

        // Buy the next item as soon as it is affordable.
        if (const itemDataRef next = im->nextItemData(); next && gm->currentMoney() >= next->cost) {
            const int before = im->maxItemIndex();
            if (tapIf(n::BuyButton) && im->maxItemIndex() > before && _options.trace)
                _options.trace->boughtItem(im->maxItemIndex());
            return;
        }
        // Upgrades: when the badge shows, buy the cheapest affordable level
        // that costs at most a third of the next item, so the bot still
        // saves for the items (any level once the last item is owned).
        if (UpgradeManager* um = UpgradeManager::Instant();
            _player.upgrades && um && um->notiCount() > 0 && _r.gameTime() >= _nextUpgrade) {
            _nextUpgrade = _r.gameTime() + 5.0;
            const itemDataRef next = im->nextItemData();
            const float limit = next ? next->cost / 3.0f : gm->currentMoney();
            int cheapest = -1;
            float cost = 0.0f;
            for (int i = 0; i < UpgradeManager::TRACK_COUNT; ++i) {
                itemUpgrade* row = um->row(UpgradeManager::track(static_cast<std::size_t>(i)));
                if (!row || row->atLastLevel() || row->cost() > gm->currentMoney() || row->cost() > limit) continue;
                if (cheapest < 0 || row->cost() < cost) {
                    cheapest = i;
                    cost = row->cost();
                }
            }
            if (cheapest >= 0 && tapIf(n::UpgradeButton)) {
                itemUpgrade* row = um->row(UpgradeManager::track(static_cast<std::size_t>(cheapest)));
                const int before = row->itemLevel();
                tapIf((std::string(UPGRADE_TRACKS[static_cast<std::size_t>(cheapest)].rowName) + "Buy").c_str());
                if (row->itemLevel() > before && _options.trace) _options.trace->boughtLevel(cheapest, row->itemLevel());
                tapIf(n::UpgradeCloseButton);
                return;
            }
        }
        // Offers from the HUD, every couple of minutes.
        if (_r.gameTime() >= _nextOffer) {
            _nextOffer = _r.gameTime() + 120.0;
            for (const char* b : {n::OfferX2Button, n::OfferAutoButton, n::OfferDualButton})
                if (shown(b) && _ui.canTap(b) && watchesVideo() && tapIf(b)) return;
        }
        // Sell once the muscle would buy something, or every 20 seconds.
        const float sellAt = std::max(20.0f, im->nextItemData() ? im->nextItemData()->cost * 0.25f : 20.0f);
        if (player->weight() >= sellAt || (_r.gameTime() - _lastSale > 20.0 && player->weight() > 0.0f)) {
            if (tapIf(n::SellButton)) _lastSale = _r.gameTime();
            return;
        }
        // The lift control, at the player's tapping rate.
        if (_r.gameTime() + 1e-9 >= _nextTap) {
            _nextTap = std::max(_nextTap + _tapPeriod, _r.gameTime() - GLANCE);
            if (tapIf(n::LiftButton) && _options.trace) _options.trace->tapped();
        }
    }

    // With a clock of another kind the cast gives null and nothing moves.
    void advanceWallClock(double seconds) {
        // The game is away: only the wall clock moves.
        if (auto* c = dynamic_cast<engine::ManualClock*>(&_r.engine().clock()))
            c->advance(std::chrono::duration<double>(seconds));
    }

    // Catches infinity and NaN only; a negative or huge finite number passes. A missing manager or
    // player passes too, as there is nothing to measure.
    bool sane() const {
        GameManager* gm = GameManager::Instant();
        if (gm && !std::isfinite(gm->currentMoney())) return false;
        if (gm && gm->player() && !std::isfinite(gm->player()->weight())) return false;
        return true;
    }

    void summary(int minute) {
        GameManager* gm = GameManager::Instant();
        ItemManager* im = ItemManager::Instant();
        UpgradeManager* um = UpgradeManager::Instant();
        OfferController* oc = OfferController::Instant();
        PlayerController* p = gm ? gm->player() : nullptr;
        char line[256];
        // The line names the first three tracks' levels.
        std::array<int, UpgradeManager::TRACK_COUNT> levels{};
        if (um) levels = um->levels();
        std::snprintf(line, sizeof line,
                      "minute %3d: money %.1f, weight %.1f, scale %.2f, item %d of %d, levels speed %d earn %d "
                      "offline %d, offers%s%s%s",
                      minute, gm ? gm->currentMoney() : 0.0f, p ? p->weight() : 0.0f, p ? p->height() : 0.0f,
                      im ? im->maxItemIndex() : 0, im ? static_cast<int>(im->itemDataList().size()) - 1 : 0,
                      levels[0], levels[1], levels[2], oc && oc->isX2() ? " x2" : "", oc && oc->isAutoTap() ? " auto" : "",
                      oc && oc->isDual() ? " dual" : (oc && (oc->isX2() || oc->isAutoTap()) ? "" : " none"));
        _out << line << "\n";
    }

    Runner& _r;
    std::ostream& _out;
    UiDriver _ui;
    std::map<std::string, engine::Handle<engine::Object>> _objects;
    double _nextAway = INFINITY;
    double _nextUpgrade = 0.0;
    double _nextOffer = 90.0;
    double _lastSale = 0.0;
    double _tapPeriod = INFINITY;
    double _nextTap = 0.0;
    double _videoCredit = 0.0;
    bool _claimChosen = false;    // the open offline pop-up's claim is chosen...
    bool _claimWithVideo = false; // ...multiplied by a video, or not
    int _claimTries = 0;
    BotOptions _options;
    BotPlayer _player;
};

} // namespace

// Compares with the names botStyleName() gives, so the two directions cannot disagree. The match
// is exact, case included, and a new style must join this list to be found.
std::optional<BotStyle> botStyleNamed(std::string_view name) {
    for (BotStyle s : {BotStyle::Taps, BotStyle::Upgrades, BotStyle::All})
        if (name == botStyleName(s)) return s;
    return std::nullopt;
}

const char* botStyleName(BotStyle style) {
    switch (style) {
    case BotStyle::Taps:
        return "taps";
    case BotStyle::Upgrades:
        return "upgrades";
    case BotStyle::All:
        break;
    }
    return "all";
}

BotPlayer playerFor(BotStyle style) {
    BotPlayer p;
    p.upgrades = style != BotStyle::Taps;
    if (style != BotStyle::All) {
        p.videos = 0.0;
        p.awayMinutes = 0.0;
    }
    return p;
}

std::string describe(const BotPlayer& p) {
    std::ostringstream s;
    s.precision(6);
    if (p.tapRate > 0.0)
        s << "taps " << p.tapRate << " times a second";
    else
        s << "never taps (automatic lifts only)";
    s << (p.upgrades ? ", buys upgrade levels" : ", buys no upgrade levels");
    if (p.videos <= 0.0)
        s << ", watches no videos";
    else if (p.videos >= 1.0)
        s << ", watches every video offered";
    else
        s << ", watches " << p.videos * 100.0 << " % of the videos offered";
    if (p.awayMinutes > 0.0)
        s << ", plays " << p.sessionMinutes << " min and leaves for " << p.awayMinutes << " min";
    else
        s << ", never leaves the game";
    return s.str();
}

int runBot(Runner& runner, double minutes, std::ostream& out) { return Bot(runner, out).play(minutes, {}); }

int runBot(Runner& runner, double minutes, std::ostream& out, const std::function<bool(int minute)>& everyMinute) {
    return Bot(runner, out).play(minutes, everyMinute);
}

int runBot(Runner& runner, double minutes, std::ostream& out, const BotOptions& options,
           const std::function<bool(int minute)>& everyMinute) {
    return Bot(runner, out, options).play(minutes, everyMinute);
}

} // namespace headless
