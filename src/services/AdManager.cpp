/*
 * Runs banner, interstitial, rewarded and app-open ads and reports what they earn. start()
 * initialises the mediation service, whose initialized event subscribes the handlers and requests
 * the first ads; the app-open ad loads on its own path and is offered when the app returns to the
 * foreground. Showing an interstitial or rewarded video stores the callback and raises
 * isShowingAd; later service events run or drop the callback, lower the flag and load the next ad.
 * That flag, shared by the full-screen formats, holds back the timed interstitial and the app-open
 * ad.
 */
#include "services/AdManager.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppOpenAd.h"
#include "platform/services/ServiceSettings.h"
#include "services/AnalyticsController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

namespace {

// A service handler that calls `method` on the manager while it is alive.
// The services outlive a scene, so nothing they hold may point at a freed
// manager.
template <class Method>
auto bound(AdManager* manager, Method method) {
    // The generic argument pack lets one wrapper serve events of different signatures, from
    // initialized with no arguments to displayFailed with three. The method's parameters must
    // match what the event passes.
    return [self = engine::Handle<AdManager>(manager), method](const auto&... args) {
        if (AdManager* m = self.get()) (m->*method)(args...);
    };
}

constexpr double APP_OPEN_MAX_AGE_HOURS = 4.0;
constexpr const char* USD = "USD";
constexpr const char* PAID_EVENT = "paid_ad_impression_value";
constexpr const char* APP_RESUME_ERROR = "Error on app resume leave!";

} // namespace

// ---- Service access -----------------------------------------------------------
// Looked up on each use, so a manager created before the services are
// registered still finds them; without them every request falls back to
// "nothing ready".

engine::AdMediationService* AdManager::mediation() const {
    return engine().services().get<engine::AdMediationService>();
}
engine::AppOpenAdService* AdManager::appOpenService() const {
    return engine().services().get<engine::AppOpenAdService>();
}
engine::AnalyticsService* AdManager::analytics() const { return engine().services().get<engine::AnalyticsService>(); }
engine::RevenueAttributionService* AdManager::attribution() const {
    return engine().services().get<engine::RevenueAttributionService>();
}

// Has to run before start(), which hands the SDK key and the app-open unit to their services. The
// banner, interstitial and rewarded ids are read later, once the SDK reports that it is
// initialised.
void AdManager::applySettings(const engine::ServiceSettings& settings) {
    MediationSdkKey = settings.MediationSdkKey;
    BannerAdUnitId = settings.BannerAdUnitId;
    InterstitialAdUnitId = settings.InterstitialAdUnitId;
    RewardedAdUnitId = settings.RewardedAdUnitId;
    AD_UNIT_ID = settings.AD_UNIT_ID;
    mediationPlatformName = settings.mediationPlatformName;
    appOpenNetworkName = settings.appOpenNetworkName;
    attributionSource = settings.attributionSource;
}

void AdManager::sendAnalytics(const std::string& eventName) {
    if (AnalyticsController* controller = AnalyticsController::instance()) controller->LogEventWithOneParam(eventName);
}

// ---- Set-up -------------------------------------------------------------------

void AdManager::start() {
    // The two paths are independent: mediated ads wait for the SDK's initialized event, while the
    // app-open ad is requested at once.
    InitMediation();
    LoadAd();
    if (auto* notifier = engine().services().get<engine::AppStateNotifier>()) {
        _appStateNotifier = notifier;
        // The token is only meaningful to the notifier that issued it, so both are kept for
        // onDestroy().
        _appStateToken = notifier->subscribe(bound(this, &AdManager::OnAppStateChanged));
    }
}

void AdManager::onDestroy() {
    // The remembered pointer is compared with the registered service before it is used: a notifier
    // that has been removed or replaced since start() may be gone, and is then not called.
    if (_appStateNotifier && engine().services().get<engine::AppStateNotifier>() == _appStateNotifier)
        _appStateNotifier->unsubscribe(_appStateToken);
    _appStateNotifier = nullptr;
}

void AdManager::InitMediation() {
    engine::AdMediationService* service = mediation();
    if (!service) return;
    // Subscribed before initialize(), so a service that reports completion from inside that call
    // is still heard.
    service->initialized.subscribe(bound(this, &AdManager::OnSdkInitialized));
    service->setSdkKey(MediationSdkKey);
    service->initialize();
}

// Each of the three set-ups adds handlers and removes none, so it must run once per manager: a
// second run would report every payment twice and advance the watched-ad counter by two for one
// ad.
void AdManager::OnSdkInitialized() {
    engine().log().info("Mediation SDK initialized");
    InitializeBannerAds();
    InitializeInterstitialAds();
    InitializeRewardedAds();
}

void AdManager::InitializeBannerAds() {
    engine().log().error("Init banner");
    engine::AdMediationService* service = mediation();
    if (!service) return;
    auto& events = service->bannerEvents;
    events.loaded.subscribe(bound(this, &AdManager::OnBannerAdLoadedEvent));
    events.loadFailed.subscribe(bound(this, &AdManager::OnBannerAdFailedEvent));
    events.clicked.subscribe(bound(this, &AdManager::OnBannerAdClickedEvent));
    // Two handlers share the payment event: this one feeds analytics, the next one revenue
    // attribution. Each looks up its own service, so the absence of one does not stop the other.
    events.revenuePaid.subscribe(bound(this, &AdManager::OnAdRevenuePaidEvent));
    events.revenuePaid.subscribe(bound(this, &AdManager::OnBannerAdRevenuePaidEvent));
    service->createBanner(BannerAdUnitId, engine::BannerPosition::BottomCenter);
    // The banner keeps its fixed size on a transparent background.
    service->setBannerExtraParameter(BannerAdUnitId, "adaptive_banner", "false");
    service->setBannerBackgroundColor(BannerAdUnitId, engine::AdColor{1.0f, 1.0f, 1.0f, 0.0f});
    ShowBanner();
}

void AdManager::ShowBanner() {
    engine().log().info("showbanner");
    // The banner has already been created when the set-up calls this; adsBanner decides only
    // whether it is shown.
    if (!adsBanner) return;
    if (engine::AdMediationService* service = mediation()) service->showBanner(BannerAdUnitId);
}

void AdManager::InitializeInterstitialAds() {
    engine::AdMediationService* service = mediation();
    if (!service) return;
    auto& events = service->interstitialEvents;
    events.loaded.subscribe(bound(this, &AdManager::OnInterstitialLoadedEvent));
    events.loadFailed.subscribe(bound(this, &AdManager::OnInterstitialFailedEvent));
    events.displayFailed.subscribe(bound(this, &AdManager::InterstitialFailedToDisplayEvent));
    events.hidden.subscribe(bound(this, &AdManager::OnInterstitialDismissedEvent));
    events.revenuePaid.subscribe(bound(this, &AdManager::OnAdRevenuePaidEvent));
    events.revenuePaid.subscribe(bound(this, &AdManager::OnInterstitialRevenuePaidEvent));
    // The paid-interstitial counter.
    events.revenuePaid.subscribe([self = engine::Handle<AdManager>(this)](const std::string&, const engine::AdInfo&) {
        // Counted on payment, not on closing, and through the setter, because the milestone events
        // and the wrap back to zero happen there.
        if (AdManager* m = self.get()) {
            m->sendAnalytics("Inter_complete");
            m->countWatchAd(m->countWatchAd() + 1);
        }
    });
    // The first load comes after the subscriptions, so its loaded or failed event finds a handler.
    // From then on the handlers keep the cycle going: a close or a display failure reloads at
    // once, a load failure after a delay.
    service->loadInterstitial(InterstitialAdUnitId);
}

void AdManager::InitializeRewardedAds() {
    engine::AdMediationService* service = mediation();
    if (!service) return;
    auto& events = service->rewardedEvents;
    events.loaded.subscribe(bound(this, &AdManager::OnRewardedAdLoadedEvent));
    events.loadFailed.subscribe(bound(this, &AdManager::OnRewardedAdFailedEvent));
    events.displayFailed.subscribe(bound(this, &AdManager::OnRewardedAdFailedToDisplayEvent));
    events.hidden.subscribe(bound(this, &AdManager::OnRewardedAdDismissedEvent));
    events.rewardReceived.subscribe(bound(this, &AdManager::OnRewardedAdReceivedRewardEvent));
    events.revenuePaid.subscribe(bound(this, &AdManager::OnAdRevenuePaidEvent));
    events.revenuePaid.subscribe(bound(this, &AdManager::OnRewardedAdRevenuePaidEvent));
    // The paid-rewarded counter.
    events.revenuePaid.subscribe([self = engine::Handle<AdManager>(this)](const std::string&, const engine::AdInfo&) {
        if (AdManager* m = self.get()) m->countWatchAd(m->countWatchAd() + 1);
    });
    service->loadRewardedAd(RewardedAdUnitId);
}

// ---- Banner handlers ------------------------------------------------------------

void AdManager::OnBannerAdLoadedEvent(const std::string&, const engine::AdInfo&) {
    engine().log().info("Banner ad loaded");
}

void AdManager::OnBannerAdFailedEvent(const std::string&, const engine::AdErrorInfo& error) {
    engine().log().error(std::string("Banner ad failed to load with error code: ") + engine::adErrorCodeName(error.code));
}

void AdManager::OnBannerAdClickedEvent(const std::string&, const engine::AdInfo&) {
    engine().log().info("Banner ad clicked");
}

// ---- Interstitials ----------------------------------------------------------------

float AdManager::retryDelay(int attempt) {
    // Two to the power of the attempt, with the exponent capped at 6: attempts 1, 2 and 3 give 2,
    // 4 and 8, and from the sixth on the delay stays at 64.
    return static_cast<float>(std::pow(2.0, static_cast<double>(std::min(6, attempt))));
}

void AdManager::LoadInterstitial() {
    if (engine::AdMediationService* service = mediation()) service->loadInterstitial(InterstitialAdUnitId);
}

void AdManager::OnInterstitialLoadedEvent(const std::string&, const engine::AdInfo&) {
    engine().log().info("Interstitial loaded");
    // Ends the run of failures, so the next one starts again from the shortest delay.
    interstitialRetryAttempt = 0;
}

void AdManager::OnInterstitialFailedEvent(const std::string&, const engine::AdErrorInfo& error) {
    // The counter is passed by reference and raised inside; interstitials and rewarded videos keep
    // separate ones, so trouble with one format does not lengthen the waits of the other.
    afterLoadFailure(interstitialRetryAttempt, "Interstitial", error, &AdManager::LoadInterstitial);
}

void AdManager::InterstitialFailedToDisplayEvent(const std::string&, const engine::AdErrorInfo& error,
                                                 const engine::AdInfo&) {
    // Nothing will close: the waiting callback is dropped and, unless the
    // failure is another full-screen ad still on screen, the timed
    // interstitial and the app-open ad may come again.
    _callbackInter = nullptr;
    afterDisplayFailure("Interstitial", error, &AdManager::LoadInterstitial);
}

void AdManager::OnInterstitialDismissedEvent(const std::string&, const engine::AdInfo&) {
    engine().log().info("Interstitial dismissed");
    // The callback is taken out first, so one that asks for the next
    // interstitial stores its own callback safely.
    InterVideoCallback callback = std::move(_callbackInter);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly
    // before the callback can run.
    _callbackInter = nullptr;
    if (callback) callback(InterVideoState::Closed);
    LoadInterstitial();
    isShowingAd = false;
}

// The callback is kept only when an ad is really shown and runs once it is closed. onFail is
// called during this call when the device is online but no interstitial is ready; without a
// network the request ends before either is used. Both may be null, as the timed interstitial
// passes them.
void AdManager::ShowInterstitial(InterVideoCallback callback, AdFailCallback onFail) {
    if (!CheckInternetConnection()) return;
    try {
        engine::AdMediationService* service = mediation();
        if (service && service->isInterstitialReady(InterstitialAdUnitId)) {
            // Callback and flag are in place before the show call, so an event raised from inside
            // it already finds them.
            _callbackInter = std::move(callback);
            isShowingAd = true;
            service->showInterstitial(InterstitialAdUnitId);
        } else if (onFail) {
            onFail();
        }
    } catch (...) {
        // The exception stops here instead of reaching the caller, and the flag is lowered because
        // a raised one would keep update() from showing further interstitials.
        isShowingAd = false;
    }
}

bool AdManager::InterstitialIsLoaded() const {
    engine::AdMediationService* service = mediation();
    return service && service->isInterstitialReady(InterstitialAdUnitId);
}

// ---- Rewarded videos ----------------------------------------------------------------

void AdManager::LoadRewardedAd() {
    if (engine::AdMediationService* service = mediation()) service->loadRewardedAd(RewardedAdUnitId);
}

void AdManager::OnRewardedAdLoadedEvent(const std::string&, const engine::AdInfo&) { rewardedRetryAttempt = 0; }

void AdManager::OnRewardedAdFailedEvent(const std::string&, const engine::AdErrorInfo& error) {
    afterLoadFailure(rewardedRetryAttempt, "Rewarded ad", error, &AdManager::LoadRewardedAd);
}

void AdManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const engine::AdErrorInfo& error,
                                                 const engine::AdInfo&) {
    // No reward can come from a video that was never shown: the waiting
    // callback is dropped, the showing state ends (unless the failure is
    // another full-screen ad still on screen), and the player is told that
    // no video is available, as when none is ready.
    _callbackReward = nullptr;
    afterDisplayFailure("Rewarded ad", error, &AdManager::LoadRewardedAd);
    if (engine::Object* popup = _popupNoAds.get()) popup->setActive(true);
}

// ---- Failures of the full-screen formats ------------------------------------------

void AdManager::afterLoadFailure(int& attempt, const char* format, const engine::AdErrorInfo& error,
                                 void (AdManager::*reload)()) {
    // Raised before the delay is worked out, so the first failure waits 2, not 1. A third failure
    // in a row makes the attempt 3 and the delay 8.
    ++attempt;
    const float delay = retryDelay(attempt);
    engine().log().info(std::string(format) + " failed to load with error code: " + engine::adErrorCodeName(error.code));
    // The reload runs later, when the manager may already be destroyed; the handle then yields
    // null and the call does nothing.
    invoke([self = engine::Handle<AdManager>(this), reload] {
        if (AdManager* m = self.get()) (m->*reload)();
    }, delay);
}

void AdManager::afterDisplayFailure(const char* format, const engine::AdErrorInfo& error, void (AdManager::*reload)()) {
    engine().log().info(std::string(format) + " failed to display with error code: " +
                        engine::adErrorCodeName(error.code));
    // When another full-screen ad is still up, the flag belongs to that ad, and its own closing
    // lowers it. The reload that follows is immediate and leaves the retry counter alone, since
    // loading itself did not fail.
    if (error.code != engine::AdErrorCode::FullscreenAdAlreadyShowing) isShowingAd = false;
    (this->*reload)();
}

void AdManager::OnRewardedAdDismissedEvent(const std::string&, const engine::AdInfo&) {
    // The reward callback is not touched here: the reward arrives through its own event, so the
    // two events may come in either order without the callback being lost.
    LoadRewardedAd();
    isShowingAd = false;
}

void AdManager::OnRewardedAdReceivedRewardEvent(const std::string&, const engine::AdReward&, const engine::AdInfo&) {
    // Taken out before the call: a requester that asks for another video
    // from inside its callback keeps the callback it stored.
    RewardVideoCallback callback = std::move(_callbackReward);
    _callbackReward = nullptr;
    if (callback) callback(RewardVideoState::Watched);
    // Sent after the requester has been served, and also when no callback was waiting.
    sendAnalytics("reward_complete");
}

// Unlike ShowInterstitial(), this does not ask about the network; readiness alone decides. With no
// video ready the player sees the popup, if one is set, and onFail runs within this call.
// Otherwise the callback waits for the reward event, not for the closing of the video.
void AdManager::ShowRewardVideo(RewardVideoCallback callback, AdFailCallback onFail) {
    engine::AdMediationService* service = mediation();
    if (service && service->isRewardedAdReady(RewardedAdUnitId)) {
        _callbackReward = std::move(callback);
        isShowingAd = true;
        service->showRewardedAd(RewardedAdUnitId);
        return;
    }
    if (engine::Object* popup = _popupNoAds.get()) popup->setActive(true);
    if (onFail) onFail();
}

bool AdManager::VideoRewardIsLoaded() const {
    engine::AdMediationService* service = mediation();
    return service && service->isRewardedAdReady(RewardedAdUnitId);
}

bool AdManager::CheckInternetConnection() const { return engine().app().networkReachable(); }

// ---- Timed interstitial and milestones ------------------------------------------

void AdManager::update() {
    // The timer stops once it reaches the maximum and the ad then waits for a tap, which is looked
    // for from the following frame on. A tap during another full-screen ad leaves the timer full,
    // so the next tap after that ad can still trigger.
    if (_interTimerWait < interTimerMax) {
        _interTimerWait += engine().time().deltaTime();
        return;
    }
    // The tap is not consumed: it reaches the gameplay as usual.
    if (engine().input().buttonDown() && !isShowingAd) {
        ShowInterstitial(nullptr, nullptr);
        // Restarted whether or not an ad appeared, so a tap with nothing ready also begins a full
        // new wait.
        _interTimerWait = 0.0f;
    }
}

void AdManager::countWatchAd(int value) {
    // Interstitials and rewarded videos share this count; banners do not add to it. The milestones
    // are tested for equality, so the value has to rise in steps of one: the fifth paid ad sends
    // the first event, the seventh sends the second and sets the count to 0, and the eighth counts
    // as 1 again.
    _countWatchAd = value;
    if (_countWatchAd == 5) sendAnalytics("user_view_ads_5");
    if (_countWatchAd == 7) {
        sendAnalytics("user_view_ads_7");
        _countWatchAd = 0;
    }
}

// ---- Revenue reporting --------------------------------------------------------------

void AdManager::OnAdRevenuePaidEvent(const std::string&, const engine::AdInfo& impressionData) {
    engine::AnalyticsService* service = analytics();
    // Without the service the impression is dropped, not queued for later. TrackAdRevenue() treats
    // a missing attribution service the same way.
    if (!service) return;
    service->logEvent(PAID_EVENT, {
                                      {"ad_platform", mediationPlatformName},
                                      {"ad_source", impressionData.networkName},
                                      {"ad_unit_name", impressionData.adUnitIdentifier},
                                      {"ad_format", impressionData.adFormat},
                                      {"value", impressionData.revenue},
                                      {"currency", std::string(USD)},
                                  });
}

void AdManager::OnBannerAdRevenuePaidEvent(const std::string&, const engine::AdInfo& adInfo) {
    engine().log().error("Banner ad revenue paid");
    TrackAdRevenue(adInfo);
}

void AdManager::OnInterstitialRevenuePaidEvent(const std::string&, const engine::AdInfo& adInfo) {
    engine().log().info("Interstitial revenue paid");
    TrackAdRevenue(adInfo);
}

void AdManager::OnRewardedAdRevenuePaidEvent(const std::string&, const engine::AdInfo& adInfo) {
    TrackAdRevenue(adInfo);
}

void AdManager::TrackAdRevenue(const engine::AdInfo& adInfo) {
    engine::RevenueAttributionService* service = attribution();
    if (!service) return;
    // A fresh record for each impression, carrying the configured source. The mediated formats all
    // come through here; the app-open ad builds its own record, with a fixed network name and no
    // ad unit or placement.
    engine::AdRevenueRecord record(attributionSource);
    record.setRevenue(adInfo.revenue, USD);
    record.network = adInfo.networkName;
    record.adUnit = adInfo.adUnitIdentifier;
    record.placement = adInfo.placement;
    service->trackAdRevenue(record);
}

// App-open values come in millionths; each is narrowed to a float and
// divided in single precision before it is widened for the reports, so
// 1500 reports 0.001500000013038516 and 16777217 reports 16.7772159576416.
static double appOpenRevenue(std::int64_t micros) {
    const float value = static_cast<float>(micros);
    return static_cast<double>(value / 1000000.0f);
}

// The attribution half of an app-open payment; OnAdResumeRevenuePaidEvent() is the analytics half
// and hears the same event. Both catch everything, so a failing report is logged and does not
// travel back into the ad that raised the event.
void AdManager::HandlePaidEvent(const engine::AppOpenAd*, const engine::AdValue& args) {
    try {
        engine().log().info("Received paid event. (currency: " + args.currencyCode +
                            ", value: " + std::to_string(args.value));
        engine::RevenueAttributionService* service = attribution();
        if (!service) return;
        engine::AdRevenueRecord record(attributionSource);
        record.setRevenue(appOpenRevenue(args.value), USD);
        record.network = appOpenNetworkName;
        service->trackAdRevenue(record);
    } catch (...) {
        engine().log().error(APP_RESUME_ERROR);
    }
}

void AdManager::OnAdResumeRevenuePaidEvent(const engine::AppOpenAd*, const engine::AdValue& args) {
    const double revenue = appOpenRevenue(args.value);
    try {
        engine::AnalyticsService* service = analytics();
        if (!service) return;
        service->logEvent(PAID_EVENT, {
                                          {"ad_platform", appOpenNetworkName},
                                          {"ad_format", std::string("APPRESUME")},
                                          {"value", revenue},
                                          {"currency", std::string(USD)},
                                      });
    } catch (...) {
        engine().log().error(APP_RESUME_ERROR);
    }
}

// ---- App-open ad ----------------------------------------------------------------------

void AdManager::LoadAd() {
    engine::AppOpenAdService* service = appOpenService();
    if (!service) return;
    // Each completion is handled on its own, also when loads overlap.
    service->load(AD_UNIT_ID, engine::ScreenOrientation::Portrait, engine::AdRequest{},
                  [self = engine::Handle<AdManager>(this)](std::shared_ptr<engine::AppOpenAd> loaded,
                                                           std::optional<engine::AdLoadError> error) {
                      // The error pointer refers to this lambda's own parameter, so it is valid
                      // only during the call and must not be stored.
                      if (AdManager* m = self.get()) m->OnAppOpenAdLoaded(std::move(loaded), error ? &*error : nullptr);
                  });
}

void AdManager::OnAppOpenAdLoaded(std::shared_ptr<engine::AppOpenAd> loaded, const engine::AdLoadError* error) {
    // A failed load leaves an earlier ad and its load time as they were, so that ad stays usable
    // until it expires. No retry is scheduled here; a later return to the foreground without a
    // usable ad asks again.
    if (error || !loaded) {
        engine().log().info("Failed to load the ad. (reason: " + (error ? error->message : std::string{}) + ")");
        return;
    }
    _ad = std::move(loaded);
    // Stamped on completion, not on request, and always together with the ad. When loads overlap,
    // the last to complete provides both.
    _loadTime = engine().clock().utcNow();
}

bool AdManager::IsAdAvailable() const {
    if (!_ad) return false;
    // Fractional hours, so nothing is rounded away: an ad loaded three and a half hours ago has an
    // age of 3.5 and is available, while one of exactly 4.0 is not.
    const std::chrono::duration<double, std::ratio<3600>> age = engine().clock().utcNow() - _loadTime;
    return age.count() < APP_OPEN_MAX_AGE_HOURS;
}

void AdManager::ShowAdIfAvailable() {
    // Switched off, this prevents the reload below as well as the showing.
    if (!adsOpen) return;
    if (!CheckInternetConnection()) return;
    if (!IsAdAvailable()) LoadAd();
    // A load started just now completes later: nothing is shown on this return.
    if (!IsAdAvailable()) return;
    // Tested after the reload, so a return during another full-screen ad still replaces a missing
    // or expired app-open ad.
    if (isShowingAd) return;

    // A plain pointer, because a shared one held by the ad's own handlers would make the ad keep
    // itself alive. The two paid handlers receive it without using it.
    engine::AppOpenAd* sender = _ad.get();
    _ad->closed.subscribe(bound(this, &AdManager::HandleAdDidDismissFullScreenContent));
    _ad->failedToPresent.subscribe(bound(this, &AdManager::HandleAdFailedToPresentFullScreenContent));
    _ad->presented.subscribe(bound(this, &AdManager::HandleAdDidPresentFullScreenContent));
    _ad->paid.subscribe([self = engine::Handle<AdManager>(this), sender](const engine::AdValue& value) {
        if (AdManager* m = self.get()) m->HandlePaidEvent(sender, value);
    });
    _ad->paid.subscribe([self = engine::Handle<AdManager>(this), sender](const engine::AdValue& value) {
        if (AdManager* m = self.get()) m->OnAdResumeRevenuePaidEvent(sender, value);
    });
    _ad->show();
}

// Raised once the ad has really appeared, whereas interstitials and rewarded videos raise the flag
// before their show call.
void AdManager::HandleAdDidPresentFullScreenContent() { isShowingAd = true; }

void AdManager::HandleAdDidDismissFullScreenContent() {
    try {
        _ad.reset();
        isShowingAd = false;
        // Requested after the shown ad has been let go, so IsAdAvailable() answers false until the
        // replacement arrives.
        LoadAd();
    } catch (...) {
        engine().log().error(APP_RESUME_ERROR);
    }
}

void AdManager::HandleAdFailedToPresentFullScreenContent(const engine::AdPresentError& error) {
    try {
        engine().log().info("Failed to present the ad (reason: " + error.message + ")");
        _ad.reset();
        LoadAd();
    } catch (...) {
        engine().log().error(APP_RESUME_ERROR);
    }
}

void AdManager::OnAppStateChanged(engine::AppState state) {
    engine().log().info(std::string("App State is ") + engine::appStateName(state));
    if (state == engine::AppState::Background) {
        // isShowingAd also covers interstitials and rewarded videos, so
        // leaving during one of them discards the loaded app-open ad too.
        if (_ad && isShowingAd) {
            _ad->destroy();
            _ad.reset();
        }
    } else {
        // Reached for whichever state is not Background.
        ShowAdIfAvailable();
    }
}
