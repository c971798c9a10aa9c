// The player's records file: whatever it holds, opening it never fails hard; a file the game
// keeps reads as records in range, a match counted into them is written back and reads the same,
// and the keys the game does not know keep their values.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/DataStore.h"
#include "engine/Log.h"
#include "fuzz_check.h"
#include "memory_backend.h"
#include "hud/PlayerRecords.h"

using namespace tiltyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Log().quiet = true;
    Log().Clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string saved;
    auto backend = std::make_unique<MemoryBackend>(text, &saved);
    const MemoryBackend& first = *backend;
    DataStore store;
    store.Open(std::move(backend), RecordsMisfit);
    const bool setAside = first.setAside;
    const nlohmann::json kept = store.Document();
    FUZZ_CHECK(kept.is_object());
    FUZZ_CHECK(RecordsMisfit(kept).empty());
    // What was not set aside is kept whole.
    if (!setAside && !text.empty()) FUZZ_CHECK(kept == nlohmann::json::parse(text, nullptr, false));

    PlayerRecords records = ReadRecords(kept);
    FUZZ_CHECK(records.matches >= 0 && records.wins >= 0 && records.bestScore >= 0);
    MatchFigures match;
    match.rank = 2;
    match.riders = 10;
    match.points = 12;
    match.knockOuts = 1;
    match.seconds = 120;
    CountMatch(records, match);
    FUZZ_CHECK(store.Store(WriteRecords(kept, records)));
    FUZZ_CHECK(!saved.empty());

    std::string again;
    auto backendAgain = std::make_unique<MemoryBackend>(saved, &again);
    const MemoryBackend& reopened = *backendAgain;
    DataStore second;
    second.Open(std::move(backendAgain), RecordsMisfit);
    FUZZ_CHECK(!reopened.setAside);
    const PlayerRecords back = ReadRecords(second.Document());
    FUZZ_CHECK(back.matches == records.matches && back.bestScore == records.bestScore && back.xp == records.xp);
    for (const auto& [key, value] : kept.items())
        if (!second.Document().contains(key)) FUZZ_CHECK(!"a key was lost");
    return 0;
}
