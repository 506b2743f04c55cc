#pragma once
// The settings a real build gets from its ad and attribution vendors, read
// from a JSON settings file and checked against the forms the vendors give:
//
//   setting                | form
//   MediationSdkKey        | 86 characters: letters, digits, "-" and "_"
//   BannerAdUnitId         | 16 lower-case hexadecimal digits
//   InterstitialAdUnitId   | 16 lower-case hexadecimal digits
//   RewardedAdUnitId       | 16 lower-case hexadecimal digits
//   AD_UNIT_ID             | 38 characters: "local-open-", 16 digits, "/", 10 digits
//   MediationPlatformName  | any non-empty text
//   AppOpenNetworkName     | any non-empty text
//   AttributionSource      | any non-empty text
//
// A missing setting or a value of the wrong form is reported with the file
// and the setting. The SDK key is a secret: no message repeats it.

#include "platform/Result.h"

#include <filesystem>
#include <string>

namespace engine {

struct ServiceSettings {
    std::string MediationSdkKey;
    std::string BannerAdUnitId;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string AD_UNIT_ID;
    std::string mediationPlatformName;
    std::string appOpenNetworkName;
    std::string attributionSource;
};

// `file` names the source in messages.
Result<ServiceSettings> parseServiceSettings(const std::string& text, const std::string& file);
Result<ServiceSettings> loadServiceSettings(const std::filesystem::path& file);

// The forms, for callers that check a single value.
bool isMediationSdkKey(const std::string& value);
bool isMediationAdUnitId(const std::string& value);
bool isAppOpenAdUnitId(const std::string& value);

} // namespace engine
