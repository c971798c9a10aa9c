#pragma once
#include "content/RiderTemplates.h"

namespace tiltyard::content {

// A coat: the feathers and wings of one of the breeds, with a pattern over the torso.
enum class CoatPattern { Plain, Speckled, Barred };
struct Coat {
    Rgba feathers, wings, pattern;
    CoatPattern kind = CoatPattern::Plain;
};
Coat CoatOf(const RiderLook& look);
// The lance's colour: the rider's own unless the player chose another.
Rgba LanceColourOf(const RiderLook& look);
// A pennant's two colours; none for index 0.
bool PennantOf(const RiderLook& look, Rgba& main, Rgba& second);

// The looks the player chose (in the records), as far as the player's level has unlocked them.
void WithPlayerLooks(RiderLook& look);

}  // namespace tiltyard::content
