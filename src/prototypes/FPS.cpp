#include "prototypes/FPS.h"

#include <cmath>
#include <cstdio>

#include "core/Math.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace tiltyard {
namespace {
constexpr float kWindow = 0.3f;
}  // namespace

void FPS::OnCreate() { _text = Object().GetComponent<TextLabel>(); }

void FPS::Update() {
    timer += FrameDelta();
    // A zero-length frame has no rate: it counts with the last frame's.
    if (const float unscaled = UnscaledDelta(); unscaled > 0) {
        const float rate = 1.0f / unscaled;
        if (std::isfinite(rate)) current = std::trunc(rate);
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
