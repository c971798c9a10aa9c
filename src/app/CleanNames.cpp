#include "app/CleanNames.h"

#include <cstdio>

#include "engine/Files.h"
#include "hud/CleanList.h"

namespace tiltyard::app {

int RunCleanNames(const std::string& file) {
    const auto text = ReadTextFile(file);
    if (!text) {
        std::fprintf(stderr, "tiltyard: cannot read the name list '%s'\n", file.c_str());
        return 1;
    }
    const auto kept = CleanList::KeptLines(*text);
    std::string error;
    if (!CleanList::WriteKeptLines(kept, error)) {
        std::fprintf(stderr, "tiltyard: %s\n", error.c_str());
        return 1;
    }
    std::printf("kept %zu names in %s\n", kept.size(), CleanList::OutputPath().c_str());
    return 0;
}

}  // namespace tiltyard::app
