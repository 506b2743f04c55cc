#pragma once
// The game's gateway to the analytics and remote configuration services.
//
// Creation step: the first controller keeps itself in `instance` and
// survives scene loads; a later one destroys its own object. First frame:
// the analytics service checks its dependencies; when they are available
// the default app is initialised and the remote configuration is fetched
// once. A successful fetch activates the values, sets `isFetchDOne` and
// stores "Time_Inter" in `interTimerMax` of the ad manager. A "Time_Inter"
// that is not a finite number of seconds above 0 and at most a day makes
// the fetch a failed one, logged at error level with the value; the
// interval stays as it was.
//
// Threads: the fetch reads on the service's own thread, but its
// continuation (`FetchComplete`) runs on the frame loop's thread, handed
// over through the service queue, so the writes of `_isFetchDone` and
// `interTimerMax` never race with the frame that reads them.
//
// Without registered services events are dropped and no fetch is made.

#include "core/Singleton.h"
#include "platform/Handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {
class ServiceTask;
enum class DependencyStatus : std::int32_t;
} // namespace engine

// One parameter value of `LogEventWithParameter`; every value is sent as text.
using AnalyticsValue = std::variant<std::string, int, double>;
// Entries in the order they are enumerated (and sent).
using AnalyticsTable = std::vector<std::pair<std::string, AnalyticsValue>>;

class AnalyticsController : public Singleton<AnalyticsController> {
public:
    // The one way to reach the controller: the controller of the run, set
    // by its creation step; while none has been created, the shared
    // instance of the scene; null when there is neither (a scene without
    // analytics), so every sender checks. (`Instant` is kept private: its
    // scene search alone would miss the run's controller after a scene
    // load.)
    static AnalyticsController* instance();

    // Sends `eventName` without parameters and logs "LogEvent " + name.
    void LogEventWithOneParam(const std::string& eventName);
    // Sends `event_name` with one text parameter per entry, in order; an
    // empty table sends and logs nothing.
    void LogEventWithParameter(const std::string& event_name, const AnalyticsTable& hash);
    // Sends "start_level_" followed by `level`.
    void LogStartLevel(int level);

    // Starts a fetch with a cache expiration of zero; the returned task ends
    // once `FetchComplete` has run. Empty without a remote configuration.
    std::shared_ptr<engine::ServiceTask> FetchDataAsync();
    void FetchComplete(const engine::ServiceTask& fetchTask);
    void FetchRemoteConfig();
    // Logs the remote value of "test".
    void ShowData();

    bool isFetchDOne() const { return _isFetchDone; }

    // The longest interval between interstitials a fetch may set: a day.
    static constexpr double MAX_INTER_INTERVAL = 24.0 * 60.0 * 60.0;

    // The text of a parameter value: text as it is, numbers in decimal.
    static std::string valueText(const AnalyticsValue& value);

protected:
    void awake() override;
    void start() override;

private:
    using Singleton<AnalyticsController>::Instant;

    void onDependencies(engine::DependencyStatus status);

    bool _isFetchDone = false;
    static inline engine::Handle<AnalyticsController> _instance;
};
