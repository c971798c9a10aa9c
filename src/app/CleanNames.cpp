/*
 * Vets a name list by its file status alone, then selects the data folder and hands the path to
 * the content filter, whose result becomes the exit code. The folder is created or switched only
 * after every check on the list has passed, so a refused list leaves it alone.
 */
#include "app/CleanNames.h"

#include <cstdio>

#include <sys/stat.h>

#include "content/GameContent.h"
#include "engine/Files.h"

namespace tiltyard::app {

int RunCleanNames(const std::string& file, const std::string& dataDir) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        std::fprintf(stderr, "tiltyard: cannot read the name list '%s'\n", file.c_str());
        return 1;
    }
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "tiltyard: the name list '%s' is not a regular file\n", file.c_str());
        return 2;
    }
    // A file of exactly 16 MB still passes; the message's shift by 20 turns 16777216 bytes into
    // 16.
    if (st.st_size > kMaxNameListBytes) {
        std::fprintf(stderr, "tiltyard: the name list '%s' is larger than %lld MB\n", file.c_str(),
                     static_cast<long long>(kMaxNameListBytes >> 20));
        return 2;
    }
    if (!dataDir.empty()) {
        if (!EnsureDirectory(dataDir)) {
            std::fprintf(stderr, "tiltyard: cannot use the data folder '%s'\n", dataDir.c_str());
            return 2;
        }
        AppPaths::UseDataDir(dataDir);
    }
    return content::CleanNames(file);
}

}  // namespace tiltyard::app
