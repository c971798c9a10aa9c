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
#include "hud/PlayerRecords.h"

using namespace tiltyard;

namespace {
class MemoryBackend final : public SettingsBackend {
public:
    MemoryBackend(std::string text, std::string* saved, bool* setAside) : text_(std::move(text)), saved_(saved), setAside_(setAside) {}
    bool Load(std::string& text, bool& exists) override {
        exists = true;
        text = text_;
        return true;
    }
    bool Save(const std::string& text, std::string&) override {
        *saved_ = text;
        return true;
    }
    void SetAside() override { *setAside_ = true; }
    std::string Describe() const override { return "memory"; }

private:
    std::string text_;
    std::string* saved_;
    bool* setAside_;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Log().quiet = true;
    Log().Clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string saved;
    bool setAside = false;
    DataStore store;
    store.Open(std::make_unique<MemoryBackend>(text, &saved, &setAside), RecordsMisfit);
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
    bool secondAside = false;
    DataStore second;
    second.Open(std::make_unique<MemoryBackend>(saved, &again, &secondAside), RecordsMisfit);
    FUZZ_CHECK(!secondAside);
    const PlayerRecords back = ReadRecords(second.Document());
    FUZZ_CHECK(back.matches == records.matches && back.bestScore == records.bestScore && back.xp == records.xp);
    for (const auto& [key, value] : kept.items())
        if (!second.Document().contains(key)) FUZZ_CHECK(!"a key was lost");
    return 0;
}
