#pragma once
// The analytics service and the revenue attribution service.
//
// Analytics: a dependency check that ends, asynchronously, with a status
// saying the service can run or naming what is missing; the default app;
// events by name, without parameters or with typed ones (text, double).
// Attribution: ad revenue records, each from a source, with its revenue,
// currency and where the ad came from.
//
// The local services append every event and every record, with a
// timestamp, to an event store. A service may fail a send by throwing
// `AnalyticsServiceError`; the local ones do so only when told to.

#include "platform/services/EventStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class ServiceQueue;

enum class DependencyStatus : std::int32_t {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};

// "Available", "UnavailableMissing", ...
const char* dependencyStatusName(DependencyStatus status);

class AnalyticsServiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    // `done` runs once, later, on the frame loop's thread.
    virtual void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    virtual void initializeDefaultApp() = 0;
    virtual void logEvent(const std::string& name) = 0;
    virtual void logEvent(const std::string& name, const std::vector<EventParameter>& parameters) = 0;
};

// One revenue record; the optional fields are sent only when set.
struct AdRevenueRecord {
    explicit AdRevenueRecord(std::string source_) : source(std::move(source_)) {}
    std::string source;
    double revenue = 0.0;
    std::string currency;
    std::optional<std::string> network;
    std::optional<std::string> adUnit;
    std::optional<std::string> placement;

    void setRevenue(double value, std::string currencyCode) {
        revenue = value;
        currency = std::move(currencyCode);
    }
};

class RevenueAttributionService {
public:
    virtual ~RevenueAttributionService() = default;
    virtual void trackAdRevenue(const AdRevenueRecord& record) = 0;
};

// Writes to the event store, stamped with `utcMillis`. The dependency check
// answers through `queue`, on the frame loop's thread.
class LocalAnalytics final : public AnalyticsService {
public:
    LocalAnalytics(std::shared_ptr<EventStore> store, std::shared_ptr<ServiceQueue> queue,
                   std::function<double()> utcMillis);

    void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void initializeDefaultApp() override;
    void logEvent(const std::string& name) override;
    void logEvent(const std::string& name, const std::vector<EventParameter>& parameters) override;

    // The status every later dependency check ends with (Available by default).
    void setDependencyStatus(DependencyStatus status) { _status = status; }
    // While set, every send throws AnalyticsServiceError and stores nothing.
    void setFailSends(bool fail) { _failSends = fail; }

    bool defaultAppInitialized() const { return _appInitialized; }
    int dependencyChecks() const { return _checks; }
    // Sends the store could not write.
    int lostWrites() const { return _lostWrites; }
    EventStore& store() { return *_store; }

private:
    std::shared_ptr<EventStore> _store;
    std::shared_ptr<ServiceQueue> _queue;
    std::function<double()> _utcMillis;
    DependencyStatus _status = DependencyStatus::Available;
    bool _failSends = false;
    bool _appInitialized = false;
    int _checks = 0;
    int _lostWrites = 0;
};

// Stores each record as a "revenue" entry named after its source, with the
// parameters "revenue" (double), "currency" and whichever of "network",
// "ad_unit" and "placement" are set.
class LocalRevenueAttribution final : public RevenueAttributionService {
public:
    LocalRevenueAttribution(std::shared_ptr<EventStore> store, std::function<double()> utcMillis);
    void trackAdRevenue(const AdRevenueRecord& record) override;

    // While set, every record throws AnalyticsServiceError and is not stored.
    void setFailSends(bool fail) { _failSends = fail; }
    int lostWrites() const { return _lostWrites; }

private:
    std::shared_ptr<EventStore> _store;
    std::function<double()> _utcMillis;
    bool _failSends = false;
    int _lostWrites = 0;
};

} // namespace engine
