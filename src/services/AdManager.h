#pragma once
// The game's gateway to the ad services: banner, timed interstitials,
// rewarded videos, the app-open ad on return, and revenue reporting.

#include "core/Singleton.h"
#include "services/AdTypes.h"

#include <cstdint>

class AdManager : public Singleton<AdManager> {
public:
    // Rewarded video for a requester; `callback` gets Watched once the
    // reward is earned, and is never called otherwise. With no video ready
    // the no-video pop-up is shown, then `onFail` runs.
    void ShowRewardVideo(RewardVideoCallback callback, AdFailCallback onFail);
    void ShowInterstitial(InterVideoCallback callback, AdFailCallback onFail);
    bool InterstitialIsLoaded() const;
    bool VideoRewardIsLoaded() const;
    // False exactly when the application reports the network as unreachable.
    bool CheckInternetConnection() const;

    float interTimerMax = 120.0f; // written by the remote configuration
    bool isShowingAd = false;
};
