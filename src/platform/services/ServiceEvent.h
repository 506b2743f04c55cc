#pragma once
// An event of an outside service: handlers subscribed in order, all called
// in that order when the service raises it. A handler subscribed or removed
// while the event is being raised takes effect from the next raise.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class ServiceEvent {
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
