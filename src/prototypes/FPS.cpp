#include "prototypes/FPS.h"

#include <cmath>
#include <cstdio>

#include "core/Math.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace tiltyard {
namespace {
constexpr float kWindow = 0.3f;
constexpr double kRateTolerance = 1e-5;
}  // namespace

void FPS::OnCreate() { _text = Object().GetComponent<TextLabel>(); }

void FPS::Update() {
    timer += FrameDelta();
    // A zero-length frame has no rate: it counts with the last frame's.
    if (const float unscaled = UnscaledDelta(); unscaled > 0) {
        // A frame of 1/60 s is stored a hair longer than that; without the tolerance a steady
        // 60 frames per second would read 59.
        const double rate = 1.0 / static_cast<double>(unscaled);
        if (std::isfinite(rate)) current = static_cast<float>(std::trunc(rate * (1 + kRateTolerance)));
    }
    count += 1;
    cash += current;
    if (timer >= kWindow) {
        timer = 0;
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", RoundHalfEven(cash / static_cast<float>(count)));
        if (TextLabel* label = _text.Get()) label->text = text;
        cash = 0;
        count = 0;
    }
}

}  // namespace tiltyard
