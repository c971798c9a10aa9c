#include <cstdio>

#include "app/Options.h"
#include "app/web/WebApp.h"

// The page passes its address's options (?scene=..&seed=..) as arguments.
int main(int argc, char** argv) {
    tiltyard::app::Options options;
    std::string error;
    if (!tiltyard::app::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tiltyard: %s; starting with the defaults\n", error.c_str());
        options = {};
    }
    return tiltyard::web::RunInPage(options);
}
