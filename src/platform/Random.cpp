#include "platform/Random.h"

#include <algorithm>
#include <limits>

namespace engine {

float Random::range(float min, float max) {
    // u covers [0, 1] with both ends reachable: nextU32() can be 0 and
    // 2^32 - 1. The double computation keeps the float bounds exact, and the
    // clamp guards against the float conversion rounding past a bound.
    const double u = static_cast<double>(nextU32()) / 4294967295.0;
    const double lo = static_cast<double>(min);
    const double hi = static_cast<double>(max);
    const float value = static_cast<float>(lo + (hi - lo) * u);
    if (min <= max) {
        return std::clamp(value, min, max);
    }
    return std::clamp(value, max, min);
}

int Random::range(int min, int max) {
    if (max <= min) {
        return min;
    }
    // The span fits in 32 bits: at most 2^32 - 1 for [INT_MIN, INT_MAX).
    const std::uint32_t span = static_cast<std::uint32_t>(
        static_cast<std::int64_t>(max) - static_cast<std::int64_t>(min));
    // Draws at or above the largest multiple of span are rejected, so every
    // value of [0, span) is equally likely.
    const std::uint64_t draws = std::uint64_t{1} << 32;
    const std::uint64_t limit = draws - draws % span;
    std::uint64_t draw = nextU32();
    while (draw >= limit) {
        draw = nextU32();
    }
    const std::int64_t value = static_cast<std::int64_t>(min) + static_cast<std::int64_t>(draw % span);
    return static_cast<int>(value);
}

} // namespace engine
