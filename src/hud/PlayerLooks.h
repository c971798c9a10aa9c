#pragma once
#include <span>
#include <string>
#include <vector>

namespace tiltyard {

// The looks a player unlocks by level. Only looks: none of them changes speed, range or lance.
// The scenes draw them by index (content/RiderLooks); the start scene chooses among them.
struct LookChoice {
    const char* name;
    int level;  // the level that unlocks it
};
// Coats of the existing breeds' colours, and their patterns; a few more every level or two up
// to level 22, so a long journey keeps opening something.
inline constexpr LookChoice kCoats[] = {{"White", 1},     {"Brown", 1},        {"Black", 2},   {"Speckled", 3},
                                        {"Barred", 4},    {"Golden", 5},       {"Ash", 6},     {"Russet bars", 7},
                                        {"Snowflake", 9}, {"Copper", 10},      {"Slate bars", 11}, {"Cream", 12},
                                        {"Ember", 14},    {"Frost bars", 15},  {"Sable", 17},  {"Silver", 18},
                                        {"Royal bars", 20}, {"Sunburst", 22}};
inline constexpr LookChoice kLanceColours[] = {{"Your colour", 1}, {"Steel", 1},  {"Oak", 2},     {"Gold", 3},
                                               {"Crimson", 4},     {"Ebony", 6},  {"Sky", 8},     {"Emerald", 9},
                                               {"Violet", 11},     {"Ivory", 13}, {"Copper", 14}, {"Jade", 16},
                                               {"Midnight", 19},   {"Rose", 21}};
inline constexpr LookChoice kPennants[] = {{"None", 1},        {"Red", 2},      {"Blue and white", 3}, {"Gold", 5},
                                           {"Green", 7},       {"Black-gold", 8}, {"Purple", 10},      {"Red-white", 12},
                                           {"Orange", 13},     {"Teal-white", 16}, {"Silver", 18},     {"Sky-gold", 20},
                                           {"Royal", 23}};

// The next look after `current` that `level` has unlocked, round the list; 0 (always
// unlocked) for an index outside it.
int NextUnlocked(std::span<const LookChoice> looks, int current, int level);
// A stored index the list does not hold, or one not unlocked yet, draws as the first look.
int UsableLook(std::span<const LookChoice> looks, int index, int level);
// The look's name in the player's language: the text "look.blueAndWhite" for "Blue and white".
std::string LookName(const LookChoice& look);
// "Speckled at level 3", the next look still locked; empty when all are unlocked.
std::string NextToUnlock(std::span<const LookChoice> looks, int level);
// The looks levels after `from` up to `to` unlock, each named with its kind in the language in
// use: "Ash coat", "Ebony lance", "Green pennant".
std::vector<std::string> UnlockedBetween(int from, int to);

}  // namespace tiltyard
