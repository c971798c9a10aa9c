#pragma once
#include <span>
#include <string>

namespace tiltyard {

// The looks a player unlocks by level. Only looks: none of them changes speed, range or lance.
// The scenes draw them by index (content/RiderLooks); the start scene chooses among them.
struct LookChoice {
    const char* name;
    int level;  // the level that unlocks it
};
// Coats of the existing breeds' colours, and their patterns.
inline constexpr LookChoice kCoats[] = {{"White", 1}, {"Brown", 1}, {"Black", 2}, {"Speckled", 3}, {"Barred", 4}, {"Golden", 5}};
inline constexpr LookChoice kLanceColours[] = {{"Your colour", 1}, {"Steel", 1}, {"Oak", 2}, {"Gold", 3}, {"Crimson", 4}};
inline constexpr LookChoice kPennants[] = {{"None", 1}, {"Red", 2}, {"Blue and white", 3}, {"Gold", 5}};

// The next look after `current` that `level` has unlocked, round the list; 0 (always
// unlocked) for an index outside it.
int NextUnlocked(std::span<const LookChoice> looks, int current, int level);
// A stored index the list does not hold, or one not unlocked yet, draws as the first look.
int UsableLook(std::span<const LookChoice> looks, int index, int level);
// The look's name in the player's language: the text "look.blueAndWhite" for "Blue and white".
std::string LookName(const LookChoice& look);
// "Speckled at level 3", the next look still locked; empty when all are unlocked.
std::string NextToUnlock(std::span<const LookChoice> looks, int level);

}  // namespace tiltyard
