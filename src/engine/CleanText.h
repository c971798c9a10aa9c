#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tiltyard {

// Text that came from a file or an option, made safe to print on one line of a log, a terminal or
// the screen: control characters (a newline, an escape, DEL and the C1 range) become '?', broken
// UTF-8 bytes become '?', and the text is cut to at most `maxLength` bytes (never inside a
// character) with "..." marking the cut.
std::string CleanForDisplay(std::string_view text, std::size_t maxLength = 200);

}  // namespace tiltyard
