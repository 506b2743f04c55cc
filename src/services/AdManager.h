#pragma once
// The game's gateway to the ad services: banner, timed interstitials,
// rewarded videos, the app-open ad on return, and revenue reporting.
//
// Set-up, on the first frame: the mediation service is given its key and
// initialised (the banner, the interstitial and the rewarded video follow
// once it reports that it is ready), the first app-open ad is requested, and
// the manager listens to the app-state notifier.
//
// Every frame the interstitial timer adds the frame's time until it reaches
// `interTimerMax`; the next press of the primary button after that, while no
// full-screen ad of this manager is on screen, asks for an interstitial and
// restarts the timer, whether or not one was shown.
//
// A full-screen ad that fails to display ends the showing state and drops
// the requester's waiting callback; for a rewarded video the no-video
// pop-up tells the player, as when no video is ready.
//
// Every handler runs on the frame loop's thread: the services raise their
// events there and the remote configuration hands its value over there too.
// Without registered services nothing is shown: no video is ever ready.
//
// Nothing of the ad manager is saved; its counters start at zero each run.

#include "core/Singleton.h"
#include "platform/Clock.h"
#include "platform/Handle.h"
#include "platform/services/AppStateNotifier.h"
#include "services/AdTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Object;
class AdMediationService;
class AppOpenAdService;
class AppOpenAd;
class AnalyticsService;
class RevenueAttributionService;
struct AdInfo;
struct AdErrorInfo;
struct AdReward;
struct AdValue;
struct AdLoadError;
struct AdPresentError;
struct ServiceSettings;
} // namespace engine

class AdManager : public Singleton<AdManager> {
public:
    // Rewarded video for a requester; `callback` gets Watched once the
    // reward is earned, and is never called otherwise. With no video ready
    // the no-video pop-up is shown, then `onFail` runs.
    void ShowRewardVideo(RewardVideoCallback callback, AdFailCallback onFail);
    // Interstitial for a requester; `callback` gets Closed when the player
    // closes it. Offline nothing happens at all; with none ready `onFail`
    // runs. A failure of the service clears `isShowingAd` and calls neither.
    void ShowInterstitial(InterVideoCallback callback, AdFailCallback onFail);
    bool InterstitialIsLoaded() const;
    bool VideoRewardIsLoaded() const;
    // False exactly when the application reports the network as unreachable.
    bool CheckInternetConnection() const;
    // Logs "showbanner" and shows the banner when `adsBanner` is set.
    void ShowBanner();

    // Paid interstitial and rewarded impressions of the current milestone
    // cycle. The setter sends "user_view_ads_5" at 5 and "user_view_ads_7"
    // at 7, where the cycle restarts at 0.
    int countWatchAd() const { return _countWatchAd; }
    void countWatchAd(int value);

    // ---- App-open ad ----------------------------------------------------
    // Requests a new app-open ad; a load already under way is not cancelled.
    void LoadAd();
    // Shows the loaded app-open ad when app-open ads are allowed, the
    // network is up, the ad is less than 4 hours old and no full-screen ad
    // of this manager is on screen. A stale or missing ad is replaced by a
    // new request and nothing is shown on this return.
    void ShowAdIfAvailable();
    // True when an app-open ad is loaded and less than 4 hours old.
    bool IsAdAvailable() const;
    void OnAppStateChanged(engine::AppState state);

    // ---- Revenue reporting ------------------------------------------------
    // Mediated formats: the analytics report first, then the attribution.
    void OnAdRevenuePaidEvent(const std::string& adUnitId, const engine::AdInfo& impressionData);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnInterstitialRevenuePaidEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void TrackAdRevenue(const engine::AdInfo& adInfo);
    // App-open ads: the attribution first, then the analytics; each guarded.
    void HandlePaidEvent(const engine::AppOpenAd* sender, const engine::AdValue& args);
    void OnAdResumeRevenuePaidEvent(const engine::AppOpenAd* sender, const engine::AdValue& args);

    // ---- Handlers of the mediated formats -------------------------------
    void OnBannerAdLoadedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnBannerAdFailedEvent(const std::string& adUnitId, const engine::AdErrorInfo& error);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnInterstitialFailedEvent(const std::string& adUnitId, const engine::AdErrorInfo& error);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, const engine::AdErrorInfo& error,
                                          const engine::AdInfo& adInfo);
    void OnInterstitialDismissedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, const engine::AdErrorInfo& error);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const engine::AdErrorInfo& error,
                                          const engine::AdInfo& adInfo);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const engine::AdReward& reward,
                                         const engine::AdInfo& adInfo);
    void LoadInterstitial();
    void LoadRewardedAd();

    // ---- Handlers of the app-open ad --------------------------------------
    void HandleAdDidPresentFullScreenContent();
    void HandleAdDidDismissFullScreenContent();
    void HandleAdFailedToPresentFullScreenContent(const engine::AdPresentError& error);

    // Copies the vendor settings (key, ad unit ids, report names) into the
    // fields below; the settings have been checked when they were read.
    void applySettings(const engine::ServiceSettings& settings);

    // ---- Settings and scene references ----------------------------------
    bool adsBanner = true; // the banner is shown only when set
    bool adsOpen = true;   // app-open ads are allowed only when set
    engine::Handle<engine::Object> _popupNoAds; // the no-video pop-up; only activated here
    std::string MediationSdkKey;
    std::string BannerAdUnitId;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string AD_UNIT_ID; // the app-open ad unit
    // Fixed names of the revenue reports.
    std::string mediationPlatformName;
    std::string appOpenNetworkName;
    std::string attributionSource;

    // ---- Runtime state ------------------------------------------------------
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    float interTimerMax = 120.0f; // written by the remote configuration
    bool isShowingAd = false;     // a full-screen ad of this manager is on screen

    // The loaded app-open ad and when it finished loading (UTC).
    const std::shared_ptr<engine::AppOpenAd>& ad() const { return _ad; }
    engine::WallTime loadTime() const { return _loadTime; }
    float interTimerWait() const { return _interTimerWait; }
    bool hasRewardCallback() const { return static_cast<bool>(_callbackReward); }
    bool hasInterCallback() const { return static_cast<bool>(_callbackInter); }

    // The delay of the back-off reload after `attempt` consecutive failed
    // loads: 2 to the power min(6, attempt) seconds.
    static float retryDelay(int attempt);

protected:
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    // A failed load of a full-screen format ("Interstitial", "Rewarded ad"):
    // the back-off count `attempt` grows, the failure is logged and `reload`
    // runs after retryDelay(attempt).
    void afterLoadFailure(int& attempt, const char* format, const engine::AdErrorInfo& error,
                          void (AdManager::*reload)());
    // A failed display: logged; the showing state ends unless another
    // full-screen ad is still on screen; the format loads again at once.
    void afterDisplayFailure(const char* format, const engine::AdErrorInfo& error, void (AdManager::*reload)());

    void InitMediation();
    void OnSdkInitialized();
    void InitializeBannerAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void OnAppOpenAdLoaded(std::shared_ptr<engine::AppOpenAd> loaded, const engine::AdLoadError* error);
    void sendAnalytics(const std::string& eventName);

    engine::AdMediationService* mediation() const;
    engine::AppOpenAdService* appOpenService() const;
    engine::AnalyticsService* analytics() const;
    engine::RevenueAttributionService* attribution() const;

    InterVideoCallback _callbackInter;
    RewardVideoCallback _callbackReward;
    float _interTimerWait = 0.0f;
    int _countWatchAd = 0;
    std::shared_ptr<engine::AppOpenAd> _ad;
    engine::WallTime _loadTime{};
    engine::AppStateNotifier::Token _appStateToken = 0;
    engine::AppStateNotifier* _appStateNotifier = nullptr;
};
