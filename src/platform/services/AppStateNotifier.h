#pragma once
// Reports the application leaving the screen (Background) and coming back
// (Foreground) to its subscribers, in the order they subscribed, on the
// frame loop's thread. Whoever drives the frame (a window, the page, a
// script) calls `report`.

#include "platform/Signal.h"

#include <cstdint>

namespace engine {

enum class AppState : std::int32_t { Background = 0, Foreground = 1 };

const char* appStateName(AppState state); // "Background", "Foreground"

class AppStateNotifier {
public:
    using Listener = Signal<AppState>::Handler;
    using Token = Signal<AppState>::Token;

    Token subscribe(Listener listener) { return _changed.subscribe(std::move(listener)); }
    void unsubscribe(Token token) { _changed.unsubscribe(token); }
    // Delivers `state` to every subscriber; one that subscribes or leaves
    // during the delivery takes effect from the next report.
    void report(AppState state) { _changed.raise(state); }

    std::size_t subscriberCount() const { return _changed.handlerCount(); }

private:
    Signal<AppState> _changed;
};

} // namespace engine
