#include "services/AdManager.h"

// Skeleton: the bodies below are placeholders until the ad manager is built.
void AdManager::ShowRewardVideo(RewardVideoCallback, AdFailCallback onFail) {
    if (onFail) onFail();
}
void AdManager::ShowInterstitial(InterVideoCallback, AdFailCallback) {}
bool AdManager::InterstitialIsLoaded() const { return false; }
bool AdManager::VideoRewardIsLoaded() const { return false; }
bool AdManager::CheckInternetConnection() const { return engine().app().networkReachable(); }
