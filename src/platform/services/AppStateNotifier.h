#pragma once
// Reports the application leaving the screen (Background) and coming back
// (Foreground) to its subscribers, in the order they subscribed, on the
// frame loop's thread. Whoever drives the frame (a window, the page, a
// script) calls `report`.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class AppState : std::int32_t { Background = 0, Foreground = 1 };

const char* appStateName(AppState state); // "Background", "Foreground"

class AppStateNotifier {
public:
    using Listener = std::function<void(AppState)>;
    using Token = std::uint64_t;

    Token subscribe(Listener listener);
    void unsubscribe(Token token);
    // Delivers `state` to every subscriber; one that subscribes or leaves
    // during the delivery takes effect from the next report.
    void report(AppState state);

    std::size_t subscriberCount() const { return _listeners.size(); }

private:
    struct Entry {
        Token token;
        Listener listener;
    };
    std::vector<Entry> _listeners;
    Token _next = 1;
};

} // namespace engine
