#pragma once
// The bot's economy trace: the pacing of one bot run as JSON lines, read
// from the same game state as the state dump (docs/economy.md reads it as
// charts, scripts/economy-report writes them). Lines, each an object with a
// "type":
//
//   "start"   seed, style, player (the bot's settings), assets folder, the
//             item catalogue (index, name, cost, muscleGain) and the three
//             level tables, as the game loaded them
//   "item"    time, index, name, cost, video: the moment an item was
//             unlocked, and whether a video gave it (else money bought it)
//   "level"   time, track ("LiftSpeed", "Earn", "Afk"), level, cost, video:
//             the moment a track rose to that level
//   "offline" time, muscle, factor: an offline claim and its multiplier
//   "sample"  every `samplePeriod` game seconds: time, money, weight,
//             currentItemIndex, maxItemIndex, levels and offers as the dump
//             gives them; weightPeak (the highest weight the bot saw since
//             the sample before); earned (muscle by source), ads (paid
//             impressions by ad format), revenueRecords and revenueUsd (the
//             revenue records reported), impressionValueUsd (the analytics
//             impression values), taps (the bot's taps on the lift control),
//             lifts (finished lifts) and value (the cost of the items and
//             levels unlocked, by what paid for them): all since the start
//   "end"     time and the last totals
//
// Muscle is earned by source where the game adds it (the character's growth
// steps): "tap" lifts started by a tap, "automatic" lifts started by the
// automatic timer, "offer" the doubled half of every step under the x2
// offer and every timer lift while auto-tap or both hands run, "offline"
// the offline claims. Every unit of muscle sells for one unit of money, so
// these are the shares of the earnings.
//
// The value of what was unlocked, by what paid for it: an item or level
// given for a video is all "video"; one bought with money is shared out as
// the muscle earned so far: "video" the offers' muscle and the multiplied
// part of the offline claims, "offline" the rest of the claims, "play" the
// lifts. The trace only watches: it changes no rule and no timing of the
// game.

#include "gameplay/PlayerController.h"
#include "headless/Bot.h"
#include "platform/Handle.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace headless {

class Runner;
struct ProgramOptions;

class EconomyTrace {
public:
    EconomyTrace(std::ostream& out, std::uint64_t seed, BotStyle style, double samplePeriod = 10.0);
    EconomyTrace(std::ostream& out, std::uint64_t seed, BotStyle style, const BotPlayer& player,
                 double samplePeriod = 10.0);
    ~EconomyTrace();
    EconomyTrace(const EconomyTrace&) = delete;
    EconomyTrace& operator=(const EconomyTrace&) = delete;

    void begin(Runner& runner);   // the "start" line and the first sample
    void observe(Runner& runner); // after every bot step: unlocks, levels, a sample when one is due
    void end(Runner& runner);     // a last sample and the "end" line

    struct Earned {
        double tap = 0.0;
        double automatic = 0.0;
        double offer = 0.0;
        double offline = 0.0;
        double total() const { return tap + automatic + offer + offline; }
    };
    const Earned& earned() const { return _earned; }
    // The multiplied part of the offline claims (in `offline`): what their videos added.
    double offlineByVideo() const { return _offlineByVideo; }

    // Told by the bot: a tap on the lift control that reached it, and an
    // item or level it paid for with money (the rest come from videos).
    void tapped() { ++_taps; }
    void boughtItem(int index);
    void boughtLevel(int track, int level);

    struct Value {
        double play = 0.0;
        double video = 0.0;
        double offline = 0.0;
    };
    const Value& value() const { return _value; }
    // Writes a sample now (also what `observe` does when one is due). A
    // sample reads the state as `dump` does and consumes its events and log
    // lines the same way: a traced run leaves no dump to anybody else.
    void sample(Runner& runner);

private:
    void watchPlayer();
    void grew(const PlayerController::GrowthStep& step);
    void milestones(Runner& runner);
    // Adds the cost of one unlock to the value, as its payment says.
    void valued(double cost, bool paid);
    nlohmann::json totals() const;
    void write(const nlohmann::json& line);

    std::ostream& _out;
    std::uint64_t _seed;
    BotStyle _style;
    BotPlayer _botPlayer;
    double _samplePeriod;
    double _nextSample = 0.0;
    engine::Handle<PlayerController> _player;
    engine::Signal<PlayerController::GrowthStep>::Token _growthToken = 0;
    Earned _earned;
    double _offlineByVideo = 0.0;
    Value _value;
    long long _taps = 0;
    long long _lifts = 0;
    float _weightPeak = 0.0f;
    std::vector<nlohmann::json> _pendingClaims; // offline claims seen since the last observation
    std::vector<int> _paidItems;                 // bought with money, not yet written
    std::vector<std::pair<int, int>> _paidLevels; // (track, level) bought with money, not yet written
    std::map<std::string, long long> _ads; // paid impressions by ad format
    long long _revenueRecords = 0;
    double _revenueUsd = 0.0;
    double _impressionValueUsd = 0.0;
    int _maxItem = 0;
    std::vector<int> _levels;
};

// Runs the bot as the command line asks (--minutes, --bot-style, the
// player's --bot-tap-rate, --bot-sessions and --bot-videos, --bot-trace and
// --bot-sample);
// returns the exit code: 2 when the trace file cannot be written.
int runBotProgram(Runner& runner, const ProgramOptions& options, std::ostream& out);

} // namespace headless
