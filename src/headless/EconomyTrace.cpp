#include "headless/EconomyTrace.h"

#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"
#include "headless/ProgramOptions.h"
#include "headless/Runner.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

namespace headless {

namespace {

std::vector<int> currentLevels() {
    std::vector<int> levels;
    if (UpgradeManager* um = UpgradeManager::Instant())
        for (int level : um->levels()) levels.push_back(level);
    return levels;
}

} // namespace

EconomyTrace::EconomyTrace(std::ostream& out, std::uint64_t seed, BotStyle style, double samplePeriod)
    : _out(out), _seed(seed), _style(style), _samplePeriod(samplePeriod) {}

EconomyTrace::~EconomyTrace() {
    if (_player) _player->growth.unsubscribe(_growthToken);
}

void EconomyTrace::write(const nlohmann::json& line) { _out << line.dump() << "\n"; }

void EconomyTrace::begin(Runner& runner) {
    using nlohmann::json;
    json items = json::array();
    if (ItemManager* im = ItemManager::Instant()) {
        const auto& list = im->itemDataList();
        for (std::size_t i = 0; i < list.size(); ++i)
            items.push_back({{"index", i}, {"name", list[i]->name}, {"cost", list[i]->cost},
                             {"muscleGain", list[i]->muscleGain}});
        _maxItem = im->maxItemIndex();
    }
    json tables = json::object();
    if (UpgradeManager* um = UpgradeManager::Instant())
        for (std::size_t t = 0; t < UpgradeManager::TRACK_COUNT; ++t) {
            json table = json::array();
            if (itemUpgrade* row = um->row(UpgradeManager::track(t)))
                for (const UpgradeLevel& level : row->dataLevels())
                    table.push_back({{"value", level.value}, {"cost", level.cost}});
            tables[UpgradeManager::upgradeKey(UpgradeManager::track(t))] = table;
        }
    _levels = currentLevels();
    write({{"type", "start"},
           {"seed", _seed},
           {"style", botStyleName(_style)},
           {"assets", runner.assets().dir.string()},
           {"samplePeriod", _samplePeriod},
           {"items", items},
           {"levels", tables}});
    watchPlayer();
    sample(runner);
}

void EconomyTrace::watchPlayer() {
    GameManager* gm = GameManager::Instant();
    PlayerController* player = gm ? gm->player() : nullptr;
    if (!player || player == _player.get()) return;
    if (_player) _player->growth.unsubscribe(_growthToken);
    _player = engine::Handle<PlayerController>(player);
    _growthToken = player->growth.subscribe([this](const PlayerController::GrowthStep& step) { grew(step); });
}

void EconomyTrace::grew(const PlayerController::GrowthStep& step) {
    // The flags are read at the step, as `earn` just was.
    const OfferController* oc = OfferController::Instant();
    double muscle = step.muscle;
    if (oc && oc->isX2()) {
        _earned.offer += muscle / 2.0;
        muscle /= 2.0;
    }
    if (step.offline)
        _earned.offline += muscle;
    else if (!step.byTimer)
        _earned.tap += muscle;
    else if (oc && (oc->isAutoTap() || oc->isDual()))
        _earned.offer += muscle;
    else
        _earned.automatic += muscle;
}

void EconomyTrace::milestones(Runner& runner) {
    const double t = runner.gameTime();
    if (ItemManager* im = ItemManager::Instant()) {
        const auto& list = im->itemDataList();
        for (int i = _maxItem + 1; i <= im->maxItemIndex() && i < static_cast<int>(list.size()); ++i)
            write({{"type", "item"}, {"time", t}, {"index", i}, {"name", list[static_cast<std::size_t>(i)]->name}});
        _maxItem = std::max(_maxItem, im->maxItemIndex());
    }
    const std::vector<int> levels = currentLevels();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const int before = i < _levels.size() ? _levels[i] : 0;
        for (int l = before + 1; l <= levels[i]; ++l)
            write({{"type", "level"},
                   {"time", t},
                   {"track", UpgradeManager::upgradeKey(UpgradeManager::track(i))},
                   {"level", l}});
    }
    _levels = levels;
}

void EconomyTrace::observe(Runner& runner) {
    watchPlayer();
    milestones(runner);
    if (runner.gameTime() + 1e-9 >= _nextSample) sample(runner);
}

nlohmann::json EconomyTrace::totals() const {
    return {{"earned",
             {{"tap", _earned.tap}, {"automatic", _earned.automatic}, {"offer", _earned.offer},
              {"offline", _earned.offline}}},
            {"ads", _ads},
            {"revenueRecords", _revenueRecords},
            {"revenueUsd", _revenueUsd},
            {"impressionValueUsd", _impressionValueUsd}};
}

void EconomyTrace::sample(Runner& runner) {
    // The dump itself: its events are those since the previous sample.
    const nlohmann::json s = runner.state(true);
    for (const auto& ev : s["events"]) {
        const auto& params = ev["parameters"];
        if (ev["kind"] == "revenue") {
            ++_revenueRecords;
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
    for (const char* member : {"time", "money", "weight", "currentItemIndex", "maxItemIndex", "levels", "offers"})
        if (s.contains(member)) line[member] = s[member];
    line.update(totals());
    write(line);
    _nextSample = runner.gameTime() + _samplePeriod;
}

void EconomyTrace::end(Runner& runner) {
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
    if (!options.botTrace) return runBot(runner, options.minutes, out, bot);

    const std::filesystem::path& path = *options.botTrace;
    std::ofstream file(path, std::ios::trunc);
    if (!file) {
        std::cerr << "iron-idle: " << path.string() << ": the bot trace cannot be written (" << std::strerror(errno)
                  << ")\n";
        return 2;
    }
    int code = 0;
    {
        EconomyTrace trace(file, options.seed, *style);
        bot.trace = &trace;
        code = runBot(runner, options.minutes, out, bot);
    }
    file.flush();
    if (!file) {
        std::cerr << "iron-idle: " << path.string() << ": the bot trace could not be written in full\n";
        return code != 0 ? code : 2;
    }
    return code;
}

} // namespace headless
