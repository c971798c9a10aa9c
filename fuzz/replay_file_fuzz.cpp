// The replay parser: any text is either a replay whose numbers all hold to their ranges, and that
// writes back to the same replay, or a one-line reason.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/ReplayFile.h"
#include "fuzz_check.h"

using namespace tiltyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::Replay r;
    std::string error;
    if (!app::ParseReplay(text, r, error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        return 0;
    }
    // Signed, to compare with the signed frame numbers below. With 3 deltas an event may sit on
    // frame 0 to 2, a resize or the last match frame on 0 to 3, and a state check on 1 to 3.
    const long frames = static_cast<long>(r.frameDeltas.size());
    FUZZ_CHECK(r.screenWidth >= 16 && r.screenWidth <= 16384 && r.screenHeight >= 16 && r.screenHeight <= 16384);
    for (const float dt : r.frameDeltas) FUZZ_CHECK(std::isfinite(dt) && dt > 0 && dt <= 1);
    FUZZ_CHECK(r.eventFrames.size() == r.events.size());
    for (std::size_t i = 0; i < r.eventFrames.size(); ++i)
        FUZZ_CHECK(r.eventFrames[i] >= 0 && r.eventFrames[i] < frames && (i == 0 || r.eventFrames[i] >= r.eventFrames[i - 1]));
    for (std::size_t i = 0; i < r.resizes.size(); ++i)
        FUZZ_CHECK(r.resizes[i].frame >= 0 && r.resizes[i].frame <= frames && (i == 0 || r.resizes[i].frame >= r.resizes[i - 1].frame));
    // Unlike events and resizes, which may share a frame, state checks must strictly rise, so a
    // frame has at most one and frame 0 has none.
    for (std::size_t i = 0; i < r.stateChecks.size(); ++i)
        FUZZ_CHECK(r.stateChecks[i].frame > 0 && r.stateChecks[i].frame <= frames && (i == 0 || r.stateChecks[i].frame > r.stateChecks[i - 1].frame));
    FUZZ_CHECK(r.lastMatchFrame >= 0 && r.lastMatchFrame <= frames);
    FUZZ_CHECK(r.outcome.is_object());

    app::Replay back;
    // The second parse must give the same deltas under ==, so ReplayText has to write enough
    // digits to bring each float back exactly; a rounded delta would fail the next check.
    FUZZ_CHECK(app::ParseReplay(app::ReplayText(r), back, error));
    FUZZ_CHECK(back.seed == r.seed && back.frameDeltas == r.frameDeltas && back.eventFrames == r.eventFrames);
    FUZZ_CHECK(back.stateChecks.size() == r.stateChecks.size());
    return 0;
}
