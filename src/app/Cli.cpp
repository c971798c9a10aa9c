/*
 * Turns the command line into one run and its exit code: the simulate tool takes its arguments
 * unparsed, anything else goes through the options, and the first case that matches decides what
 * runs.
 */
#include "app/Cli.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "app/CleanNames.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/Simulate.h"
#include "app/WindowApp.h"
#include "engine/CleanText.h"
#include "engine/Log.h"

namespace tiltyard::app {

int Main(int argc, char** argv) {
    // Dropping one argument leaves "simulate" in the program name's place, so the tool's own
    // arguments start at index 1 as usual.
    if (argc > 1 && std::string(argv[1]) == "simulate") return Simulate(argc - 1, argv + 1);
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tiltyard: %s\n%s", CleanForDisplay(error, 1000).c_str(), UsageText());
        return 2;
    }
    if (options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(VersionText(), stdout);
        return 0;
    }
    // Set before the runs below, so that their log lines already follow it.
    Log().verbose = options.verbose;
    // A tool run: no scene, no window, no settings.
    if (!options.cleanNames.empty()) return RunCleanNames(options.cleanNames, options.dataDir);
    if (options.probeWindow) return CanOpenWindow() ? 0 : 1;
    if (options.headless) return RunHeadless(options);
    if (options.summary || options.botsOnly)
        std::fputs("tiltyard: --summary and --bots-only take effect with --headless; the window ignores them\n", stderr);
    return RunWindowed(options);
}

}  // namespace tiltyard::app
