#pragma once
// The remote configuration service: fetches values that can change without
// a release, activates them, and serves them by key as text or as a double.
//
// Fetch and activation are asynchronous: they return a task that settles
// later. The local service reads its file on a worker thread and hands the
// result to the frame loop through the service queue, so a task settles,
// and its continuations run, on the frame loop's thread only; everything of
// this service is used from that thread.

#include "platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class ServiceQueue;

// An asynchronous operation of the service.
class ServiceTask {
public:
    enum class Status { Pending, Completed, Faulted, Canceled };

    Status status() const { return _status; }
    bool isCompleted() const { return _status != Status::Pending; } // ended, in any way
    bool isCanceled() const { return _status == Status::Canceled; }
    bool isFaulted() const { return _status == Status::Faulted; }
    bool isCompletedSuccessfully() const { return _status == Status::Completed; }

    // Runs `next` with this task once it has ended (at once if it has), and
    // returns a task that completes when `next` has run.
    std::shared_ptr<ServiceTask> continueWith(std::function<void(const ServiceTask&)> next);

    // Ends the task and runs its continuations; a task ends once.
    void settle(Status status);

private:
    Status _status = Status::Pending;
    std::vector<std::function<void()>> _continuations;
};

enum class LastFetchStatus : std::int32_t { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason : std::int32_t { Invalid = 0, Throttled = 1, Error = 2 };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    WallTime fetchTime{};         // of the last successful fetch
    WallTime throttledEndTime{};  // when the last fetch was throttled
};

// A value as the service holds it: text, read as a double where it is a number.
class ConfigValue {
public:
    ConfigValue() = default;
    explicit ConfigValue(std::string text) : _text(std::move(text)) {}
    const std::string& stringValue() const { return _text; }
    // The number the text holds; 0 when the key is unknown or the text is
    // not a number, as the real services report it.
    double doubleValue() const;
    // The number the text holds, or nothing when it holds none (an unknown
    // key, a text that is not a number): what doubleValue cannot tell from 0.
    std::optional<double> number() const;

private:
    std::string _text;
};

class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;
    // A fetch that serves values younger than `cacheExpiration` from the
    // last fetch; zero always asks the server.
    virtual std::shared_ptr<ServiceTask> fetchAsync(std::chrono::seconds cacheExpiration) = 0;
    // Makes the fetched values the active ones.
    virtual std::shared_ptr<ServiceTask> activateAsync() = 0;
    virtual ConfigValue getValue(const std::string& key) const = 0;
    virtual ConfigInfo info() const = 0;
};

// How the next fetch of the local service ends.
enum class FetchOutcome : std::int32_t {
    Success = 0,
    Error = 1,     // task faulted; status failure, reason error
    Throttled = 2, // task faulted; status failure, reason throttled, until `throttledFor` from now
    Invalid = 3,   // task faulted; status failure, reason invalid
    Pending = 4,   // task completed while another fetch is under way; status pending
    Canceled = 5,  // task canceled; status failure, reason error
};

// Serves the JSON object of `file`: each member is a key; a string member is
// its text, any other member its JSON text ("45", "true"). A file that
// cannot be read or is not a JSON object ends the fetch as an error (see
// `lastFileError`). Values given with `serve` take the place of the file's.
class LocalRemoteConfig final : public RemoteConfigService {
public:
    // `file` may be empty: only `serve`d values are served. `clock` gives
    // the fetch times; it must outlive the service.
    LocalRemoteConfig(std::filesystem::path file, std::shared_ptr<ServiceQueue> queue, std::function<WallTime()> clock);
    ~LocalRemoteConfig() override;

    std::shared_ptr<ServiceTask> fetchAsync(std::chrono::seconds cacheExpiration) override;
    std::shared_ptr<ServiceTask> activateAsync() override;
    ConfigValue getValue(const std::string& key) const override;
    ConfigInfo info() const override { return _info; }

    // The text served for `key` by every later fetch.
    void serve(const std::string& key, const std::string& text);
    // The outcome of the next fetch only; later fetches succeed again.
    void setNextFetchOutcome(FetchOutcome outcome, std::chrono::seconds throttledFor = std::chrono::seconds{3600});
    // Blocks until every fetch has finished reading (its task settles at the next drain).
    void waitForFetches();

    int fetchesStarted() const { return _fetches; }
    const std::string& lastFileError() const { return _lastFileError; }

private:
    struct Read {
        bool ok = true;
        std::string error;
        std::map<std::string, std::string> values;
    };
    static Read readFile(const std::filesystem::path& file);
    void finishFetch(const std::shared_ptr<ServiceTask>& task, FetchOutcome outcome, std::chrono::seconds throttledFor,
                     const Read& read);

    std::filesystem::path _file;
    std::shared_ptr<ServiceQueue> _queue;
    std::function<WallTime()> _clock;
    std::map<std::string, std::string> _served;
    std::map<std::string, std::string> _fetched;
    std::map<std::string, std::string> _active;
    std::optional<std::pair<FetchOutcome, std::chrono::seconds>> _nextOutcome;
    std::optional<WallTime> _lastSuccess;
    ConfigInfo _info;
    std::string _lastFileError;
    int _fetches = 0;
    int _inFlight = 0;
    std::vector<std::thread> _workers;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace engine
