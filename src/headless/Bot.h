#pragma once
// A player that plays by itself: it creates a character, taps the lift
// control about three times a second, sells its muscle, buys the next item
// and upgrade levels when it can afford them, takes the offers and the
// pop-ups' videos, and now and then leaves the game for a while and claims
// what it earned offline. Every action goes through the UI, as a finger
// would. It prints one summary line per game minute.

#include <functional>
#include <iosfwd>

namespace headless {

class Runner;

// Plays `minutes` of game time; returns the exit code (0, or 1 when the
// game reached a state it must never reach, such as non-finite money).
int runBot(Runner& runner, double minutes, std::ostream& out);
// The same, calling `everyMinute` after each game minute's summary (soak
// runs inject faults and check bounds there); it returns false to stop the
// bot, which then returns 1.
int runBot(Runner& runner, double minutes, std::ostream& out, const std::function<bool(int minute)>& everyMinute);

} // namespace headless
