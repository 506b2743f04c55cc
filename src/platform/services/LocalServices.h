#pragma once
// One call that gives an engine the local implementation of every outside
// service the game reaches through `engine.services()`:
//
//   interface                  | local service
//   AdMediationService         | LocalAdNetwork (the same object serves both)
//   AppOpenAdService           | LocalAdNetwork
//   AnalyticsService           | LocalAnalytics, writing to the event store
//   RevenueAttributionService  | LocalRevenueAttribution, same store
//   RemoteConfigService        | LocalRemoteConfig, serving a JSON file
//   AppStateNotifier           | the one already registered, or a new one
//
// The concrete types are registered too, so a script can reach them.
//
// The services raise their events through one service queue, drained every
// frame by the `LocalServicesPump` component on a root object that survives
// scene loads. Its frame call runs in step 3 (Engine::tick); installed
// before the scene is built, it runs before every component of the scene,
// so the events of a frame reach the game before the game's own frame calls.
//
// In a test:
//
//     engine::Engine engine;
//     auto services = engine::installLocalServices(engine);
//     services.ads->queueOutcome(engine::ShowOutcome::ClosedEarly);
//     ...
//     services.events->eventNames(); // the analytics events sent so far

#include "platform/Component.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppStateNotifier.h"
#include "platform/services/EventStore.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/ServiceQueue.h"

#include <filesystem>
#include <map>
#include <string>
#include <memory>

namespace engine {

class Engine;

struct LocalServicesOptions {
    // Where events and revenue records go; a new in-memory store when empty.
    std::shared_ptr<EventStore> eventStore;
    // The JSON file the remote configuration serves; empty: only the values below.
    std::filesystem::path remoteConfigFile;
    // Values served in place of the file's. Without a file, "Time_Inter" is
    // served as 120 unless given here, so the interval between timed
    // interstitials stays at the game's own 120 seconds.
    std::map<std::string, std::string> remoteValues;
};

// What a test or a script uses to steer the services and read what they got.
struct LocalServices {
    std::shared_ptr<ServiceQueue> queue;
    std::shared_ptr<LocalAdNetwork> ads;
    std::shared_ptr<LocalAnalytics> analytics;
    std::shared_ptr<LocalRevenueAttribution> attribution;
    std::shared_ptr<LocalRemoteConfig> remoteConfig;
    std::shared_ptr<AppStateNotifier> appState;
    std::shared_ptr<EventStore> events;
};

// Registers the services on `engine` and creates the pump. The services use
// the engine's frame time, wall clock and network reachability, so the
// engine must outlive every use of them.
LocalServices installLocalServices(Engine& engine, LocalServicesOptions options = {});

// Drains the service queue once per frame.
class LocalServicesPump final : public Behaviour<LocalServicesPump> {
public:
    std::shared_ptr<ServiceQueue> queue;

protected:
    void update() override;
};

} // namespace engine
