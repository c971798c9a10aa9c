// What a merge or a resume reads back from a study's folder. The first byte says which: a study
// file (study.json, study.partial.json) or a line of a rows file. Any text is either accepted,
// with every field the lab then reads of its type and range (the summary, the CSV and the JSON
// lines are written from an accepted row without a throw), or refused with a one-line reason.
#include <cstdint>
#include <string>

#include "app/Simulate.h"
#include "app/StudyFiles.h"
#include "engine/JsonFile.h"
#include "fuzz_check.h"

using namespace tiltyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool row = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    if (row) {
        const auto parsed = app::ParseRow(text, &error);
        if (!parsed) {
            FUZZ_CHECK(error.find('\n') == std::string::npos);
            return 0;
        }
        FUZZ_CHECK(app::CheckRow(*parsed));
        const std::vector<nlohmann::json> rows{*parsed};
        FUZZ_CHECK(!app::SummaryTable(rows).empty());
        FUZZ_CHECK(!app::ResultsCsv(rows).empty());
        FUZZ_CHECK(!app::ResultsJsonLines(rows).empty());
        app::WinnerMargin(*parsed);
        return 0;
    }
    const auto document = ParseBoundedJson(text, 16, &error);
    if (!document) return 0;
    app::StudyFile study;
    if (!app::CheckStudyFile(*document, study, error)) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(app::CountableSeeds(study.seeds) && app::CountableSeeds(study.whole));
    FUZZ_CHECK(study.seeds.last - study.seeds.first + 1 > 0);
    FUZZ_CHECK(study.tuning.is_null() || study.tuning.is_object());
    FUZZ_CHECK(study.jobs >= 0 && study.buildId.size() <= 200);
    FUZZ_CHECK(study.shard.empty() || study.shard.find('/') != std::string::npos);
    return 0;
}
