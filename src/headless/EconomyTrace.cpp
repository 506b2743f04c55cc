/*
 * Turns a bot run into JSON lines that show where muscle came from, when items and levels were
 * unlocked and what paid for them, and starts such a run from the command-line options. Growth
 * steps arrive through a subscription on the player and are split by source at once, while
 * reported purchases and offline claims wait in lists for the next observation. That observation
 * compares the item and level counters with the last ones seen, values what is new by the earnings
 * so far, and samples when due. Call begin first, since it sets the baselines for that comparison,
 * then observe, then end.
 */
#include "headless/EconomyTrace.h"

#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"
#include "headless/ProgramOptions.h"
#include "headless/Runner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

namespace headless {

namespace {

// The position in the result is the track index, which milestones passes to UpgradeManager::track.
// Without an upgrade manager it is empty, so no level is compared.
std::vector<int> currentLevels() {
    std::vector<int> levels;
    if (UpgradeManager* um = UpgradeManager::Instant())
        for (int level : um->levels()) levels.push_back(level);
    return levels;
}

} // namespace

EconomyTrace::EconomyTrace(std::ostream& out, std::uint64_t seed, BotStyle style, double samplePeriod)
    : EconomyTrace(out, seed, style, playerFor(style), samplePeriod) {}

EconomyTrace::EconomyTrace(std::ostream& out, std::uint64_t seed, BotStyle style, const BotPlayer& player,
                           double samplePeriod)
    : _out(out), _seed(seed), _style(style), _botPlayer(player), _samplePeriod(samplePeriod) {}

// The subscribed callback captures this, so it must not outlive the trace.
EconomyTrace::~EconomyTrace() {
    if (_player) _player->growth.unsubscribe(_growthToken);
}

// dump() without an indent keeps the object on one line, which the one-object-per-line format
// needs. JSON has no infinity or NaN, so such a number comes out as null.
void EconomyTrace::write(const nlohmann::json& line) { _out << line.dump() << "\n"; }

void EconomyTrace::begin(Runner& runner) {
    using nlohmann::json;
    json items = json::array();
    if (ItemManager* im = ItemManager::Instant()) {
        const auto& list = im->itemDataList();
        for (std::size_t i = 0; i < list.size(); ++i)
            items.push_back({{"index", i}, {"name", list[i]->name}, {"cost", list[i]->cost},
                             {"muscleGain", list[i]->muscleGain}});
        // What the game already had unlocked is the baseline; without it, the first observation
        // would report old items as new unlocks.
        _maxItem = im->maxItemIndex();
    }
    json tables = json::object();
    if (UpgradeManager* um = UpgradeManager::Instant())
        for (std::size_t t = 0; t < UpgradeManager::TRACK_COUNT; ++t) {
            json table = json::array();
            // A track without a row still gets its key, with an empty table.
            if (itemUpgrade* row = um->row(UpgradeManager::track(t)))
                for (const UpgradeLevel& level : row->dataLevels())
                    table.push_back({{"value", level.value}, {"cost", level.cost}});
            tables[UpgradeManager::upgradeKey(UpgradeManager::track(t))] = table;
        }
    _levels = currentLevels();
    write({{"type", "start"},
           {"seed", _seed},
           {"style", botStyleName(_style)},
           {"player",
            {{"tapRate", _botPlayer.tapRate},
             {"upgrades", _botPlayer.upgrades},
             {"sessionMinutes", _botPlayer.sessionMinutes},
             {"awayMinutes", _botPlayer.awayMinutes},
             {"videos", _botPlayer.videos},
             {"text", describe(_botPlayer)}}},
           {"assets", runner.assets().dir.string()},
           {"samplePeriod", _samplePeriod},
           {"items", items},
           {"levels", tables}});
    // Subscribes before the first sample, because the sample reads the weight through _player.
    watchPlayer();
    sample(runner);
}

// Follows the player in play, which may not exist yet or may be replaced during a run. It returns
// early for the player already watched, as a second subscription would count each growth step
// twice.
void EconomyTrace::watchPlayer() {
    GameManager* gm = GameManager::Instant();
    PlayerController* player = gm ? gm->player() : nullptr;
    if (!player || player == _player.get()) return;
    // The token belongs to the old player's signal, so this must happen before _player and
    // _growthToken are overwritten.
    if (_player) _player->growth.unsubscribe(_growthToken);
    _player = engine::Handle<PlayerController>(player);
    _growthToken = player->growth.subscribe([this](const PlayerController::GrowthStep& step) { grew(step); });
}

void EconomyTrace::grew(const PlayerController::GrowthStep& step) {
    // The flags are read at the step, as `earn` just was.
    const OfferController* oc = OfferController::Instant();
    double muscle = step.muscle;
    // Under x2, a step of 10 puts 5 into offer here and passes the other 5 on to be sorted below,
    // so the parts still add up to 10.
    if (oc && oc->isX2()) {
        _earned.offer += muscle / 2.0;
        muscle /= 2.0;
    }
    if (step.offline) {
        _earned.offline += muscle;
        // The claim added (shown amount x factor) x earn: the factor is
        // what the claim's video multiplied.
        const UpgradeManager* um = UpgradeManager::Instant();
        const double shown = oc ? oc->weightAfk() : 0.0;
        const double earn = um ? um->earn() : 0.0;
        // With nothing shown or no earn value there is nothing to divide by, and the claim counts
        // as not multiplied.
        const double factor = shown * earn > 0.0 ? step.gain / (shown * earn) : 1.0;
        // With 100 shown, an earn of 2 and a gain of 600, the factor is 3, and two thirds of the
        // muscle counts as added by the video. The margin of 0.001 keeps rounding noise from
        // passing as a multiplier. The muscle used is what was just added to offline, so this part
        // cannot outgrow that total.
        if (factor > 1.0 + 1e-3) _offlineByVideo += muscle * (factor - 1.0) / factor;
        // The step carries no game time here, so the claim waits for milestones to add its time
        // and type. It keeps the whole muscle of the step, before the x2 split.
        _pendingClaims.push_back({{"muscle", step.muscle}, {"factor", std::round(factor * 100.0) / 100.0}});
    } else {
        ++_lifts;
        // A lift started by a tap stays a tap lift even while auto-tap or both hands run; those
        // offers claim only the timer's lifts.
        if (!step.byTimer)
            _earned.tap += muscle;
        else if (oc && (oc->isAutoTap() || oc->isDual()))
            _earned.offer += muscle;
        else
            _earned.automatic += muscle;
    }
}

// Must be called before the observation that sees the unlock, or milestones will take the item as
// given by a video. The same holds for boughtLevel.
void EconomyTrace::boughtItem(int index) { _paidItems.push_back(index); }

void EconomyTrace::boughtLevel(int track, int level) { _paidLevels.emplace_back(track, level); }

// Shares one cost out over play, video and offline. With 200 earned, of which 30 from offers and
// 50 offline, 20 of that by video, a cost of 1000 splits into 250 video, 150 offline and 600 play.
void EconomyTrace::valued(double cost, bool paid) {
    if (!paid) {
        _value.video += cost;
        return;
    }
    const double total = _earned.total();
    // Money spent before any muscle was earned has no shares to follow and counts as play; this
    // also avoids dividing by zero.
    if (total <= 0.0) {
        _value.play += cost;
        return;
    }
    const double video = (_earned.offer + _offlineByVideo) / total;
    const double offline = (_earned.offline - _offlineByVideo) / total;
    _value.video += cost * video;
    _value.offline += cost * offline;
    _value.play += cost * (1.0 - video - offline);
}

// Writes the waiting claims, then the items and levels gained since the last call. An unlock that
// matches a reported purchase was paid with money; one without a match counts as a video's gift.
void EconomyTrace::milestones(Runner& runner) {
    const double t = runner.gameTime();
    for (nlohmann::json& claim : _pendingClaims) {
        claim["type"] = "offline";
        claim["time"] = t;
        write(claim);
    }
    _pendingClaims.clear();
    auto paid = [](auto& list, const auto& key) {
        const auto it = std::find(list.begin(), list.end(), key);
        if (it == list.end()) return false;
        // The match is removed so that one purchase accounts for one unlock only.
        list.erase(it);
        return true;
    };
    if (ItemManager* im = ItemManager::Instant()) {
        const auto& list = im->itemDataList();
        // Several items can open between two observations: from 2 to 4, this writes 3 and 4. The
        // size check keeps the index inside the catalogue.
        for (int i = _maxItem + 1; i <= im->maxItemIndex() && i < static_cast<int>(list.size()); ++i) {
            const itemData& item = *list[static_cast<std::size_t>(i)];
            const bool money = paid(_paidItems, i);
            valued(item.cost, money);
            write({{"type", "item"}, {"time", t}, {"index", i}, {"name", item.name}, {"cost", item.cost},
                   {"video", !money}});
        }
        // The mark never moves down, so an item is not reported twice.
        _maxItem = std::max(_maxItem, im->maxItemIndex());
    }
    const std::vector<int> levels = currentLevels();
    UpgradeManager* um = UpgradeManager::Instant();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const int before = i < _levels.size() ? _levels[i] : 0;
        const itemUpgrade* row = um ? um->row(UpgradeManager::track(i)) : nullptr;
        // A track that rose from 1 to 3 gives two lines, for levels 2 and 3, each with its own
        // cost from the table.
        for (int l = before + 1; l <= levels[i]; ++l) {
            const double cost = row ? row->dataLevels()[static_cast<std::size_t>(l)].cost : 0.0;
            const bool money = paid(_paidLevels, std::make_pair(static_cast<int>(i), l));
            valued(cost, money);
            write({{"type", "level"},
                   {"time", t},
                   {"track", UpgradeManager::upgradeKey(UpgradeManager::track(i))},
                   {"level", l},
                   {"cost", cost},
                   {"video", !money}});
        }
    }
    _levels = levels;
    _paidItems.clear();
    _paidLevels.clear();
}

void EconomyTrace::observe(Runner& runner) {
    watchPlayer();
    if (_player) _weightPeak = std::max(_weightPeak, _player->weight());
    milestones(runner);
    // The small tolerance lets a sample through when summed frame times end a hair short of the
    // due time.
    if (runner.gameTime() + 1e-9 >= _nextSample) sample(runner);
}

nlohmann::json EconomyTrace::totals() const {
    return {{"earned",
             {{"tap", _earned.tap}, {"automatic", _earned.automatic}, {"offer", _earned.offer},
              {"offline", _earned.offline}}},
            {"ads", _ads},
            {"revenueRecords", _revenueRecords},
            {"revenueUsd", _revenueUsd},
            {"impressionValueUsd", _impressionValueUsd},
            {"offlineByVideo", _offlineByVideo},
            {"taps", _taps},
            {"lifts", _lifts},
            {"value", {{"play", _value.play}, {"video", _value.video}, {"offline", _value.offline}}}};
}

// Reading the state with true consumes its events, so each is counted once and the counters hold
// running totals.
void EconomyTrace::sample(Runner& runner) {
    // The dump itself: its events are those since the previous sample.
    const nlohmann::json s = runner.state(true);
    for (const auto& ev : s["events"]) {
        const auto& params = ev["parameters"];
        if (ev["kind"] == "revenue") {
            ++_revenueRecords;
            // The state is const here, and reading a missing key from a const JSON object is
            // undefined, hence the contains check first.
            if (params.contains("revenue") && params["revenue"].is_number()) _revenueUsd += params["revenue"].get<double>();
        } else if (ev["name"] == "paid_ad_impression_value") {
            const std::string format = params.contains("ad_format") && params["ad_format"].is_string()
                                           ? params["ad_format"].get<std::string>()
                                           : std::string("unknown");
            ++_ads[format];
            if (params.contains("value") && params["value"].is_number())
                _impressionValueUsd += params["value"].get<double>();
        }
    }
    nlohmann::json line = {{"type", "sample"}};
    // A member the state left out, such as offers without their controller, is left out of the
    // sample too.
    for (const char* member : {"time", "money", "weight", "currentItemIndex", "maxItemIndex", "levels", "offers"})
        if (s.contains(member)) line[member] = s[member];
    const float weight = _player ? _player->weight() : 0.0f;
    line["weightPeak"] = std::max(_weightPeak, weight);
    // The next peak starts from the present weight, not from zero.
    _weightPeak = weight;
    line.update(totals());
    write(line);
    // The period runs from this sample, not from the time it was due: with a period of 10, a
    // sample at 10.02 puts the next at 20.02.
    _nextSample = runner.gameTime() + _samplePeriod;
}

void EconomyTrace::end(Runner& runner) {
    // Unlocks made since the last observation are written before the closing totals, so that these
    // include their value.
    watchPlayer();
    milestones(runner);
    sample(runner);
    nlohmann::json line = {{"type", "end"}, {"time", runner.gameTime()}};
    line.update(totals());
    write(line);
    _out.flush();
}

int runBotProgram(Runner& runner, const ProgramOptions& options, std::ostream& out) {
    const std::optional<BotStyle> style = botStyleNamed(options.botStyle);
    if (!style) {
        std::cerr << "iron-idle: --bot-style: no style named \"" << options.botStyle
                  << "\" (taps, upgrades or all)\n";
        return 2;
    }
    BotOptions bot;
    bot.style = *style;
    // The style's defaults come first, and the options given replace single parts of them.
    BotPlayer player = playerFor(*style);
    if (options.botTapRate) player.tapRate = *options.botTapRate;
    if (options.botSessions.size() == 2) {
        player.sessionMinutes = options.botSessions[0];
        player.awayMinutes = options.botSessions[1];
    }
    if (options.botVideos) player.videos = *options.botVideos;
    bot.player = player;
    if (!options.botTrace) {
        out << "bot: " << describe(player) << "\n";
        return runBot(runner, options.minutes, out, bot);
    }

    const std::filesystem::path& path = *options.botTrace;
    std::ofstream file(path, std::ios::trunc);
    if (!file) {
        std::cerr << "iron-idle: " << path.string() << ": the bot trace cannot be written (" << std::strerror(errno)
                  << ")\n";
        return 2;
    }
    out << "bot: " << describe(player) << "\n";
    int code = 0;
    {
        // The inner block ends the trace, and with it its subscription, before the file is
        // checked.
        EconomyTrace trace(file, options.seed, *style, player, options.botSample);
        bot.trace = &trace;
        code = runBot(runner, options.minutes, out, bot);
    }
    // Buffered output may fail only when it is flushed, so the stream is tested after this.
    file.flush();
    if (!file) {
        std::cerr << "iron-idle: " << path.string() << ": the bot trace could not be written in full\n";
        // A failure of the run itself outranks the trace's: code 1 stays 1, and 0 becomes 2.
        return code != 0 ? code : 2;
    }
    return code;
}

} // namespace headless
