#include "services/AnalyticsController.h"

// Skeleton: the bodies below are placeholders until the controller is built.
AnalyticsController* AnalyticsController::instance() { return Instant(); }
void AnalyticsController::LogEventWithOneParam(const std::string&) {}
void AnalyticsController::LogEventWithParameter(const std::string&, const AnalyticsTable&) {}
