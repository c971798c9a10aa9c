#pragma once
#include "engine/Behaviour.h"

namespace tiltyard {

// On the win pop-up: when it comes up on a match the player has won, the player feels it.
class WinHaptics : public Cloneable<WinHaptics, Behaviour> {
public:
    // The winner as the pop-up names it: the first rider in roster order with the highest
    // score (the first of all when nobody scored).
    static bool PlayerWon();

protected:
    void OnEnable() override;
};

}  // namespace tiltyard
