/*
 * Answers analytics and revenue calls on the spot by turning each one into a StoredEvent for an
 * EventStore, with the time read from the given clock. Only the dependency check goes through the
 * service queue, so its answer comes when the queue runs the posted task. A refused send throws
 * before anything is stored, while a failed append is only counted in `_lostWrites` and the caller
 * is not told.
 */
#include "platform/services/Analytics.h"

#include "platform/services/ServiceQueue.h"

#include <cassert>

namespace engine {

const char* dependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired:
        return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    // Reached by a value outside the enumerators, such as a cast integer, so the caller still gets
    // text it can print.
    return "Unknown";
}

LocalAnalytics::LocalAnalytics(std::shared_ptr<EventStore> store, std::shared_ptr<ServiceQueue> queue,
                               std::function<double()> utcMillis)
    : _store(std::move(store)), _queue(std::move(queue)), _utcMillis(std::move(utcMillis)) {
    assert(_store && _queue && "the local analytics needs a store and a service queue");
}

void LocalAnalytics::checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    ++_checks;
    // Copied now, so a later change of `_status` does not alter an answer already on its way. The
    // task captures the copy and the callback but not `this`, so it does not depend on this object
    // still existing.
    const DependencyStatus status = _status;
    _queue->post([done = std::move(done), status] {
        if (done) done(status);
    });
}

void LocalAnalytics::initializeDefaultApp() { _appInitialized = true; }

void LocalAnalytics::logEvent(const std::string& name) { logEvent(name, {}); }

void LocalAnalytics::logEvent(const std::string& name, const std::vector<EventParameter>& parameters) {
    if (_failSends) throw AnalyticsServiceError("the analytics service refused the event " + name);
    StoredEvent e;
    // Without a clock the event is stored at time 0.
    e.timeMs = _utcMillis ? _utcMillis() : 0.0;
    e.kind = StoredKind::Event;
    e.name = name;
    e.parameters = parameters;
    if (!_store->append(std::move(e))) ++_lostWrites;
}

LocalRevenueAttribution::LocalRevenueAttribution(std::shared_ptr<EventStore> store, std::function<double()> utcMillis)
    : _store(std::move(store)), _utcMillis(std::move(utcMillis)) {
    assert(_store && "the local attribution needs a store");
}

void LocalRevenueAttribution::trackAdRevenue(const AdRevenueRecord& record) {
    if (_failSends) throw AnalyticsServiceError("the attribution service refused the record");
    StoredEvent e;
    e.timeMs = _utcMillis ? _utcMillis() : 0.0;
    e.kind = StoredKind::Revenue;
    e.name = record.source;
    // Revenue and currency are stored for each record, the other fields only when set: a record
    // with just a network gives revenue, currency and network, in that order. A reader has to
    // treat a missing parameter as not given.
    e.parameters.push_back({"revenue", record.revenue});
    e.parameters.push_back({"currency", record.currency});
    if (record.network) e.parameters.push_back({"network", *record.network});
    if (record.adUnit) e.parameters.push_back({"ad_unit", *record.adUnit});
    if (record.placement) e.parameters.push_back({"placement", *record.placement});
    if (!_store->append(std::move(e))) ++_lostWrites;
}

} // namespace engine
