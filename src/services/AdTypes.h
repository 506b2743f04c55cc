#pragma once
// Outcomes that the ad manager hands to requesters. Only Watched and Closed
// are ever delivered; every requester grants its reward only on Watched.

#include <cstdint>
#include <functional>

enum class RewardVideoState : std::int32_t { None = 0, Open = 1, Watched = 2 };
enum class InterVideoState : std::int32_t { None = 0, Open = 1, Closed = 2 };

using RewardVideoCallback = std::function<void(RewardVideoState)>;
using InterVideoCallback = std::function<void(InterVideoState)>;
using AdFailCallback = std::function<void()>;
