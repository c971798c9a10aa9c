#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/JsonFile.h"

namespace tiltyard {
struct MatchRules;
}

namespace tiltyard::content {

struct ArenaTuning;

// A designer's changes to the arena's tuning (`--tuning FILE`): a JSON object whose keys name
// tuning values, each held to its range. Once accepted they apply to every arena built in
// this process, so the window plays what a study simulated.
//   enemysCount 0..9, enemyRespawnTimer 0..60 s, playerReviveTimer 0..60 s, timer 1..3600 s,
//   propCount 0..400,
//   playerSpeed and botSpeed 0.5..40, playerDistanceTargeting and botDistanceTargeting 1..40,
//   killTimer 0.5..120 s, shuffleBreeds 0 or 1 (the bots' breeds dealt to slots by the match seed),
//   propPoints 0..100, chestPoints 0..1000, knockOutShare 0..1 (the struck keeps the rest), botStrikeCycleMin and
//   botStrikeCycleMax 0.2..60 s (min not above max), botTarget 0 nearest, 1 richest in reach,
//   2 props first, botChaseRange 0..200 (0: bots never chase)
// False with a one-line reason for anything else (nothing is then changed).
bool UseArenaTuning(const nlohmann::json& values, std::string& error);
bool UseArenaTuningText(const std::string& text, std::string& error);
// Reads the file (a regular file or "-", at most kTuningLimits.maxBytes); its name starts the
// reason. `unreadable` says whether the system could not read the file (rather than it being no
// regular file, too large, or holding values the arena refuses).
inline constexpr JsonLimits kTuningLimits{1 << 20, 16};
bool UseArenaTuningFile(const std::string& path, std::string& error, bool* unreadable = nullptr);
void ClearArenaTuning();
// Whether the tuning key takes whole numbers only (false for an unknown key).
bool ArenaTuningKeyIsWhole(const std::string& key);
// The accepted values (null when the arena plays its own).
const nlohmann::json& ArenaTuningValues();
// Writes the accepted values into a tuning, and the rewards and bot habits into a match's rules
// (a mode's own rules stay as they are for the keys not given).
void ApplyArenaTuning(ArenaTuning& tuning);
void ApplyArenaTuningRules(MatchRules& rules);

// A rider's own keys (its bot's speed, reach, strike cycle, target choice and chase range):
// what may differ between the slots of one match.
bool IsRiderTuningKey(const std::string& key);
// Per-slot values of the rider keys on top of the tuning (a rating's round-robin: slots ride
// different variants). Entry k is slot k's object (null: the tuning's own); slot 0 is left to
// the tuning. False with a reason for a key that is not a rider's or a value out of range.
bool UseSlotTunings(const std::vector<nlohmann::json>& slots, std::string& error);
const std::vector<nlohmann::json>& SlotTunings();
void ApplySlotTunings(ArenaTuning& tuning, MatchRules& rules);
// Permutes the bots' breeds (names, colours and numbers stay with their slots) by a stream of
// its own drawn from `seed`; the same seed deals the same way.
void DealBreeds(ArenaTuning& tuning, std::uint64_t seed);

}  // namespace tiltyard::content
