#include "platform/services/AppStateNotifier.h"

#include <algorithm>

namespace engine {

const char* appStateName(AppState state) {
    switch (state) {
    case AppState::Background:
        return "Background";
    case AppState::Foreground:
        return "Foreground";
    }
    return "Unknown";
}

AppStateNotifier::Token AppStateNotifier::subscribe(Listener listener) {
    const Token t = _next++;
    _listeners.push_back({t, std::move(listener)});
    return t;
}

void AppStateNotifier::unsubscribe(Token token) {
    std::erase_if(_listeners, [token](const Entry& e) { return e.token == token; });
}

void AppStateNotifier::report(AppState state) {
    const auto listeners = _listeners; // a listener may subscribe or leave
    for (const auto& e : listeners)
        if (e.listener) e.listener(state);
}

} // namespace engine
