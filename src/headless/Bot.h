#pragma once
// A player that plays by itself: it creates a character, taps the lift
// control at a set rate, sells its muscle, buys the next item when it can
// afford it and upgrade levels that cost at most a third of the next item,
// takes the offers and the pop-ups' videos, and now and then leaves the game
// for a while and claims what it earned offline. Every action goes through
// the UI, as a finger would, and like a player it waits while a full-screen
// ad covers the game. It prints one summary line per game minute.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace headless {

class Runner;
class EconomyTrace;

// How much of the game the bot plays. Every style creates the character,
// taps the lift control, sells, buys the next item for money, answers the
// rating prompt and closes what covers the HUD.
enum class BotStyle {
    Taps,     // "taps": nothing else; offer pop-ups are closed unwatched
    Upgrades, // "upgrades": also buys upgrade levels
    All,      // "all": also takes offers and the pop-ups' videos and leaves the game now and then
};
std::optional<BotStyle> botStyleNamed(std::string_view name);
const char* botStyleName(BotStyle style);

// The player the bot is. A style gives the defaults (playerFor); each part
// can then be set on its own.
struct BotPlayer {
    bool upgrades = true;         // buys upgrade levels
    double tapRate = 3.0;         // taps on the lift control a game second; 0: never taps
    double sessionMinutes = 15.0; // game minutes of play before it leaves the game...
    double awayMinutes = 20.0;    // ...for this many wall-clock minutes; 0: never leaves
    double videos = 1.0;          // share of the offered rewarded videos it watches, 0 to 1
};
BotPlayer playerFor(BotStyle style);
// The player in words, as the bot log and the report state it.
std::string describe(const BotPlayer& player);

struct BotOptions {
    BotStyle style = BotStyle::All;
    std::optional<BotPlayer> player; // unset: playerFor(style)
    EconomyTrace* trace = nullptr; // told after every bot step; may be empty
};

// Plays `minutes` of game time; returns the exit code (0, or 1 when the
// game reached a state it must never reach, such as non-finite money).
int runBot(Runner& runner, double minutes, std::ostream& out);
// The same, calling `everyMinute` after each game minute's summary (soak
// runs inject faults and check bounds there); it returns false to stop the
// bot, which then returns 1.
int runBot(Runner& runner, double minutes, std::ostream& out, const std::function<bool(int minute)>& everyMinute);
// The same in a chosen style, with an optional trace.
int runBot(Runner& runner, double minutes, std::ostream& out, const BotOptions& options,
           const std::function<bool(int minute)>& everyMinute = {});

} // namespace headless
