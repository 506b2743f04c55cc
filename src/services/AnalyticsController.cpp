/*
 * Asks the analytics service to check its dependencies, then initialises the app and fetches the
 * remote configuration, whose "Time_Inter" becomes the ad manager's interval between
 * interstitials. The chain is asynchronous: `start` leads to `onDependencies`, then
 * `FetchDataAsync`, then `FetchComplete`. Services are looked up at each use, so a missing one
 * ends a step quietly. The event methods stand apart from that chain and don't wait for it.
 */
#include "services/AnalyticsController.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/services/Analytics.h"
#include "platform/services/RemoteConfig.h"
#include "services/AdManager.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>

namespace {

// "2026-01-01 00:00:00 UTC": the form of the times in the fetch log lines.
std::string utcText(engine::WallTime t) {
    // The fraction of a second is lost here. The finished text is 23 characters plus its
    // terminator, within the 32 bytes of the buffer.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

} // namespace

// What the fallback search finds is not stored here; only `awake` sets `_instance`, so the search
// repeats until then.
AnalyticsController* AnalyticsController::instance() {
    if (AnalyticsController* c = _instance.get()) return c;
    return Instant();
}

// The creation step replaces the duplicate rule of Singleton: the first
// controller is kept across scene loads, any other destroys itself.
void AnalyticsController::awake() {
    // The static handle can outlast an engine. A controller that belongs to another engine is
    // therefore replaced instead of making this one the duplicate.
    AnalyticsController* current = _instance.get();
    if (!current || current->object().engine() != object().engine()) {
        engine().dontDestroyOnLoad(object());
        _instance = engine::Handle<AnalyticsController>(this);
    } else if (current != this) {
        // The whole object goes, with whatever other components it carries.
        object().destroy();
    }
}

void AnalyticsController::start() {
    auto* service = engine().services().get<engine::AnalyticsService>();
    if (!service) return;
    // The callback holds a handle, not `this`, because the answer may come after the controller is
    // destroyed; it is then ignored.
    service->checkAndFixDependenciesAsync([self = engine::Handle<AnalyticsController>(this)](engine::DependencyStatus s) {
        if (AnalyticsController* c = self.get()) c->onDependencies(s);
    });
}

// The default app is initialised before the fetch begins. With any other status nothing is fetched
// from here, and the interstitial interval is left alone.
void AnalyticsController::onDependencies(engine::DependencyStatus status) {
    if (status == engine::DependencyStatus::Available) {
        if (auto* service = engine().services().get<engine::AnalyticsService>()) service->initializeDefaultApp();
        FetchDataAsync();
        return;
    }
    engine().log().error(std::string("Could not resolve all analytics dependencies: ") +
                         engine::dependencyStatusName(status));
}

std::shared_ptr<engine::ServiceTask> AnalyticsController::FetchDataAsync() {
    engine().log().info("Fetching data...");
    auto* config = engine().services().get<engine::RemoteConfigService>();
    if (!config) return nullptr;
    auto fetch = config->fetchAsync(std::chrono::seconds{0});
    // The continuation's task is returned, not the fetch's own, so a caller waiting on it also
    // waits for the result to be handled.
    return fetch->continueWith([self = engine::Handle<AnalyticsController>(this)](const engine::ServiceTask& task) {
        if (AnalyticsController* c = self.get()) c->FetchComplete(task);
    });
}

// The task's state only picks the first log line. What happens to the values depends on the fetch
// status that the service reports in `info`.
void AnalyticsController::FetchComplete(const engine::ServiceTask& fetchTask) {
    if (fetchTask.isCanceled())
        engine().log().info("Fetch canceled.");
    else if (fetchTask.isFaulted())
        engine().log().info("Fetch encountered an error.");
    else if (fetchTask.isCompleted())
        engine().log().info("Fetch completed successfully!");

    auto* config = engine().services().get<engine::RemoteConfigService>();
    if (!config) return;
    const engine::ConfigInfo info = config->info();
    switch (info.lastFetchStatus) {
    case engine::LastFetchStatus::Success: {
        // The activation is not awaited; the local service applies it at once.
        config->activateAsync();
        // Read after the activation, so that it sees the values just fetched. A refused interval
        // doesn't undo that activation.
        const engine::ConfigValue served = config->getValue("Time_Inter");
        const std::optional<double> interval = served.number();
        // An interval no game could run on (none, not a number, 0 or less,
        // an infinity, or more than a day) makes the fetch a failed one:
        // interstitials keep their interval, and the value is named.
        if (!interval || !std::isfinite(*interval) || *interval <= 0.0 || *interval > MAX_INTER_INTERVAL) {
            const std::string& text = served.stringValue();
            // Limits the log line: a 100-byte value appears as its first 40 bytes followed by "...
            // (100 bytes)", while one of exactly 40 is shown whole.
            const std::string shown = text.size() <= 40 ? text : text.substr(0, 40) + "... (" + std::to_string(text.size()) + " bytes)";
            AdManager* ads = AdManager::Instant();
            engine().log().error("Fetch failed: the remote configuration value \"Time_Inter\" is \"" + shown +
                                 "\", not a number of seconds above 0 and at most " + valueText(AnalyticsValue{MAX_INTER_INTERVAL}) +
                                 "; the interval between interstitials stays " +
                                 (ads ? valueText(AnalyticsValue{static_cast<double>(ads->interTimerMax)}) : std::string("as it was")));
            break;
        }
        // Reached only with a usable interval: 90 gives 90 seconds and 86400 is still accepted,
        // but 0 has already left through the `break` above.
        _isFetchDone = true;
        engine().log().info("Remote data loaded and ready (last fetch time " + utcText(info.fetchTime) + ").");
        if (AdManager* ads = AdManager::Instant()) ads->interTimerMax = static_cast<float>(*interval);
        break;
    }
    case engine::LastFetchStatus::Failure:
        if (info.lastFetchFailureReason == engine::FetchFailureReason::Throttled)
            engine().log().info("Fetch throttled until " + utcText(info.throttledEndTime));
        else if (info.lastFetchFailureReason == engine::FetchFailureReason::Error)
            engine().log().info("Fetch failed for unknown reason");
        break;
    case engine::LastFetchStatus::Pending:
        engine().log().info("Latest Fetch call still pending.");
        break;
    }
}

void AnalyticsController::FetchRemoteConfig() { FetchDataAsync(); }

void AnalyticsController::ShowData() {
    auto* config = engine().services().get<engine::RemoteConfigService>();
    const std::string text = config ? config->getValue("test").stringValue() : std::string{};
    engine().log().info("ads_countdown_time: " + text);
}

std::string AnalyticsController::valueText(const AnalyticsValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* whole = std::get_if<int>(&value)) return std::to_string(*whole);
    // The shortest text that reads back as the same double.
    char buffer[64];
    // No locale is involved: 0.5 gives "0.5" and 86400.0 gives "86400". `to_chars` writes no
    // terminator, so the string is built from the range up to `end`.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value));
    return ec == std::errc{} ? std::string(buffer, end) : std::string{};
}

// The log line is written even when no service takes the event.
void AnalyticsController::LogEventWithOneParam(const std::string& eventName) {
    if (auto* service = engine().services().get<engine::AnalyticsService>()) service->logEvent(eventName);
    engine().log().info("LogEvent " + eventName);
}

void AnalyticsController::LogEventWithParameter(const std::string& event_name, const AnalyticsTable& hash) {
    std::vector<engine::EventParameter> parameters;
    parameters.reserve(hash.size());
    if (hash.empty()) return;
    for (const auto& [key, value] : hash) {
        // The same text goes to the service and to the log. Entries that repeat a key are all
        // passed on.
        const std::string text = valueText(value);
        parameters.push_back({key, text});
        engine().log().error("LogEvent " + event_name + "- Key = " + key + " -  Value =" + text);
    }
    if (auto* service = engine().services().get<engine::AnalyticsService>()) service->logEvent(event_name, parameters);
}

// The level is part of the event's name, not a parameter: level 12 sends "start_level_12".
void AnalyticsController::LogStartLevel(int level) {
    const std::string number = std::to_string(level);
    if (auto* service = engine().services().get<engine::AnalyticsService>()) service->logEvent("start_level_" + number);
    engine().log().info(" LogEvent start_level_ " + number);
}
