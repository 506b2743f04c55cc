#pragma once
// The remote configuration of the web build: each fetch asks the server
// that served the page for the configuration file (remote_config.json
// beside the game), which is what a real service's fetch is to the game.
// The file is a JSON object; each member is a key, a string member is its
// text and any other member its JSON text ("45", "true").
//
// The request runs in the browser while frames go on; its answer is handed
// to the frame loop through the service queue, so a task settles, and its
// continuations run, in the frame step that drains the queue, as with the
// other builds' local service.
//
//   answer                              | task      | last fetch status
//   a JSON object                       | completed | Success
//   no answer (offline, server down)    | faulted   | Failure, reason Error
//   an HTTP error, or not a JSON object | faulted   | Failure, reason Error
//   a fetch younger than the cache age  | completed | Success (no request)

#include "platform/Clock.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/ServiceQueue.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace web {

class WebRemoteConfig final : public engine::RemoteConfigService {
public:
    // What a request answers: the body, or why there is none.
    struct Answer {
        bool ok = false;
        std::string body;
        std::string error; // when not ok
    };
    // Starts a request for the configuration; `done` is called once, later,
    // on the frame loop's thread (between two frames).
    using Request = std::function<void(std::function<void(Answer)> done)>;

    WebRemoteConfig(Request request, std::shared_ptr<engine::ServiceQueue> queue,
                    std::function<engine::WallTime()> clock);
    ~WebRemoteConfig() override;

    std::shared_ptr<engine::ServiceTask> fetchAsync(std::chrono::seconds cacheExpiration) override;
    std::shared_ptr<engine::ServiceTask> activateAsync() override;
    engine::ConfigValue getValue(const std::string& key) const override;
    engine::ConfigInfo info() const override { return _info; }

    // Why the last failed fetch failed ("" after a success).
    const std::string& lastError() const { return _lastError; }

    // The values of a configuration file's text, or nullopt when it is not a JSON object.
    static std::optional<std::map<std::string, std::string>> parse(const std::string& text);

private:
    void finish(const std::shared_ptr<engine::ServiceTask>& task, const Answer& answer);

    Request _request;
    std::shared_ptr<engine::ServiceQueue> _queue;
    std::function<engine::WallTime()> _clock;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    engine::ConfigInfo _info;
    std::optional<engine::WallTime> _lastSuccess;
    std::map<std::string, std::string> _fetched;
    std::map<std::string, std::string> _active;
    std::string _lastError;
    int _inFlight = 0;
};

} // namespace web
