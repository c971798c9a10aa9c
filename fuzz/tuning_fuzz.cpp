// The arena's tuning file: any text is either values each within its range, which a second
// reading accepts the same, or one clean line saying why not; nothing it holds reaches the arena
// out of range.
#include <cmath>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "content/ArenaScene.h"
#include "content/ArenaTuningFile.h"
#include "fuzz_check.h"

using namespace tiltyard;

namespace {
bool CleanLine(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return !text.empty();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    content::ClearArenaTuning();
    std::string error;
    if (!content::UseArenaTuningText(text, error)) {
        FUZZ_CHECK(CleanLine(error));
        FUZZ_CHECK(content::ArenaTuningValues().is_null());  // a refused file changes nothing
        return 0;
    }
    const nlohmann::json accepted = content::ArenaTuningValues();
    FUZZ_CHECK(accepted.is_object());
    content::ArenaTuning tuning;
    content::ApplyArenaTuning(tuning);
    FUZZ_CHECK(tuning.enemysCount >= 0 && tuning.enemysCount <= 9);
    FUZZ_CHECK(tuning.leaderboardRows == tuning.enemysCount + 1);
    FUZZ_CHECK(tuning.timer >= 1 && tuning.timer <= 3600);
    FUZZ_CHECK(std::isfinite(tuning.enemyRespawnTimer) && tuning.enemyRespawnTimer >= 0 && tuning.enemyRespawnTimer <= 60);
    FUZZ_CHECK(std::isfinite(tuning.killTimer) && tuning.killTimer >= 0.5f && tuning.killTimer <= 120);
    FUZZ_CHECK(std::isfinite(tuning.player.speed) && tuning.player.speed >= 0.5f && tuning.player.speed <= 40);
    // What was accepted, written out and read again, is accepted as the same values.
    content::ClearArenaTuning();
    FUZZ_CHECK(content::UseArenaTuningText(accepted.dump(), error));
    FUZZ_CHECK(content::ArenaTuningValues() == accepted);
    content::ClearArenaTuning();
    return 0;
}
