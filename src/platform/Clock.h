#pragma once
// The wall clock: the current UTC and local time. Injectable, so tests and
// scripts can move it without waiting.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace engine {

using WallTime = std::chrono::system_clock::time_point;

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual WallTime utcNow() const = 0;
    // Local time = UTC + this offset (the zone's offset now).
    virtual std::chrono::seconds localOffset() const = 0;
    WallTime localNow() const { return utcNow() + localOffset(); }

    // Milliseconds since 1970-01-01 00:00:00 UTC, as a double.
    double utcMillisSinceEpoch() const;
};

// The machine's clock.
class SystemClock final : public WallClock {
public:
    WallTime utcNow() const override { return std::chrono::system_clock::now(); }
    std::chrono::seconds localOffset() const override;
};

// A clock that only moves when told to.
class ManualClock final : public WallClock {
public:
    explicit ManualClock(WallTime start = WallTime{std::chrono::seconds{1'767'225'600}}, // 2026-01-01 UTC
                         std::chrono::seconds offset = std::chrono::seconds{0})
        : _now(start), _offset(offset) {}

    WallTime utcNow() const override { return _now; }
    std::chrono::seconds localOffset() const override { return _offset; }

    void set(WallTime t) { _now = t; }
    // A move that would leave the clock's range (about 146 years either side
    // of 1970) stops at its edge; a NaN moves nothing.
    void advance(std::chrono::duration<double> d) {
        using Ticks = std::chrono::system_clock::duration;
        constexpr Ticks::rep EDGE = 4'600'000'000'000'000'000; // below the largest 64-bit count
        const double ticks = std::chrono::duration<double, Ticks::period>(d).count();
        if (std::isnan(ticks)) return;
        const Ticks::rep now = _now.time_since_epoch().count();
        Ticks::rep target = ticks > 0 ? EDGE : -EDGE;
        if (std::fabs(ticks) < static_cast<double>(EDGE)) {
            const Ticks::rep step = std::chrono::duration_cast<Ticks>(d).count();
            Ticks::rep sum = 0;
            if (!__builtin_add_overflow(now, step, &sum)) target = std::clamp(sum, -EDGE, EDGE);
        }
        _now = WallTime{Ticks{target}};
    }

private:
    WallTime _now;
    std::chrono::seconds _offset;
};

} // namespace engine
