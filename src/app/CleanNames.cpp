/*
 * Checks a name list before the name filter runs on it: the path must be readable by stat, a
 * regular file and within the size limit, and only then is the data folder chosen and the file
 * handed to the content code.
 */
#include "app/CleanNames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "content/GameContent.h"
#include "engine/CleanText.h"
#include "engine/Files.h"

namespace tiltyard::app {

int RunCleanNames(const std::string& file, const std::string& dataDir) {
    const std::string shown = CleanForDisplay(file);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        std::fprintf(stderr, "tiltyard: cannot read the name list '%s': %s\n", shown.c_str(), std::strerror(errno));
        return 1;
    }
    // Folders and pipes stop here; stat follows links, so a link to a regular file passes.
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "tiltyard: the name list '%s' is not a regular file\n", shown.c_str());
        return 2;
    }
    // Exactly 16777216 bytes still passes.
    if (st.st_size > kMaxNameListBytes) {
        std::fprintf(stderr, "tiltyard: the name list '%s' is larger than %lld MB\n", shown.c_str(),
                     static_cast<long long>(kMaxNameListBytes >> 20));
        return 2;
    }
    // Must precede the filter, which writes its output there.
    if (!dataDir.empty()) {
        if (!EnsureDirectory(dataDir)) {
            std::fprintf(stderr, "tiltyard: cannot use the data folder '%s'\n", CleanForDisplay(dataDir).c_str());
            return 2;
        }
        AppPaths::UseDataDir(dataDir);
    }
    return content::CleanNames(file);
}

}  // namespace tiltyard::app
