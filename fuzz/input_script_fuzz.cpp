// The input-script parser: any text is either a list of usable events or a one-line reason.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "engine/Input.h"
#include "fuzz_check.h"

using namespace tiltyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<app::ScriptEvent> events;
    std::string error;
    if (!app::ParseInputScript(text, events, error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        return 0;
    }
    double last = 0;
    for (const app::ScriptEvent& e : events) {
        // Times may repeat but not go back: 0.5, 0.5 passes and 0.5, 0.2 fails. An infinite time
        // would pass both comparisons, so it needs the finite test.
        FUZZ_CHECK(std::isfinite(e.t) && e.t >= 0 && e.t >= last);
        last = e.t;
        FUZZ_CHECK(std::isfinite(e.x) && std::isfinite(e.y));
        // Each axis is bounded on its own, so (1, 1) passes although its length is about 1.41.
        // Other kinds need only finite coordinates.
        if (e.kind == app::ScriptEvent::Joystick) FUZZ_CHECK(std::fabs(e.x) <= 1 && std::fabs(e.y) <= 1);
        if (e.kind == app::ScriptEvent::KeyEvent) FUZZ_CHECK(KeyFromName(e.name) != Key::None);
    }
    return 0;
}
