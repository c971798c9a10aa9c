// The name lists the bots' names come from: any packed text loads as a list of strings or as
// none, and a name rolled from it is never empty of reason.
#include <cstdint>
#include <string>
#include <vector>

#include "arena/EnemysList.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "fuzz_check.h"

using namespace tiltyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Log().quiet = true;
    Log().Clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parsed;
    std::string error;
    if (!ParseStringArray(text, parsed, error)) {
        FUZZ_CHECK(parsed.empty() && !error.empty());
    } else {
        // Written back and read again, the list is the same.
        std::vector<std::string> again;
        FUZZ_CHECK(ParseStringArray(WriteStringArray(parsed), again, error) && again == parsed);
    }
    Resources::Override("names_1", text);
    Resources::Override("names_2", text);
    const std::vector<std::string> list = EnemysList::LoadNameList("names_1");
    if (!parsed.empty() || list.empty()) (void)EnemysList::RandomName(list, EnemysList::LoadNameList("names_2"));
    Resources::ClearOverrides();
    return 0;
}
