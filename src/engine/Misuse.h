#pragma once
#include <functional>
#include <string_view>

namespace tiltyard {

// A programming error: game code used the engine in a way it must not (a non-finite motion, a
// layer outside 0..31, a negative explosion radius, an unknown scene). Every such place reports
// through one replaceable handler and then goes on with the safe default it chose. The default
// handler writes the line to the debug log; in debug builds it then stops the program, so the
// mistake is found where it happens. Release builds play on.
using MisuseHandler = std::function<void(std::string_view message)>;

void ReportMisuse(std::string_view message);

// Installs a handler (tests record or only log); an empty one restores the default. Returns the
// handler that was installed before.
MisuseHandler SetMisuseHandler(MisuseHandler handler);

// Logs the message without stopping, whatever the build: for tests that provoke misuse on purpose.
void LogMisuse(std::string_view message);

}  // namespace tiltyard
