#pragma once
// Names and the one tuning constant the whole game shares: animation state
// names, preference keys, and the muscle-to-growth factor.

#include <string>

class CONSTANT {
public:
    // Animation states of the character. A lift state is a stem followed by
    // one digit, 1, 2 or 3; LIFT_R carries the letter L and LIFT_L none.
    static inline const std::string IDLE = "Boy_idle";
    static inline const std::string LIFT_L = "Boy_nangta_";
    static inline const std::string LIFT_R = "Boy_nangta_L_";

    // Preference keys (the complete list is in SavedProgress.h).
    static inline const std::string MONEY = "MONEY";
    static inline const std::string MUSCLE = "MUSCLE";
    static inline const std::string PLAYER_HEIGH = "PLAYER_HEIGH";
    static inline const std::string CURRENT_ITEM = "CURRENT_ITEM";

    // Body-scale growth per unit of muscle weight, and offline muscle per
    // minute away.
    static constexpr float MuscleGainConfig = 0.01f;
};
