/*
 * Routes each report to the installed handler, or to the default when the stored one is empty.
 */
#include "engine/Misuse.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/Log.h"

namespace tiltyard {
namespace {
void DefaultHandler(std::string_view message) {
    LogLine(message);
#ifndef NDEBUG
    std::fprintf(stderr, "tiltyard: engine misuse: %.*s\n", static_cast<int>(message.size()), message.data());
    std::abort();
#endif
}

// A function-local static is built on first use, so a handler can be installed or a misuse
// reported even during static initialisation.
MisuseHandler& Installed() {
    static MisuseHandler handler;
    return handler;
}
}  // namespace

void LogMisuse(std::string_view message) { LogLine(message); }

void ReportMisuse(std::string_view message) {
    if (const MisuseHandler& handler = Installed()) {
        handler(message);
    } else {
        DefaultHandler(message);
    }
}

MisuseHandler SetMisuseHandler(MisuseHandler handler) { return std::exchange(Installed(), std::move(handler)); }

}  // namespace tiltyard
