#pragma once
// A list of handlers called in the order they subscribed. Raising calls the
// handlers that were there when the raise began: a handler subscribed or
// removed during a raise takes effect from the next one, so a handler may
// subscribe, unsubscribe or destroy what owns the signal.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(const Args&...)>;
    using Token = std::uint64_t;

    Token subscribe(Handler handler) {
        const Token t = _next++;
        _handlers.push_back({t, std::move(handler)});
        return t;
    }
    void unsubscribe(Token token) {
        std::erase_if(_handlers, [token](const Entry& e) { return e.token == token; });
    }
    void clear() { _handlers.clear(); }
    void raise(const Args&... args) const {
        const auto handlers = _handlers;
        for (const auto& e : handlers)
            if (e.handler) e.handler(args...);
    }
    std::size_t handlerCount() const { return _handlers.size(); }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    std::vector<Entry> _handlers;
    Token _next = 1;
};

} // namespace engine
