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

#include <cmath>
#include <map>
#include <cstdio>
#include <ostream>
#include <string>

namespace headless {

namespace n = game::names;

namespace {

class Bot {
public:
    Bot(Runner& runner, std::ostream& out, BotOptions options = {})
        : _r(runner), _out(out), _ui(runner.engine(), [&runner] { runner.step(); }), _options(options) {}

    int play(double minutes, const std::function<bool(int)>& everyMinute) {
        const double end = _r.gameTime() + minutes * 60.0;
        double nextSummary = _r.gameTime() + 60.0;
        int minute = 0;
        if (_options.trace) _options.trace->begin(_r);
        while (_r.gameTime() < end) {
            act();
            _r.advance(TAP_PERIOD);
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
    static constexpr double TAP_PERIOD = 1.0 / 3.0; // a human tapping rate
    static constexpr double AWAY_EVERY = 15.0 * 60.0;
    static constexpr double AWAY_FOR = 20.0 * 60.0;

    // Whether the object `name` is shown. The bot looks at the same few
    // dozen objects several times a second, so each is found once (shown or
    // not) and then read through its handle; they live as long as the scene.
    bool shown(const std::string& name) {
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

    bool tapIf(const char* name) {
        if (!shown(name) || !_ui.canTap(name)) return false;
        (void)_ui.tap(name);
        return true;
    }

    void act() {
        engine::Engine& e = _r.engine();
        if (shown(n::CreationScreen)) {
            (void)_ui.type(n::NameInput, "Bot");
            tapIf(n::StartButton);
            return;
        }
        // Pop-ups first: they cover the HUD. The no-video and no-internet
        // notices come first of all: they open over the other pop-ups.
        if (tapIf(n::NoVideoCloseButton) || tapIf(n::NoInternetCloseButton)) return;
        const bool all = _options.style == BotStyle::All;
        if (shown(n::OfflinePopup)) {
            if (!all || !tapIf((++_claims % 2) ? n::OfflineClaimX3Button : n::OfflineClaimButton))
                tapIf(n::OfflineClaimButton);
            return;
        }
        for (const char* p : {n::PopupX2, n::PopupAuto, n::PopupDual, n::NextItemPopup}) {
            if (shown(p)) {
                tapIf((std::string(p) + (all ? "Watch" : "Close")).c_str());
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

        // Leave the game now and then, and come back later.
        if (all && _r.gameTime() >= _nextAway) {
            _nextAway = _r.gameTime() + AWAY_EVERY;
            auto* notifier = e.services().get<engine::AppStateNotifier>();
            notifier->report(engine::AppState::Background);
            _r.advance(0.1);
            advanceWallClock(AWAY_FOR);
            notifier->report(engine::AppState::Foreground);
            return;
        }

        // Buy the next item as soon as it is affordable.
        if (const itemDataRef next = im->nextItemData(); next && gm->currentMoney() >= next->cost) {
            if (tapIf(n::BuyButton)) ++_purchases;
            return;
        }
        // Upgrades: when the badge shows, buy the cheapest affordable level
        // that costs at most a third of the next item, so the bot still
        // saves for the items (any level once the last item is owned).
        if (UpgradeManager* um = UpgradeManager::Instant();
            _options.style != BotStyle::Taps && um && um->notiCount() > 0 && _r.gameTime() >= _nextUpgrade) {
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
                tapIf((std::string(UPGRADE_TRACKS[static_cast<std::size_t>(cheapest)].rowName) + "Buy").c_str());
                tapIf(n::UpgradeCloseButton);
                return;
            }
        }
        // Offers from the HUD, every couple of minutes.
        if (all && _r.gameTime() >= _nextOffer) {
            _nextOffer = _r.gameTime() + 120.0;
            for (const char* b : {n::OfferX2Button, n::OfferAutoButton, n::OfferDualButton})
                if (tapIf(b)) return;
        }
        // Sell once the muscle would buy something, or every 20 seconds.
        const float sellAt = std::max(20.0f, im->nextItemData() ? im->nextItemData()->cost * 0.25f : 20.0f);
        if (player->weight() >= sellAt || (_r.gameTime() - _lastSale > 20.0 && player->weight() > 0.0f)) {
            if (tapIf(n::SellButton)) _lastSale = _r.gameTime();
            return;
        }
        tapIf(n::LiftButton);
    }

    void advanceWallClock(double seconds) {
        // The game is away: only the wall clock moves.
        if (auto* c = dynamic_cast<engine::ManualClock*>(&_r.engine().clock()))
            c->advance(std::chrono::duration<double>(seconds));
    }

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
        int levels[3] = {0, 0, 0};
        if (um)
            for (int i = 0; i < 3 && i < static_cast<int>(um->_upgradeButton.size()); ++i)
                if (auto* row = um->_upgradeButton[i].get()) levels[i] = row->itemLevel();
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
    double _nextAway = AWAY_EVERY;
    double _nextUpgrade = 0.0;
    double _nextOffer = 90.0;
    double _lastSale = 0.0;
    int _claims = 0;
    int _purchases = 0;
    BotOptions _options;
};

} // namespace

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

int runBot(Runner& runner, double minutes, std::ostream& out) { return Bot(runner, out).play(minutes, {}); }

int runBot(Runner& runner, double minutes, std::ostream& out, const std::function<bool(int minute)>& everyMinute) {
    return Bot(runner, out).play(minutes, everyMinute);
}

int runBot(Runner& runner, double minutes, std::ostream& out, const BotOptions& options,
           const std::function<bool(int minute)>& everyMinute) {
    return Bot(runner, out, options).play(minutes, everyMinute);
}

} // namespace headless
