#include "platform/Clock.h"

#include <ctime>

namespace engine {

double WallClock::utcMillisSinceEpoch() const {
    const auto sinceEpoch = utcNow().time_since_epoch();
    return std::chrono::duration<double, std::milli>(sinceEpoch).count();
}

std::chrono::seconds SystemClock::localOffset() const {
    // tm_gmtoff carries the zone's offset at this instant, daylight saving
    // included.
    const std::time_t now = std::chrono::system_clock::to_time_t(utcNow());
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return std::chrono::seconds{0};
    }
    return std::chrono::seconds{local.tm_gmtoff};
}

} // namespace engine
