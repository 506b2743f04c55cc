#pragma once
// The tuning of the feedback that answers every action, in one table: how
// far a button squashes, how high a gain rises, how long a coin spins. Every
// effect is a look: it reads the game's state and never writes it, draws no
// number from the game's random source and changes no timing.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace juice {

// A button while held and when let go.
inline constexpr float PRESS_SCALE = 0.9f;      // of its size while held
inline constexpr float PRESS_SECONDS = 0.06f;   // to squash
inline constexpr float RELEASE_SECONDS = 0.3f;  // to spring back, passing its size once

// A finished lift: "+gain" rising from the lifter, and a burst of sparks.
inline constexpr glm::vec4 MUSCLE_COLOUR{0.95f, 0.45f, 0.35f, 1.0f}; // as the muscle icon
inline constexpr glm::vec4 SPARK_GOLD{1.0f, 0.85f, 0.3f, 1.0f};
inline constexpr int GAIN_FONT_SIZE = 72;
inline constexpr float GAIN_SECONDS = 0.9f;  // from shown to gone
inline constexpr float GAIN_RISE = 190.0f;   // pixels over its life
inline constexpr float GAIN_SCATTER = 50.0f; // pixels either side of the lifter, at random
inline constexpr int SPARKS = 8;
inline constexpr float SPARK_SECONDS = 0.5f;
inline constexpr float SPARK_SPEED = 520.0f; // pixels a second at the start
inline constexpr float SPARK_SIZE = 26.0f;

// A sale: each of the money icons spins as it flies; the counter bumps as
// each one arrives.
inline constexpr float COIN_TURNS = 1.5f;        // turns about the vertical over one flight
inline constexpr float COIN_GROW_SHARE = 0.2f;   // of the flight spent growing in
inline constexpr float PULSE_TEXT = 0.12f;       // the money text grows by this at each arrival
inline constexpr float PULSE_ICON = 0.3f;        // the money icon beside it
inline constexpr float PULSE_SECONDS = 0.22f;

// A purchase: confetti from the card, which pops.
inline constexpr int CONFETTI = 28;
inline constexpr float CONFETTI_SECONDS = 1.1f;
inline constexpr float CONFETTI_SPEED = 1100.0f; // pixels a second at the start, upwards and out
inline constexpr float CONFETTI_GRAVITY = 2200.0f;
inline constexpr glm::vec2 CONFETTI_SIZE{22.0f, 36.0f};
inline constexpr float CARD_POP = 0.18f;
inline constexpr float CARD_POP_SECONDS = 0.4f;

// A big gain (a sale worth more than the money held before): the view
// shakes, as drawn only.
inline constexpr float SHAKE_SECONDS = 0.4f;
inline constexpr float SHAKE_DEGREES = 0.9f; // the largest turn of the drawn view, at the start

} // namespace juice
