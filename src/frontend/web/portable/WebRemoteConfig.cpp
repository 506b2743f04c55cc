/*
 * Fetches a JSON object by an asynchronous request and serves its members as text. An answer
 * passes from the request's callback to the service queue, where `finish` parses it and settles
 * the task. Parsed values wait in `_fetched` until `activateAsync` copies them into `_active`, the
 * map `getValue` reads, so a caller activates after a fetch has completed. `_inFlight` counts
 * overlapping requests, and `_alive` tells queued work whether the service still exists.
 */
#include "frontend/web/portable/WebRemoteConfig.h"

#include <nlohmann/json.hpp>

namespace web {

WebRemoteConfig::WebRemoteConfig(Request request, std::shared_ptr<engine::ServiceQueue> queue,
                                 std::function<engine::WallTime()> clock)
    : _request(std::move(request)), _queue(std::move(queue)), _clock(std::move(clock)) {}

// A request still under way when the service goes finds it gone and does nothing.
WebRemoteConfig::~WebRemoteConfig() { *_alive = false; }

std::optional<std::map<std::string, std::string>> WebRemoteConfig::parse(const std::string& text) {
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // ends in nullopt as well.
    const auto o = nlohmann::json::parse(text, nullptr, false);
    if (!o.is_object()) return std::nullopt;
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : o.items())
        values[key] = value.is_string() ? value.get<std::string>() : value.dump();
    return values;
}

std::shared_ptr<engine::ServiceTask> WebRemoteConfig::fetchAsync(std::chrono::seconds cacheExpiration) {
    auto task = std::make_shared<engine::ServiceTask>();
    std::weak_ptr<bool> alive = _alive;
    const engine::WallTime now = _clock();
    // Age counts from the last success, so a failed fetch never delays the next request; an
    // expiration of 0 always sends one.
    if (cacheExpiration.count() > 0 && _lastSuccess && now - *_lastSuccess < cacheExpiration) {
        _queue->post([this, alive, task] {
            if (auto a = alive.lock(); a && *a) {
                _info.lastFetchStatus =
                    _inFlight > 0 ? engine::LastFetchStatus::Pending : engine::LastFetchStatus::Success;
                task->settle(engine::ServiceTask::Status::Completed);
            }
        });
        return task;
    }
    ++_inFlight;
    _info.lastFetchStatus = engine::LastFetchStatus::Pending;
    // The callback holds its own reference to the queue, since it may run after this service is
    // destroyed and must not reach through `this` before checking `alive`.
    auto queue = _queue;
    _request([this, alive, task, queue](Answer answer) {
        queue->post([this, alive, task, answer = std::move(answer)] {
            if (auto a = alive.lock(); a && *a) {
                if (_inFlight > 0) --_inFlight;
                finish(task, answer);
            }
        });
    });
    return task;
}

void WebRemoteConfig::finish(const std::shared_ptr<engine::ServiceTask>& task, const Answer& answer) {
    std::optional<std::map<std::string, std::string>> values;
    if (answer.ok) values = parse(answer.body);
    if (!values) {
        // A failure leaves `_fetched` and `_lastSuccess` alone, so earlier values can still be
        // activated.
        _lastError = answer.ok ? "the configuration is not a JSON object" : answer.error;
        _info.lastFetchStatus = engine::LastFetchStatus::Failure;
        _info.lastFetchFailureReason = engine::FetchFailureReason::Error;
        task->settle(engine::ServiceTask::Status::Faulted);
        return;
    }
    _lastError.clear();
    _fetched = std::move(*values);
    _lastSuccess = _clock();
    _info.fetchTime = *_lastSuccess;
    _info.lastFetchStatus = _inFlight > 0 ? engine::LastFetchStatus::Pending : engine::LastFetchStatus::Success;
    task->settle(engine::ServiceTask::Status::Completed);
}

std::shared_ptr<engine::ServiceTask> WebRemoteConfig::activateAsync() {
    // Merges instead of replacing: a key absent from the newer configuration keeps its earlier
    // active value.
    for (const auto& [k, v] : _fetched) _active[k] = v;
    auto task = std::make_shared<engine::ServiceTask>();
    task->settle(engine::ServiceTask::Status::Completed);
    return task;
}

engine::ConfigValue WebRemoteConfig::getValue(const std::string& key) const {
    auto it = _active.find(key);
    return it == _active.end() ? engine::ConfigValue{} : engine::ConfigValue{it->second};
}

} // namespace web
