// The replay file's parser: any text is either a replay the runner can play frame for frame
// (sizes, frame lengths and events in range and in order) or a one-line reason; no exception
// and no unchecked conversion on the way.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/ReplayFile.h"
#include "fuzz_check.h"

using namespace tiltyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::Replay replay;
    std::string error;
    bool parsed = false;
    try {
        parsed = app::ParseReplay(text, replay, error);
    } catch (...) {
        FUZZ_CHECK(!"an exception left the parser");
    }
    if (!parsed) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(replay.screenWidth >= 16 && replay.screenWidth <= 16384);
    FUZZ_CHECK(replay.screenHeight >= 16 && replay.screenHeight <= 16384);
    for (const float dt : replay.frameDeltas) FUZZ_CHECK(std::isfinite(dt) && dt > 0 && dt <= 1);
    for (const auto& resize : replay.resizes) {
        FUZZ_CHECK(resize.width >= 16 && resize.width <= 16384 && resize.height >= 16 && resize.height <= 16384);
        FUZZ_CHECK(resize.frame >= 0);
    }
    FUZZ_CHECK(replay.eventFrames.size() == replay.events.size());
    long last = 0;
    for (const long frame : replay.eventFrames) {
        FUZZ_CHECK(frame >= last && frame < static_cast<long>(replay.frameDeltas.size()));
        last = frame;
    }
    FUZZ_CHECK(replay.lastMatchFrame >= 0 && replay.lastMatchFrame <= static_cast<long>(replay.frameDeltas.size()));
    FUZZ_CHECK(replay.settings.is_object());
    // What was read writes out as a file that reads back as the same run.
    app::Replay again;
    FUZZ_CHECK(app::ParseReplay(app::ReplayText(replay), again, error));
    FUZZ_CHECK(again.frameDeltas == replay.frameDeltas && again.seed == replay.seed && again.events.size() == replay.events.size());
    return 0;
}
