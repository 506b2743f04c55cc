#include "core/Sfx.h"

namespace Sfx {

namespace {

// minInterval, earnedByAd, pitchSpread, gainSpreadDb. The frequent sounds
// vary most; what an ad can earn (a free item or level, a boost) waits for
// the ad's end.
constexpr Sound TABLE[] = {
    {TAP, {0.03, false, 0.04f, 1.5f}},
    {LIFT_EFFORT, {0.0, false, 0.04f, 1.0f}},
    {LIFT_DONE, {0.0, false, 0.03f, 1.0f}},
    {COIN, {0.04, false, 0.015f, 1.0f}},
    {PURCHASE, {0.0, true, 0.02f, 0.5f}},
    {UPGRADE, {0.0, true, 0.03f, 0.5f}},
    {OFFER_START, {0.0, true, 0.02f, 0.5f}},
    {OFFER_END, {0.0, false, 0.02f, 0.5f}},
    {POPUP_OPEN, {0.05, false, 0.04f, 1.0f}},
    {POPUP_CLOSE, {0.05, false, 0.04f, 1.0f}},
    {AD_END, {0.0, false, 0.0f, 0.0f}},
    {NO_MONEY, {0.25, false, 0.03f, 1.0f}},
    {MUSIC, {}},
};

} // namespace

std::span<const Sound> table() { return TABLE; }

} // namespace Sfx
