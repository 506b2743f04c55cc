#pragma once
// The game's gateway to the analytics and remote configuration services.

#include "core/Singleton.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

// One parameter value of `LogEventWithParameter`; every value is sent as text.
using AnalyticsValue = std::variant<std::string, int, double>;
// Entries in the order they are enumerated (and sent).
using AnalyticsTable = std::vector<std::pair<std::string, AnalyticsValue>>;

class AnalyticsController : public Singleton<AnalyticsController> {
public:
    // The controller of the run, set by its creation step.
    static AnalyticsController* instance();

    void LogEventWithOneParam(const std::string& eventName);
    void LogEventWithParameter(const std::string& event_name, const AnalyticsTable& hash);
};
