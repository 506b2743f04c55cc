#pragma once
// The look of a flying money icon: it grows in, spins about its vertical
// as it flies, and says when it has arrived. The flight itself (where it
// starts, where it goes, when it ends) is the HUD's: the icon arrives when
// the HUD deactivates it, which gives it back to the pool.
//
// Only the icon's scale changes, and it is its rest scale again once the
// icon is hidden.

#include "platform/Component.h"
#include "platform/Tween.h"

#include <functional>

#include <glm/vec3.hpp>

class CoinFlight : public engine::Behaviour<CoinFlight> {
public:
    CoinFlight() = default;
    // A copy (a pool's new icon) takes the settings and the arrival call.
    CoinFlight(const CoinFlight& other)
        : Behaviour<CoinFlight>(other), flightSeconds(other.flightSeconds), onArrive(other.onArrive) {}
    CoinFlight& operator=(const CoinFlight&) = delete;

    float flightSeconds = 0.5f;    // the HUD's flight time, which the spin spans
    std::function<void()> onArrive; // the icon's own flag went off: it arrived

protected:
    void onEnable() override;
    void onDisable() override;

private:
    glm::vec3 _rest{1.0f};
    engine::Tween _spin;
};
