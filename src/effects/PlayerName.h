#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tiltyard {

// Characters a player's name may have: the name field's limit, with room for every name the
// roll can make from the two name lists.
inline constexpr std::size_t kPlayerNameCharacters = 18;

// `name` without the characters that steer a terminal or the text's direction rather than
// show something: C0 controls, DEL, C1 controls and the bidirectional embeddings, overrides,
// isolates and marks. Broken UTF-8 bytes are left for the caller to mend.
std::string WithoutControls(std::string_view name);

// The player's stored name as every label shows it (start scene, the rider's name label and
// from there the leaderboard and the win pop-up): control characters are dropped (WithoutControls),
// each broken UTF-8 byte becomes '?', and a
// name longer than kPlayerNameCharacters is cut to that many characters, the last one an
// ellipsis. The stored value itself is never changed.
std::string ShownName(std::string_view stored);

}  // namespace tiltyard
