/*
 * Runs the icon's grow and spin from one linear tween, started on enable and killed on disable.
 * `_rest` is read at each enable, so onDisable() must restore it, or the next flight would take a
 * squashed scale as its rest.
 */
#include "screens/CoinFlight.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "screens/JuiceTuning.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

void CoinFlight::onEnable() {
    _spin.kill();
    _rest = object().localScale();
    object().setLocalScale({0.0f, 0.0f, _rest.z});
    auto t = std::make_shared<float>(0.0f);
    _spin = engine()
                .tweens()
                .to(*this, [t] { return *t; },
                    [this, t](float v) {
                        *t = v;
                        const float grow = v < juice::COIN_GROW_SHARE
                                               ? engine::applyEase(engine::Ease::OutBack, v / juice::COIN_GROW_SHARE)
                                               : 1.0f;
                        // With 1.5 turns the angle runs to 3π: full width at both ends, edge-on
                        // three times. The floor of 0.12 below keeps the icon from vanishing
                        // there.
                        const float turn = std::abs(std::cos(glm::pi<float>() * 2.0f * juice::COIN_TURNS * v));
                        object().setLocalScale({_rest.x * grow * std::max(0.12f, turn), _rest.y * grow, _rest.z});
                    },
                    1.0f, flightSeconds)
                .setEase(engine::Ease::Linear);
}

void CoinFlight::onDisable() {
    _spin.kill();
    object().setLocalScale(_rest);
    // Its own flag off, while the scene stands: the HUD ended the flight.
    if (!object().activeSelf() && !object().destroyPending() && onArrive) onArrive();
}
