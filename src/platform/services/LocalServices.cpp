/*
 * Builds the local services around one shared queue and event store, registers them on the engine,
 * and adds a component that drains the queue. Work the services post waits in that queue until the
 * component's frame call runs it at the current frame time. The engine's time, clock and
 * reachability are read through small functions at each use, so the services see current values,
 * not those of installation.
 */
#include "platform/services/LocalServices.h"

#include "platform/Engine.h"

namespace engine {

void LocalServicesPump::update() {
    if (queue) queue->drain(engine().time().time());
}

LocalServices installLocalServices(Engine& engine, LocalServicesOptions options) {
    LocalServices s;
    s.queue = std::make_shared<ServiceQueue>();
    s.events = options.eventStore ? options.eventStore : std::make_shared<MemoryEventStore>();
    Engine* e = &engine;
    // These functions outlive this call inside the services, so they hold the engine's pointer by
    // value.
    auto frameTime = [e] { return e->time().time(); };
    auto online = [e] { return e->app().networkReachable(); };
    auto utcMillis = [e] { return e->clock().utcMillisSinceEpoch(); };
    auto utcNow = [e] { return e->clock().utcNow(); };

    s.ads = std::make_shared<LocalAdNetwork>(s.queue, frameTime, online);
    s.analytics = std::make_shared<LocalAnalytics>(s.events, s.queue, utcMillis);
    s.attribution = std::make_shared<LocalRevenueAttribution>(s.events, utcMillis);
    s.remoteConfig = std::make_shared<LocalRemoteConfig>(options.remoteConfigFile, s.queue, utcNow);
    // Served before the caller's values, so a "Time_Inter" of "45" in `remoteValues` replaces the
    // 120.
    if (options.remoteConfigFile.empty()) s.remoteConfig->serve("Time_Inter", "120");
    for (const auto& [key, text] : options.remoteValues) s.remoteConfig->serve(key, text);
    // The handle made here has no ownership, so it is valid only while the registered notifier
    // lives.
    if (auto* existing = engine.services().get<AppStateNotifier>()) {
        // Keep the notifier others already hold; share it without owning it twice.
        s.appState = std::shared_ptr<AppStateNotifier>(std::shared_ptr<AppStateNotifier>{}, existing);
    } else {
        s.appState = std::make_shared<AppStateNotifier>();
        engine.services().set<AppStateNotifier>(s.appState);
    }

    Services& reg = engine.services();
    // One object under three types, so settings made through the concrete type affect what both
    // interfaces do.
    reg.set<AdMediationService>(s.ads);
    reg.set<AppOpenAdService>(s.ads);
    reg.set<LocalAdNetwork>(s.ads);
    reg.set<AnalyticsService>(s.analytics);
    reg.set<LocalAnalytics>(s.analytics);
    reg.set<RevenueAttributionService>(s.attribution);
    reg.set<LocalRevenueAttribution>(s.attribution);
    reg.set<RemoteConfigService>(s.remoteConfig);
    reg.set<LocalRemoteConfig>(s.remoteConfig);
    reg.set<EventStore>(s.events);
    reg.set<ServiceQueue>(s.queue);

    Object& pumpObject = engine.createObject("LocalServices");
    engine.dontDestroyOnLoad(pumpObject);
    pumpObject.addComponentWith<LocalServicesPump>([&](LocalServicesPump& pump) { pump.queue = s.queue; });
    return s;
}

} // namespace engine
