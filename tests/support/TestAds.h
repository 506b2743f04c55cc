#pragma once
// The ad manager of a test scene: unit ids of the local network, no banner,
// no app-open ads and no timed interstitial, so a test sees only the ads it
// asks for.

#include "platform/Object.h"
#include "services/AdManager.h"

namespace testsupport {

inline void quietTestAds(AdManager& a, engine::Object& noVideoPopup) {
    a.adsBanner = false;
    a.adsOpen = false;
    a._popupNoAds = engine::Handle<engine::Object>(noVideoPopup);
    a.MediationSdkKey = "local-test-key";
    a.BannerAdUnitId = "banner-unit";
    a.InterstitialAdUnitId = "interstitial-unit";
    a.RewardedAdUnitId = "rewarded-unit";
    a.AD_UNIT_ID = "app-open-unit";
    a.interTimerMax = 1.0e9f;
}

} // namespace testsupport
