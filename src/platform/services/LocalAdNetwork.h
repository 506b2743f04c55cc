#pragma once
// The local ad network of this build: it serves the ad mediation service
// (banner, interstitials, rewarded videos) and the app-open ad service
// itself, without a network, and behaves like the real kind:
//
//   - a load completes after the load latency (frame time), with the ad
//     ready when the network has fill for that format and the device is
//     online, and with a named load failure otherwise (NoFill, NetworkError,
//     or a failure scripted with `failNextLoads`);
//   - a readiness check is true only for a loaded, unshown ad while online;
//   - a show takes the ad; it is displayed and paid at once, and ends after
//     the show length as the next scripted outcome says (the reward earned,
//     closed early, or a display failure);
//   - every event is raised through the service queue, so on the frame
//     loop's thread during its drain.
//
// Tests and scripts set the fill, the latencies, the outcomes and the
// revenues, and read what was asked of the network.

#include "platform/services/AdMediation.h"
#include "platform/services/AppOpenAd.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class ServiceQueue;

// How the next full-screen show ends.
enum class ShowOutcome : std::int32_t {
    Completed = 0,     // watched to the end: a rewarded video earns its reward
    ClosedEarly = 1,   // closed before the end: no reward
    DisplayFailed = 2, // the ad cannot be displayed
};

class LocalAdNetwork final : public AdMediationService, public AppOpenAdService {
public:
    // `frameTime` reads the frame time in seconds; `online` tells whether
    // the device reaches the network. Events go through `queue`.
    LocalAdNetwork(std::shared_ptr<ServiceQueue> queue, std::function<double()> frameTime,
                   std::function<bool()> online);
    ~LocalAdNetwork() override;

    // ---- AdMediationService --------------------------------------------
    void setSdkKey(const std::string& key) override;
    void initialize() override;
    void createBanner(const std::string& adUnitId, BannerPosition position) override;
    void setBannerExtraParameter(const std::string& adUnitId, const std::string& name,
                                 const std::string& value) override;
    void setBannerBackgroundColor(const std::string& adUnitId, AdColor color) override;
    void showBanner(const std::string& adUnitId) override;
    void loadInterstitial(const std::string& adUnitId) override;
    bool isInterstitialReady(const std::string& adUnitId) override;
    void showInterstitial(const std::string& adUnitId) override;
    void loadRewardedAd(const std::string& adUnitId) override;
    bool isRewardedAdReady(const std::string& adUnitId) override;
    void showRewardedAd(const std::string& adUnitId) override;

    // ---- AppOpenAdService ----------------------------------------------
    void load(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
              LoadHandler done) override;

    // ---- Settings ------------------------------------------------------
    // Whether loads of the format find an ad (all formats at once, or one).
    void setFill(bool fill);
    void setFill(AdFormat format, bool fill);
    // Frame-time seconds from a load request (or `initialize`) to its answer.
    void setLoadLatency(double seconds);
    // Frame-time seconds a full-screen ad stays on screen.
    void setShowSeconds(double seconds);
    // Revenue of one impression: US dollars for the mediated formats,
    // millionths of `currency` for app-open ads.
    void setRevenue(AdFormat format, double usd);
    void setAppOpenValue(std::int64_t micros, std::string currency = "USD");
    void setNetworkName(std::string name);
    // The format name reported in the ad information of a mediated format.
    void setFormatName(AdFormat format, std::string name);
    // The next `count` loads of the format fail with `code` (app-open loads
    // report the code's name as their message).
    void failNextLoads(AdFormat format, AdErrorCode code, int count = 1);
    // Outcomes of the next full-screen shows, in order; once they are used
    // up, every show ends with the default outcome.
    void queueOutcome(ShowOutcome outcome);
    void setDefaultOutcome(ShowOutcome outcome);
    // Drops the loaded, unshown ads (of every format, or of one), as if they
    // had expired: nothing is ready until the next load succeeds.
    void expireLoaded();
    void expireLoaded(AdFormat format);
    // The next readiness check or show request throws AdServiceError.
    void failNextCall();

    // ---- Scripted player actions ----------------------------------------
    // Ends the full-screen ad on screen now, as its outcome says; false when none is.
    bool finishShowing();
    // Ends it now with `outcome` in place of the one it was shown with: a
    // window's close control ends a rewarded video early (ClosedEarly) or
    // after its countdown (Completed). DisplayFailed counts as ClosedEarly,
    // since the ad was already displayed.
    bool finishShowing(ShowOutcome outcome);
    void clickBanner();

    // ---- What was asked of the network ----------------------------------
    const std::string& sdkKey() const; // never logged
    bool isInitialized() const;
    int loadRequests(AdFormat format) const;
    int showRequests(AdFormat format) const;
    bool bannerCreated() const;
    BannerPosition bannerPosition() const;
    bool bannerShown() const;
    AdColor bannerBackground() const;
    // The banner's extra parameter `name`, or empty when never set.
    std::string bannerExtraParameter(const std::string& name) const;
    // A full-screen ad (of any format) is on screen.
    bool showing() const;
    // The format of the full-screen ad on screen; meaningful while `showing()`.
    AdFormat showingFormat() const;
    // App-open ads loaded and not yet destroyed.
    int liveAppOpenAds() const;

    struct State;
    class LocalAppOpenAd;

private:
    void loadFullscreen(AdFormat format, const std::string& adUnitId);
    bool isReady(AdFormat format, const std::string& adUnitId);
    void showFullscreen(AdFormat format, const std::string& adUnitId);

    std::shared_ptr<State> _state;
};

} // namespace engine
