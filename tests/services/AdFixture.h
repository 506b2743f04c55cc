#pragma once
// A small scene for the ad manager's tests: the local services, an
// analytics controller, the ad manager with vendor-form settings and its
// no-video pop-up, a capturing log and a manual wall clock. The remote
// configuration is left unfetched (its dependency check reports a missing
// dependency), so `interTimerMax` keeps the value a test gives it.

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/services/LocalServices.h"
#include "services/AdManager.h"
#include "services/AnalyticsController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace adtest {

inline const std::string BANNER_UNIT = "0123456789abcdef";
inline const std::string INTER_UNIT = "1123456789abcdef";
inline const std::string REWARDED_UNIT = "2123456789abcdef";
inline const std::string APP_OPEN_UNIT = "local-open-1234567890123456/1234567890";

class AdFixture : public ::testing::Test {
protected:
    engine::Engine engine;
    std::shared_ptr<engine::CapturingLogSink> log = std::make_shared<engine::CapturingLogSink>();
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::LocalServices services;
    engine::Object* popup = nullptr;
    AnalyticsController* controller = nullptr;
    AdManager* ads = nullptr;

    // Builds the scene; `configure` may change the manager's settings
    // before it wakes. The first frame runs the set-up.
    void build(const std::function<void(AdManager&)>& configure = {}) {
        engine.log().setSink(log);
        engine.setClock(clock);
        services = engine::installLocalServices(engine);
        services.analytics->setDependencyStatus(engine::DependencyStatus::UnavailableOther);
        popup = &engine.createObject("PopupNoAds");
        popup->setActive(false);
        engine::Object& managers = engine.createObject("Managers");
        controller = &managers.addComponent<AnalyticsController>();
        ads = &managers.addComponentWith<AdManager>([&](AdManager& a) {
            a._popupNoAds = popup;
            a.MediationSdkKey = std::string(86, 'k');
            a.BannerAdUnitId = BANNER_UNIT;
            a.InterstitialAdUnitId = INTER_UNIT;
            a.RewardedAdUnitId = REWARDED_UNIT;
            a.AD_UNIT_ID = APP_OPEN_UNIT;
            a.mediationPlatformName = "LocalMediation";
            a.appOpenNetworkName = "LocalAppOpen";
            a.attributionSource = "local_source";
            if (configure) configure(a);
        });
        beforeFirstFrame();
        engine::runFixedFrames(engine, 1);
    }

    // Scripts the services before the set-up runs.
    virtual void beforeFirstFrame() {}

    void SetUp() override { build(); }

    // One frame in which the primary button goes down (and is released in
    // the frame after).
    void tap() {
        engine.input().press({10.0f, 10.0f});
        engine::runFixedFrames(engine, 1);
        engine.input().release({10.0f, 10.0f});
        engine::runFixedFrames(engine, 1);
    }

    std::vector<std::string> events() const { return services.events->eventNames(); }
    int countOf(const std::string& event) const {
        const auto names = events();
        return static_cast<int>(std::count(names.begin(), names.end(), event));
    }
    bool logged(engine::LogLevel level, const std::string& text) const { return log->contains(level, text); }
};

} // namespace adtest
