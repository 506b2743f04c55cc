/*
 * Fetches configuration values from a JSON file and moves them through three maps: values set by
 * the caller are laid over the file's on a worker thread, a successful fetch replaces the fetched
 * map, and activation copies that into the active map that lookups read. Nothing a fetch brings is
 * visible before both steps, so callers fetch, wait for the task to settle, then activate. A fetch
 * settles only when the service queue is drained, even when it is answered from the previous
 * result. Failed fetches leave the fetched and active values as they were.
 */
#include "platform/services/RemoteConfig.h"

#include "platform/services/ServiceQueue.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine {

// The returned task completes whether this one succeeded, faulted or was canceled, so `next` has
// to check the status it is given. Capturing plain `this` works because the closure either runs
// right here or is stored inside this very task.
std::shared_ptr<ServiceTask> ServiceTask::continueWith(std::function<void(const ServiceTask&)> next) {
    auto after = std::make_shared<ServiceTask>();
    auto run = [this, after, next = std::move(next)] {
        if (next) next(*this);
        after->settle(Status::Completed);
    };
    if (isCompleted())
        run();
    else
        _continuations.push_back(std::move(run));
    return after;
}

void ServiceTask::settle(Status status) {
    assert(status != Status::Pending && "a task settles with an end status");
    if (isCompleted()) return;
    _status = status;
    // The status is already final and the list moved out before anything runs, so a continuation
    // that calls `continueWith` on this task runs its function at once instead of changing the
    // vector being looped over.
    auto continuations = std::move(_continuations);
    _continuations.clear();
    for (auto& c : continuations) c();
}

double ConfigValue::doubleValue() const { return number().value_or(0.0); }

std::optional<double> ConfigValue::number() const {
    double v = 0.0;
    const char* begin = _text.data();
    const char* end = begin + _text.size();
    while (begin != end && *begin == ' ') ++begin;
    // `from_chars` accepts neither leading spaces nor a plus sign, so both are skipped by hand: "
    // +45" gives 45.
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    // The whole text has to be used up: "45s" stops at the "s" and yields nothing, as do an empty
    // text and a number out of range.
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return v;
}

LocalRemoteConfig::LocalRemoteConfig(std::filesystem::path file, std::shared_ptr<ServiceQueue> queue,
                                     std::function<WallTime()> clock)
    : _file(std::move(file)), _queue(std::move(queue)), _clock(std::move(clock)) {
    assert(_queue && "the local remote configuration needs a service queue");
}

// Clearing the flag makes results still waiting in the queue skip `finishFetch` on a destroyed
// object. The workers are joined next, since destroying a joinable `std::thread` ends the program.
LocalRemoteConfig::~LocalRemoteConfig() {
    *_alive = false;
    waitForFetches();
}

void LocalRemoteConfig::waitForFetches() {
    for (auto& w : _workers)
        if (w.joinable()) w.join();
    _workers.clear();
}

LocalRemoteConfig::Read LocalRemoteConfig::readFile(const std::filesystem::path& file) {
    Read r;
    // No file is not an error: the read succeeds with no values, leaving just the served ones.
    if (file.empty()) return r;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        r.ok = false;
        r.error = file.string() + ": cannot be read (missing or not readable)";
        return r;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check turns into a failed read.
    const auto root = nlohmann::json::parse(text.str(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        r.ok = false;
        r.error = file.string() + ": must be a JSON object of remote configuration values";
        return r;
    }
    for (const auto& [key, value] : root.items()) {
        // A remote configuration value is a text, a number or true/false.
        if (!value.is_primitive() || value.is_null()) {
            r.ok = false;
            r.error = file.string() + ": \"" + key + "\" must be a text, a number or true/false, not " +
                      (value.is_null() ? "null" : value.is_array() ? "an array" : "an object");
            // One unusable member rejects the whole file, so a fetch never delivers part of it.
            r.values.clear();
            return r;
        }
        // Strings are taken directly because `dump` would keep their quotes; 45 becomes "45" and
        // true becomes "true".
        r.values[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return r;
}

std::shared_ptr<ServiceTask> LocalRemoteConfig::fetchAsync(std::chrono::seconds cacheExpiration) {
    ++_fetches;
    auto task = std::make_shared<ServiceTask>();
    FetchOutcome outcome = FetchOutcome::Success;
    std::chrono::seconds throttledFor{0};
    // A scripted outcome is used up by this one fetch.
    if (_nextOutcome) {
        outcome = _nextOutcome->first;
        throttledFor = _nextOutcome->second;
        _nextOutcome.reset();
    }
    const WallTime now = _clock ? _clock() : WallTime{};
    // Only a fetch meant to succeed may use the cache, so a scripted failure still takes effect.
    // With an expiration of 60 s, a fetch 59 s after the last success is served from it, and one
    // at exactly 60 s reads the file again.
    if (outcome == FetchOutcome::Success && cacheExpiration.count() > 0 && _lastSuccess &&
        now - *_lastSuccess < cacheExpiration) {
        // Young enough: served from the last fetch, without a read.
        Read cached;
        cached.values = _fetched;
        std::weak_ptr<bool> alive = _alive;
        _queue->post([this, alive, task, cached] {
            if (alive.lock() && *alive.lock()) finishFetch(task, FetchOutcome::Success, {}, cached);
        });
        return task;
    }
    ++_inFlight;
    _info.lastFetchStatus = LastFetchStatus::Pending;
    // The worker only reads; the result is applied on the frame thread.
    std::weak_ptr<bool> alive = _alive;
    // The worker gets its own copies of the served values and the path, so a `serve` call during
    // the read neither races with it nor changes this fetch.
    auto served = _served;
    auto queue = _queue;
    _workers.emplace_back([this, alive, task, outcome, throttledFor, file = _file, served, queue] {
        Read read = readFile(file);
        for (const auto& [k, v] : served) read.values[k] = v;
        queue->post([this, alive, task, outcome, throttledFor, read] {
            auto a = alive.lock();
            if (a && *a) finishFetch(task, outcome, throttledFor, read);
        });
    });
    return task;
}

void LocalRemoteConfig::finishFetch(const std::shared_ptr<ServiceTask>& task, FetchOutcome outcome,
                                    std::chrono::seconds throttledFor, const Read& read) {
    if (_inFlight > 0) --_inFlight;
    const WallTime now = _clock ? _clock() : WallTime{};
    // A file fault matters only when success was intended; a scripted failure keeps its own
    // outcome and reason.
    if (outcome == FetchOutcome::Success && !read.ok) {
        // The file stands in for a server, so its fault is a failed fetch
        // the game survives; it is still told, once for each new fault.
        if (read.error != _lastFileError) {
            std::fprintf(stderr, "[error] %s; the remote configuration keeps its earlier values.\n", read.error.c_str());
            std::fflush(stderr);
        }
        _lastFileError = read.error;
        outcome = FetchOutcome::Error;
    }
    // Error, Throttled and Invalid keep this status; the other cases replace it.
    ServiceTask::Status status = ServiceTask::Status::Faulted;
    switch (outcome) {
    case FetchOutcome::Success:
        _fetched = read.values;
        _lastSuccess = now;
        _info.fetchTime = now;
        _info.lastFetchStatus = _inFlight > 0 ? LastFetchStatus::Pending : LastFetchStatus::Success;
        status = ServiceTask::Status::Completed;
        break;
    case FetchOutcome::Error:
        _info.lastFetchStatus = LastFetchStatus::Failure;
        _info.lastFetchFailureReason = FetchFailureReason::Error;
        break;
    case FetchOutcome::Throttled:
        _info.lastFetchStatus = LastFetchStatus::Failure;
        _info.lastFetchFailureReason = FetchFailureReason::Throttled;
        // Counted from when the result is applied, not from the request: with the default 3600 s,
        // a result drained at 12:00 gives 13:00.
        _info.throttledEndTime = now + throttledFor;
        break;
    case FetchOutcome::Invalid:
        _info.lastFetchStatus = LastFetchStatus::Failure;
        _info.lastFetchFailureReason = FetchFailureReason::Invalid;
        break;
    case FetchOutcome::Pending:
        _info.lastFetchStatus = LastFetchStatus::Pending;
        status = ServiceTask::Status::Completed;
        break;
    case FetchOutcome::Canceled:
        _info.lastFetchStatus = LastFetchStatus::Failure;
        _info.lastFetchFailureReason = FetchFailureReason::Error;
        status = ServiceTask::Status::Canceled;
        break;
    }
    // Settled last, so continuations already see the new info and can activate the new values
    // straight away.
    task->settle(status);
}

std::shared_ptr<ServiceTask> LocalRemoteConfig::activateAsync() {
    // The local activation takes effect at once, so a value read right
    // after it is the freshly fetched one.
    for (const auto& [k, v] : _fetched) _active[k] = v;
    auto task = std::make_shared<ServiceTask>();
    task->settle(ServiceTask::Status::Completed);
    return task;
}

ConfigValue LocalRemoteConfig::getValue(const std::string& key) const {
    auto it = _active.find(key);
    // An unknown key gives an empty text, which `number` reports as nothing and `doubleValue` as
    // 0.
    return it == _active.end() ? ConfigValue{} : ConfigValue{it->second};
}

void LocalRemoteConfig::serve(const std::string& key, const std::string& text) { _served[key] = text; }

void LocalRemoteConfig::setNextFetchOutcome(FetchOutcome outcome, std::chrono::seconds throttledFor) {
    // A second call before the next fetch replaces the first; outcomes do not queue up.
    _nextOutcome = std::make_pair(outcome, throttledFor);
}

} // namespace engine
