#pragma once
// The app-open ad service: loads full-screen ads shown when the app comes
// back to the screen. A load reports either the loaded ad or an error; a
// loaded ad raises its own events, on the frame loop's thread, once it has
// been asked to show. A destroyed ad raises nothing more, except that an ad
// destroyed while on screen reports its closing.

#include "platform/services/ServiceEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

enum class ScreenOrientation : std::int32_t { Portrait = 0, Landscape = 1 };

// Options of an ad request; the game asks with none.
struct AdRequest {};

struct AdLoadError {
    std::string message;
};

struct AdPresentError {
    std::string message;
};

// The money one impression earned.
struct AdValue {
    std::string currencyCode;
    std::int64_t value = 0; // millionths of the currency unit
};

class AppOpenAd {
public:
    virtual ~AppOpenAd() = default;
    virtual void show() = 0;
    virtual void destroy() = 0;

    ServiceEvent<> closed;                   // the player closed the ad
    ServiceEvent<AdPresentError> failedToPresent;
    ServiceEvent<> presented;                // the ad is on screen
    ServiceEvent<AdValue> paid;
};

class AppOpenAdService {
public:
    virtual ~AppOpenAdService() = default;
    // Exactly one of the two is set when `done` runs.
    using LoadHandler = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdLoadError>)>;
    virtual void load(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
                      LoadHandler done) = 0;
};

} // namespace engine
