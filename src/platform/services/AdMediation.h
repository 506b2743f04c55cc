#pragma once
// The ad mediation service: one banner, interstitials and rewarded videos,
// each reached by its ad unit identifier. Loads and shows are requests; the
// service answers through its events, which it raises on the frame loop's
// thread. Each event hands over the ad unit identifier; all but the load
// failures also hand over the ad's information.
//
// A service may fail a readiness check or a show request by throwing
// `AdServiceError`; callers that must survive it catch it.

#include "platform/services/ServiceEvent.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace engine {

enum class AdFormat : std::int32_t { Banner = 0, Interstitial = 1, Rewarded = 2, AppOpen = 3 };

// "BANNER", "INTER", "REWARDED", "APPOPEN": the format names the service reports.
const char* adFormatName(AdFormat format);

enum class AdErrorCode : std::int32_t {
    Unspecified = 0,
    NoFill,
    NetworkError,
    NetworkTimeout,
    AdLoadFailed,
    FullscreenAdAlreadyShowing,
    FullscreenAdNotReady,
    InternalError,
};

// The code's name as it is logged: "NoFill", "NetworkError", ...
const char* adErrorCodeName(AdErrorCode code);

struct AdErrorInfo {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;
};

// What the service tells about an ad that loaded, showed or earned money.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;
    std::string networkName;
    std::string placement;
    double revenue = 0.0; // US dollars
};

struct AdReward {
    std::string label;
    int amount = 0;
};

enum class BannerPosition : std::int32_t { TopCenter = 0, BottomCenter = 1 };

struct AdColor {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// A failure raised by the service itself while it is asked something.
class AdServiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BannerAdEvents {
    ServiceEvent<std::string, AdInfo> loaded;
    ServiceEvent<std::string, AdErrorInfo> loadFailed;
    ServiceEvent<std::string, AdInfo> clicked;
    ServiceEvent<std::string, AdInfo> revenuePaid;
};

struct InterstitialAdEvents {
    ServiceEvent<std::string, AdInfo> loaded;
    ServiceEvent<std::string, AdErrorInfo> loadFailed;
    ServiceEvent<std::string, AdInfo> displayed;
    ServiceEvent<std::string, AdErrorInfo, AdInfo> displayFailed;
    ServiceEvent<std::string, AdInfo> clicked;
    ServiceEvent<std::string, AdInfo> hidden;
    ServiceEvent<std::string, AdInfo> revenuePaid;
};

struct RewardedAdEvents : InterstitialAdEvents {
    ServiceEvent<std::string, AdReward, AdInfo> rewardReceived;
};

class AdMediationService {
public:
    virtual ~AdMediationService() = default;

    // Initialisation: the key first, then `initialize`; `initialized` is
    // raised once when the service is ready for ad requests.
    virtual void setSdkKey(const std::string& key) = 0;
    virtual void initialize() = 0;
    ServiceEvent<> initialized;

    virtual void createBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void setBannerExtraParameter(const std::string& adUnitId, const std::string& name,
                                         const std::string& value) = 0;
    virtual void setBannerBackgroundColor(const std::string& adUnitId, AdColor color) = 0;
    virtual void showBanner(const std::string& adUnitId) = 0;

    virtual void loadInterstitial(const std::string& adUnitId) = 0;
    virtual bool isInterstitialReady(const std::string& adUnitId) = 0;
    virtual void showInterstitial(const std::string& adUnitId) = 0;

    virtual void loadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool isRewardedAdReady(const std::string& adUnitId) = 0;
    virtual void showRewardedAd(const std::string& adUnitId) = 0;

    BannerAdEvents bannerEvents;
    InterstitialAdEvents interstitialEvents;
    RewardedAdEvents rewardedEvents;
};

} // namespace engine
