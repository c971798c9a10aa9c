#include "app/Cli.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "app/HeadlessRunner.h"
#include "app/Options.h"

namespace tiltyard::app {

int Main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tiltyard: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (options.headless) return RunHeadless(options);
    std::fprintf(stderr, "tiltyard: this build has no window yet; run with --headless\n");
    return 1;
}

}  // namespace tiltyard::app
